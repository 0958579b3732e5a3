#pragma once

#include "TWQDownloadCollection.h"

#include <QObject>
#include <QPointer>
#include <functional>

class TThreadUpdate;

using TWQDownloadProgress = std::function<void(TWQDownloadItem& item, qint64 maximo, qint64 posicao)>;

// A list of files to fetch from the maker's download server, one after another, each on a
// short-lived worker thread. Progress and the end of the batch reach the owner in the main
// thread, whose event loop must keep running for the batch to advance. Destroying the list
// stops a running download and waits for its thread; the destination keeps its old file.
class TWQDownloadList : public QObject
{
    Q_OBJECT
public:
    // Used when Parametros.ini names no server ([Atualizacao] UrlServidor).
    static const QString kUrlServidorPadrao;
    // The configured base URL, ending in "/", or the default.
    static QString UrlServidorConfigurada();

    explicit TWQDownloadList(QObject* owner = nullptr);
    ~TWQDownloadList() override;

    TWQDownloadCollection& Arquivos() { return m_arquivos; }
    const TWQDownloadCollection& Arquivos() const { return m_arquivos; }
    QString UrlServidor() const { return m_urlServidor; }
    void setUrlServidor(const QString& url) { m_urlServidor = url; }

    TWQDownloadProgress OnProgress;
    std::function<void(QObject* sender)> OnDownloadComplete;

    int IndiceAtual() const { return m_indiceAtual; }
    bool EmAndamento() const { return m_thread != nullptr; }

    // Starts the batch from the first enabled item. A list without one completes at once,
    // inside this call. Throws std::logic_error while a batch is running.
    void Iniciar();
    // Items whose download failed in the last batch.
    QList<const TWQDownloadItem*> Falhas() const;
    // Stops the running download (its destination keeps its old file) and skips the items
    // after it; the batch then completes as usual, with Cancelada() true.
    void Cancelar();
    bool Cancelada() const { return m_cancelada; }

signals:
    void Progresso(int indice, qint64 maximo, qint64 posicao);
    void DownloadConcluido();

private:
    void ProximoArquivo();
    void BaixarArquivo(int indice);
    void ThreadConcluida();
    void ThreadProgresso(int indice, qint64 maximo, qint64 posicao);

    TWQDownloadCollection m_arquivos;
    QString m_urlServidor;
    int m_indiceAtual = -1;
    TThreadUpdate* m_thread = nullptr;
    bool m_cancelada = false;
};
