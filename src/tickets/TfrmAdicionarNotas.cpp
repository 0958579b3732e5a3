/*
 * Lets the operator add a note to one ticket in the search window's list, and sends it on a
 * background worker whose progress display covers the buttons' panel. Gravar Nota first checks
 * that the ticket is in the search's list and that the text is not blank. It then hands the note
 * to PesquisaTickets::AdicionarNota, which reports how far it got through a shared Resultado. The
 * end handler turns that stage into a record in m_notaIncerta and in EnviosIncertos, so that a
 * repeat of an unanswered send has the ticket looked at before anything is sent again. Closing is
 * held back while a send runs.
 */
#include "TfrmAdicionarNotas.h"

#include "EnviosIncertos.h"
#include "PesquisaTickets.h"
#include "TfrmPesqRedmine.h"
#include "controls/ProgressoTrabalho.h"
#include "core/TSistema.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QCloseEvent>

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TfrmAdicionarNotas::TfrmAdicionarNotas(QWidget* pai, TfrmPesqRedmine& pesquisa, int idTicket)
    : QDialog(pai), m_pesquisa(pesquisa), m_id(idTicket)
{
    setObjectName(QStringLiteral("frmAdicionarNotas"));
    setWindowTitle(QStringLiteral("Adicionar Notas"));
    resize(757, 264);
    auto* layout = new QVBoxLayout(this);
    mmNota = new QPlainTextEdit(this);
    mmNota->setObjectName(QStringLiteral("mmNota"));
    layout->addWidget(mmNota);
    // The buttons' panel; a send's progress display covers it.
    pnBotoes = new QWidget(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setMinimumHeight(40);
    btGravarNota = new QPushButton(QStringLiteral("Gravar Nota"), pnBotoes);
    btGravarNota->setObjectName(QStringLiteral("btGravarNota"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), pnBotoes);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    auto* botoes = new QHBoxLayout(pnBotoes);
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->addWidget(btGravarNota);
    botoes->addWidget(btFechar);
    layout->addWidget(pnBotoes);
    // Neither button becomes the dialog's default when it takes focus, so Enter presses neither of
    // them.
    for (QPushButton* b : {btGravarNota, btFechar})
        b->setAutoDefault(false);
    connect(btGravarNota, &QPushButton::clicked, this, &TfrmAdicionarNotas::btGravarNotaClick);
    // Fechar goes through the overridden reject, so it is held back the same way as the close box.
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    m_trabalho = new platform::TrabalhoSegundoPlano(this);
    m_progresso = new ProgressoTrabalho(m_trabalho, pnBotoes);
    m_progresso->DesabilitarDurante({btGravarNota});
}

TfrmAdicionarNotas::~TfrmAdicionarNotas()
{
    // The send works on the search's list: it stops and its thread ends first.
    delete m_trabalho;
}

void TfrmAdicionarNotas::reject()
{
    // The note may be on the wire: whether the tracker stored it is told first.
    if (m_progresso->AdiarFechamento(this)) return;
    QDialog::reject();
}

void TfrmAdicionarNotas::closeEvent(QCloseEvent* event)
{
    // The title-bar close takes the same path as reject; ignoring the event keeps the window open
    // while AdiarFechamento holds the close back.
    if (m_progresso->AdiarFechamento(this)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmAdicionarNotas::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each opening starts with an empty editor, but m_notaIncerta survives the reopening, so
    // retyping the same text still has the ticket checked first.
    mmNota->clear();
    mmNota->setFocus();
}

void TfrmAdicionarNotas::btGravarNotaClick()
{
    // The ticket must still be in the search's current list; IndiceDe below zero means it is no
    // longer there.
    if (m_pesquisa.Pesquisa().Tickets().isEmpty() || m_pesquisa.Pesquisa().IndiceDe(m_id) < 0) {
        Alerta(QStringLiteral("Pesquise o Ticket antes de Adicionar as Notas."));
        return;
    }
    // Trimming makes a note of only spaces or line breaks count as empty; the trimmed text is both
    // sent and compared with m_notaIncerta.
    const QString nota = mmNota->toPlainText().trimmed();
    if (nota.isEmpty()) {
        Alerta(QStringLiteral("Informe a Descrição da Nota."));
        return;
    }
    // A second click while a send runs does nothing.
    if (m_trabalho->EmAndamento()) return;
    // A note that did not reach the tracker is told, and the panel stays with the text; one
    // that did is never sent again, even when the ticket could not be read back.
    struct Resultado
    {
        PesquisaTickets::EtapaNota etapa = PesquisaTickets::EtapaNota::NaoEnviada;
        QString leitura;
    };
    // Shared so that the worker's function and the end handler, which run at different times on
    // different threads, reach the same stage and message.
    auto r = std::make_shared<Resultado>();
    // The search and the id are copied so that the worker's function does not capture this.
    PesquisaTickets* pesquisa = &m_pesquisa.Pesquisa();
    const int id = m_id;
    // The same text after a request whose answer never came: the ticket is looked at first.
    // So also after this window was closed, or the program ended, on such a send.
    const QString chave = EnviosIncertos::Chave(nota);
    // This is true in two cases: this window's last send of exactly this text was left uncertain,
    // or EnviosIncertos still holds a note record for this ticket with this text's key.
    const bool procurarAntes = (!m_notaIncerta.isEmpty() && m_notaIncerta == nota) ||
                               EnviosIncertos().Procurar(EnviosIncertos::Tipo::Nota, id, chave);
    // The editor is frozen so that the text on screen stays the one being sent; the end handler
    // releases it whatever the outcome.
    mmNota->setReadOnly(true);
    m_trabalho->Iniciar(
        QStringLiteral("Gravando a nota..."),
        [pesquisa, id, nota, r, procurarAntes] { r->leitura = pesquisa->AdicionarNota(id, nota, &r->etapa, procurarAntes); },
        [this, r, nota, id, chave](const platform::TrabalhoSegundoPlano::Fim& fim) {
            mmNota->setReadOnly(false);
            using E = PesquisaTickets::EtapaNota;
            // A look-up cut before it read the ticket settles nothing.
            const bool continuaIncerta = r->etapa == E::Enviando || r->etapa == E::Conferindo;
            // The text is kept only while the stage is Enviando or Conferindo; any other end
            // clears it.
            m_notaIncerta = continuaIncerta ? nota : QString();
            // The record is kept or settled according to continuaIncerta, and the list shows the
            // note's first 60 characters.
            EnviosIncertos::Anotar({EnviosIncertos::Tipo::Nota, id, chave, {}, nota.left(60), {}}, continuaIncerta);
            m_pesquisa.MostrarEnviosIncertos();
            // The note is stored: the list is redrawn on this ticket, any read-back message is
            // shown, and the dialog closes as accepted.
            if (r->etapa == E::Gravada) {
                mmNota->clear();
                m_pesquisa.MostrarTickets(m_id);
                if (!r->leitura.isEmpty()) Alerta(r->leitura);
                accept();
                return;
            }
            // For the remaining ends, the message is chosen by error or cancel and then by stage.
            // Enviando means the request got no answer; Conferindo means a look-up before a resend
            // was cut, so nothing was sent again.
            if (fim.erro && r->etapa == E::Enviando)
                Erro(fim.mensagem() + QStringLiteral("\rO tracker não respondeu: a nota pode ter sido gravada no "
                                                     "ticket #%1. Ao gravar de novo, o ticket é conferido antes.")
                                          .arg(m_id));
            else if (fim.erro && r->etapa == E::Conferindo)
                Erro(fim.mensagem() + QStringLiteral("\rA nota não foi enviada de novo: a gravação anterior no ticket "
                                                     "#%1 ainda não foi conferida.")
                                          .arg(m_id));
            else if (fim.erro)
                Erro(fim.mensagem());
            else if (fim.cancelado && r->etapa == E::Conferindo)
                Alerta(QStringLiteral("Gravação cancelada: a nota não foi enviada de novo, e a gravação anterior no "
                                      "ticket #%1 ainda não foi conferida.")
                           .arg(m_id));
            else if (fim.cancelado && r->etapa == E::Enviando)
                Alerta(QStringLiteral("Gravação cancelada: o tracker pode ter gravado a nota no ticket #%1.\r"
                                      "Confira o ticket antes de gravar de novo.")
                           .arg(m_id));
            else if (fim.cancelado)
                Alerta(QStringLiteral("Gravação cancelada: a nota não foi gravada."));
        });
}
