#pragma once

#include "TWQDownloadItem.h"

#include <QThread>
#include <atomic>

// The worker of one listed file: it works on its own copy of the item, so the list's items
// are never touched off the main thread. Progress and the end are signalled; the list, in
// the main thread, receives them queued, so the worker never waits for the window and a
// list being destroyed only has to cancel and join it.
class TThreadUpdate : public QThread
{
    Q_OBJECT
public:
    TThreadUpdate(const QString& url, const TWQDownloadItem& item, int indice, QObject* parent = nullptr);

    QString Url() const { return m_url; }
    const TWQDownloadItem& Item() const { return m_item; }
    int Indice() const { return m_indice; }
    qint64 Maximo() const { return m_maximo; }
    qint64 Posicao() const { return m_posicao; }

    // Asks a running download to stop; the destination keeps its previous contents.
    void Cancelar() { m_cancelado = true; }
    bool Cancelado() const { return m_cancelado; }

    // Read once the thread has finished.
    TWQDownloadItem::Resultado Resultado() const { return m_resultado; }
    QString Erro() const { return m_erro; }

    // Called by the progress listener in this thread.
    void AtualizarProgresso(qint64 maximo, qint64 posicao);

signals:
    void Progresso(int indice, qint64 maximo, qint64 posicao);

protected:
    void run() override;

private:
    const QString m_url;
    const TWQDownloadItem m_item;
    const int m_indice;
    std::atomic<qint64> m_maximo{0};
    std::atomic<qint64> m_posicao{0};
    std::atomic<bool> m_cancelado{false};
    TWQDownloadItem::Resultado m_resultado = TWQDownloadItem::Resultado::NaoProcessado;
    QString m_erro;
};
