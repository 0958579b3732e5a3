#pragma once

#include "LancamentoCaixaUnitaria.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <array>
#include <deque>
#include <functional>
#include <optional>

// A scanning window's last scans, newest on top, for the operator who looks up after a run
// of boxes: a refusal in the middle of the run stays on screen with its box. Each scan adds
// one row at the top and, past the limit, drops the one at the bottom; nothing is stored.
class ListaBipagens : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kMaximo = 20;
    enum Coluna { Hora, Codigo, Produto, Padronizacao, Marca, Tamanho, Resposta, NumColunas };

    // Where a scan stands: queued and not answered yet, posted, refused or failed, or sent
    // and not answered when the connection went.
    enum class Situacao { Aguardando, Lancada, Recusada, NaoConfirmada };

    struct Bipagem
    {
        QDateTime hora;
        QString codigo;
        std::optional<CaixaUnitaria> caixa;
        QString resposta;
        Situacao situacao = Situacao::Recusada;
        quint64 seq = 0; // the number the code was queued with; 0 for rows added answered
        bool lancada() const { return situacao == Situacao::Lancada; }

        // The texts the list shows, made when the row first paints after a change: a row is
        // painted again at every scan while it is on screen.
        mutable std::array<QString, NumColunas> textos;
        mutable bool textosProntos = false;
    };

    static const QString kAguardando;
    static const QString kNaoConfirmado;
    static const QString kConfirmadoAposReconexao;
    static const QString kNaoLancadoBipeNovamente;

    explicit ListaBipagens(QObject* parent = nullptr);

    // When the scan was answered. The station's clock is enough: the time is only shown,
    // the movement's own date comes from the server.
    std::function<QDateTime()> relogio = &ListaBipagens::agora;

    // The station's local time; the time zone is looked up at most once per second.
    static QDateTime agora();

    // The scan of the typed text and what it came to. The box is given apart for a scan
    // that failed with an error after its box was found.
    void Adicionar(const QString& codigo, const ResultadoBipagem& resultado);
    void AdicionarErro(const QString& codigo, const std::optional<CaixaUnitaria>& caixa, const QString& erro);

    // A code queued for posting: a grey row that its answer turns green, red or amber. A row
    // already gone from the list (twenty newer scans) is left alone.
    void AdicionarPendente(quint64 seq, const QString& codigo);
    void MostrarCaixa(quint64 seq, const CaixaUnitaria& caixa);
    void Responder(quint64 seq, const ResultadoBipagem& resultado);
    void ResponderErro(quint64 seq, const QString& erro);
    void MarcarNaoConfirmada(quint64 seq, const QString& detalhe);
    // The outcome of an unknown posting, read from the server after the reconnection.
    void Confirmar(quint64 seq, bool lancada);
    // A queued code the operator chose not to post.
    void Descartar(quint64 seq, const QString& motivo);
    // The row of a queued code; -1 when it left the list.
    int linhaDe(quint64 seq) const;

    const Bipagem& bipagem(int linha) const { return m_linhas.at(static_cast<size_t>(linha)); }

    // What a cell shows, as the roles give it, for a painter that reads the list directly.
    const QString& textoExibido(int linha, int coluna) const;
    static QColor corDoTexto(const Bipagem& b);
    // No colour: the list's own background.
    static QColor corDoFundo(const Bipagem& b);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void adicionar(Bipagem b);
    void mudar(quint64 seq, const std::function<void(Bipagem&)>& f);
    QString texto(const Bipagem& b, int coluna) const;
    const QString& exibido(const Bipagem& b, int coluna) const;

    std::deque<Bipagem> m_linhas; // newest first
};
