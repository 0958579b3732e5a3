#pragma once

#include "AgrupadorPintura.h"
#include "ContadorPares.h"
#include "DiarioBipagens.h"
#include "LancamentoCaixaUnitaria.h"
#include "PostoLancamento.h"
#include "SaudeConexao.h"
#include "framework/TfMdiChild.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class ListaBipagens;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

// The exit scanning window: the operator scans a unit box and its exit is posted.
class TfrmLancEstProdCxUnit : public TfMdiChild
{
    Q_OBJECT
public:
    TfrmLancEstProdCxUnit(QWidget* owner, const QString& caminhoTela);
    ~TfrmLancEstProdCxUnit() override;

    // True when the parameters failed to load: the window closed itself and the opener
    // discards it, so the next opening creates it again. Over a server they are read by the
    // posting worker after the window opens, and a failure closes the window then.
    bool CriacaoFalhou() const { return m_criacaoFalhou; }
    // The window's settings are known (read at once on a local file; over a server, when the
    // worker has read them).
    bool Configurada() const { return m_configurada; }

    LancamentoCaixaUnitaria& lancamento() { return *m_lancamento; }
    int TotalPares() const { return m_totalPares; }
    // The last scans since the window was created, newest first.
    ListaBipagens& bipagens() { return *m_bipagens; }

    // Queues the code in the barcode field for posting; the answer comes back later, in order.
    void LancarBipagem();
    // Codes queued and not answered yet.
    int Aguardando() const { return static_cast<int>(m_pendentes.size()); }
    // Runs the event loop until every queued code is answered (or settled as unknown) or the
    // time is up; true when nothing waits. For tests and the benchmarks.
    bool AguardarFila(int limiteMs = 60000);
    // At most this many codes wait at once; past it a scan is refused.
    static constexpr int kLimiteFila = 500;
    // A code under way this long without an answer shows as not confirmed until it comes.
    static constexpr int kSemRespostaLinhaMs = 10000;
    PostoLancamento* posto() const { return m_posto; }
    // True while the window's painting waits for the scan's keys or its answer (for tests).
    bool PinturaRetida() const { return m_pintura && m_pintura->retendo(); }
    // Posts to another database from now on (a benchmark's second window); nothing may wait.
    void UsarBanco(const QStringList& parametrosConexao);
    const SaudeConexao& saude() const { return m_saude; }
    QString caminhoDiario() const { return m_diario ? m_diario->caminho() : QString(); }
    void MostrarErro(const QString& texto);
    void MostrarSucesso(const QString& texto);

    QLineEdit* edCodBar = nullptr;
    QLineEdit* edProd = nullptr;
    QLineEdit* edPadron = nullptr;
    QLineEdit* edMarca = nullptr;
    QLineEdit* edTam = nullptr;
    ContadorPares* ceTotVol = nullptr;
    QLabel* lbMens = nullptr;
    QLabel* lbTitulo = nullptr;
    QTableView* dbgBipagens = nullptr;
    QLabel* lbSaude = nullptr;

protected:
    TfrmLancEstProdCxUnit(QWidget* owner, const QString& caminhoTela, SentidoLancamento sentido);
    bool FormKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void montarTela();
    void criar();
    void LancarRetidas(const QStringList& codigos, const QString& restante);
    void enfileirar(quint64 seq, const QString& texto);
    // None until the settings are known: the worker posts such a code with the ones it read.
    std::optional<PostoLancamento::Parametros> parametros() const;
    void configuracaoLida(const PostoLancamento::Configuracao& c);
    void configuracaoFalhou(const QString& erro);
    // The codes not begun leave the queue and stay in the file, offered at the next opening.
    void guardarPendentes();
    void iniciarPosto();
    void criarPosto(const QStringList& parametrosConexao);
    void oferecerPendentes();
    // Answers are shown one after the other; those that come while an error box is up wait.
    void aoResponder(std::function<void()> f);
    void respondida(quint64 seq, const ResultadoBipagem& r);
    void falhou(quint64 seq, const QString& erro);
    void naoConfirmada(quint64 seq, const QString& erro);
    void confirmada(quint64 seq, bool lancada);
    void estadoMudou(PostoLancamento::Estado estado, int tentativa, const QString& erro);
    void concluir(quint64 seq);
    void tirarDaFila(quint64 seq);
    // pintarJa false: a scan's own change of the numbers (codes waiting, last round trip) is
    // written to the line and its hint by the half-second clock, unless the line's colour
    // changes; each scan would otherwise compose, lay out and paint the line twice.
    void atualizarSaude(bool pintarJa = true);
    void mostrarCaixa(const CaixaUnitaria& caixa);
    // The box of a code not yet answered, on its row and in the fields.
    void mostrarCaixaDe(quint64 seq, const CaixaUnitaria& caixa);
    // Shows the box the worker found for a code still waiting for its answer; once per code.
    void espiarCaixa();
    bool comMelodia() const { return m_lancamento && m_lancamento->AlertaSonoro; }
    void limparCaixa();
    void mostrarMensagem(const QString& texto, const QColor& cor);
    void atualizarTotal();

    SentidoLancamento m_sentido;
    LancamentoCaixaUnitaria* m_lancamento = nullptr;
    ListaBipagens* m_bipagens = nullptr;
    AgrupadorPintura* m_pintura = nullptr; // a scan's grey row and fields wait for its answer
    int m_totalPares = 0;
    bool m_criacaoFalhou = false;
    bool m_configurada = false;

    PostoLancamento* m_posto = nullptr;
    std::unique_ptr<DiarioBipagens> m_diario;
    QList<DiarioBipagens::Pendente> m_deixadas; // left by a previous run, offered at the opening
    quint64 m_proximoSeq = 1;
    std::deque<DiarioBipagens::Pendente> m_pendentes; // queued and not answered, in order
    std::deque<std::function<void()>> m_respostasRetidas;
    bool m_caixaErroAberta = false;
    bool m_avisouQueda = false;
    SaudeConexao m_saude;
    QTimer* m_relogioSaude = nullptr;
    quint64 m_marcadaSemResposta = 0;           // the code under way already shown as not confirmed
    QTimer* m_espiaCaixa = nullptr;             // looks for the box of a slow answer each frame
    quint64 m_caixaMostrada = 0;                // the code whose box was shown before its answer
};
