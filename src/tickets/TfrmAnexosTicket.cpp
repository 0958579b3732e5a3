/*
 * Shows the attachments of one ticket held in the search window's list, opens the selected one
 * through its URL, and attaches new files on a background worker. Mostrar fills the table from the
 * ticket's entry in PesquisaTickets, both at construction and after a successful attach. An attach
 * runs PesquisaTickets::AdicionarAnexo on the worker and reports back through a shared Resultado.
 * The end handler keeps the paths whose attach got no answer in m_anexosIncertos and in
 * EnviosIncertos, so that a later attach of the same path has the ticket looked at before sending.
 * Closing is held back while an attach runs.
 */
#include "TfrmAnexosTicket.h"

#include "AberturaUrl.h"
#include "EnviosIncertos.h"
#include "EscolhaArquivo.h"
#include "PesquisaTickets.h"
#include "RotinasTicket.h"
#include "TfrmPesqRedmine.h"
#include "controls/ProgressoTrabalho.h"
#include "core/TSistema.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QCloseEvent>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

TfrmAnexosTicket::TfrmAnexosTicket(QWidget* pai, TfrmPesqRedmine& pesquisa, int idTicket)
    : QDialog(pai), m_pesquisa(pesquisa), m_id(idTicket)
{
    setObjectName(QStringLiteral("frmAnexosTicket"));
    setWindowTitle(QStringLiteral("Anexos"));
    resize(585, 270);
    auto* layout = new QVBoxLayout(this);
    dbgAnexos = new QTableWidget(0, 1, this);
    dbgAnexos->setObjectName(QStringLiteral("dbgAnexos"));
    dbgAnexos->setHorizontalHeaderLabels({QStringLiteral("Nome Arquivo")});
    dbgAnexos->horizontalHeader()->setStretchLastSection(true);
    dbgAnexos->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAnexos->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgAnexos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(dbgAnexos);
    // The buttons' panel; a send's progress display covers it.
    pnBotoes = new QWidget(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setMinimumHeight(40);
    btDownload = new QPushButton(QStringLiteral("Download Arquivo"), pnBotoes);
    btDownload->setObjectName(QStringLiteral("btDownload"));
    btAdicionarArquivo = new QPushButton(QStringLiteral("Adicionar Arquivo"), pnBotoes);
    btAdicionarArquivo->setObjectName(QStringLiteral("btAdicionarArquivo"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), pnBotoes);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    auto* botoes = new QHBoxLayout(pnBotoes);
    botoes->setContentsMargins(0, 0, 0, 0);
    // None of the buttons becomes the default when it takes focus, so Enter in the table presses
    // none of them.
    for (QPushButton* b : {btDownload, btAdicionarArquivo, btFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addWidget(pnBotoes);
    connect(btDownload, &QPushButton::clicked, this, &TfrmAnexosTicket::btDownloadClick);
    connect(btAdicionarArquivo, &QPushButton::clicked, this, &TfrmAnexosTicket::btAdicionarArquivoClick);
    // Fechar goes through the overridden reject, so a running attach holds it back.
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    m_trabalho = new platform::TrabalhoSegundoPlano(this);
    m_progresso = new ProgressoTrabalho(m_trabalho, pnBotoes);
    m_progresso->DesabilitarDurante({btDownload, btAdicionarArquivo});
    // The table is filled at once, from the list as it stands when the window is made.
    Mostrar();
}

TfrmAnexosTicket::~TfrmAnexosTicket()
{
    // The send works on the search's list: it stops and its thread ends first.
    delete m_trabalho;
}

void TfrmAnexosTicket::reject()
{
    // The file may be on the wire: whether the tracker attached it is told first.
    if (m_progresso->AdiarFechamento(this)) return;
    QDialog::reject();
}

void TfrmAnexosTicket::closeEvent(QCloseEvent* event)
{
    // The title-bar close takes the same path as reject; ignoring the event keeps the window open.
    if (m_progresso->AdiarFechamento(this)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmAnexosTicket::Mostrar()
{
    // The ticket is looked up by id on every call, because the search's list can change while the
    // window is open; a ticket no longer there gives an empty table.
    const int i = m_pesquisa.Pesquisa().IndiceDe(m_id);
    const auto anexos = i < 0 ? QList<TicketRedmine::Anexo>() : m_pesquisa.Pesquisa().Tickets()[i].anexos;
    dbgAnexos->setRowCount(int(anexos.size()));
    for (int n = 0; n < anexos.size(); ++n)
        dbgAnexos->setItem(n, 0, new QTableWidgetItem(anexos[n].nomeArq));
    // The first row is selected so that Download works without a click first.
    if (!anexos.isEmpty()) dbgAnexos->selectRow(0);
}

void TfrmAnexosTicket::btDownloadClick()
{
    const int i = m_pesquisa.Pesquisa().IndiceDe(m_id);
    const int n = dbgAnexos->currentRow();
    // The row is checked against the ticket's current attachments, because the table may lag
    // behind the list. For example, a table with 3 rows and a list now holding 2 makes a click on
    // row 2 do nothing.
    if (i < 0 || n < 0 || n >= m_pesquisa.Pesquisa().Tickets()[i].anexos.size()) return;
    // PesquisaTickets builds the attachment's URL, and AberturaUrl opens it.
    AberturaUrl::Abrir(m_pesquisa.Pesquisa().UrlAnexo(m_pesquisa.Pesquisa().Tickets()[i].anexos[n]));
}

void TfrmAnexosTicket::btAdicionarArquivoClick()
{
    // Only one attach runs at a time; a click during a send does nothing, not even opening the
    // file dialog.
    if (m_trabalho->EmAndamento()) return;
    const QString caminho = EscolhaArquivo::Escolher(this, QStringLiteral("Adicionar Arquivo"));
    // An empty path, as when the file dialog is cancelled, sends nothing.
    if (caminho.isEmpty()) return;
    struct Resultado
    {
        bool adicionado = false;
        PesquisaTickets::EtapaAnexo etapa = PesquisaTickets::EtapaAnexo::NaoEnviado;
        QString leitura;
    };
    // Shared by the worker's function and the end handler, which run at different times.
    auto r = std::make_shared<Resultado>();
    PesquisaTickets* pesquisa = &m_pesquisa.Pesquisa();
    const int id = m_id;
    // The same file after an update whose answer never came: the ticket is looked at first.
    // So also after this window was closed, or the program ended, on such a send.
    const QString chave = EnviosIncertos::Chave(caminho);
    // Uncertainty is keyed by the chosen path: this window's set or a stored attachment record for
    // this ticket with the path's key.
    const bool procurarAntes = m_anexosIncertos.contains(caminho) ||
                               EnviosIncertos().Procurar(EnviosIncertos::Tipo::Anexo, id, chave);
    m_trabalho->Iniciar(
        QStringLiteral("Enviando o arquivo..."),
        [pesquisa, id, caminho, r, procurarAntes] {
            // adicionado tells whether this run attached the file, etapa how far it got, and
            // leitura any message from reading the ticket back.
            r->adicionado = pesquisa->AdicionarAnexo(id, caminho, &r->etapa, &r->leitura, procurarAntes);
        },
        [this, r, caminho, procurarAntes, id, chave](const platform::TrabalhoSegundoPlano::Fim& fim) {
            using E = PesquisaTickets::EtapaAnexo;
            // A look-up cut before it read the ticket settles nothing.
            const bool continuaIncerto = r->etapa == E::Anexando || r->etapa == E::Conferindo;
            // A path stays in the set only after Anexando or Conferindo; any other end removes it.
            if (continuaIncerto)
                m_anexosIncertos.insert(caminho);
            else
                m_anexosIncertos.remove(caminho);
            // The record is kept or settled according to continuaIncerto, and the list shows the
            // cleaned file name.
            EnviosIncertos::Anotar(
                {EnviosIncertos::Tipo::Anexo, id, chave, {}, RotinasTicket::NomeArquivoLimpo(caminho), {}},
                continuaIncerto);
            m_pesquisa.MostrarEnviosIncertos();
            // Attached: the table is refilled from the list, and the window stays open for more
            // files.
            if (r->etapa == E::Anexado) {
                Mostrar();
                if (!r->leitura.isEmpty()) Alerta(r->leitura);
                return;
            }
            // For the other ends, the message is chosen by error or cancel and then by stage. With
            // no error or cancel and nothing attached, it depends on whether the ticket was looked
            // at first.
            if (fim.erro && r->etapa == E::Anexando)
                Erro(fim.mensagem() + QStringLiteral("\rO tracker não respondeu: o arquivo pode ter sido anexado ao "
                                                     "ticket #%1. Ao anexar de novo, o ticket é conferido antes.")
                                          .arg(m_id));
            else if (fim.erro && r->etapa == E::Conferindo)
                Erro(fim.mensagem() + QStringLiteral("\rO arquivo não foi enviado de novo: o envio anterior ao ticket "
                                                     "#%1 ainda não foi conferido.")
                                          .arg(m_id));
            else if (fim.erro)
                Erro(fim.mensagem());
            else if (fim.cancelado && r->etapa == E::Conferindo)
                Alerta(QStringLiteral("Envio cancelado: o arquivo não foi enviado de novo, e o envio anterior ao ticket "
                                      "#%1 ainda não foi conferido.")
                           .arg(m_id));
            else if (fim.cancelado && r->etapa == E::Anexando)
                // Closing, this window forgets the doubt: the operator checks the ticket.
                Alerta(QStringLiteral("Envio cancelado: o tracker pode ter anexado o arquivo ao ticket #%1.\r%2")
                           .arg(m_id)
                           .arg(m_progresso->FechamentoAdiado()
                                    ? QStringLiteral("Confira o ticket antes de anexar de novo.")
                                    : QStringLiteral("Ao anexar de novo, o ticket é conferido antes.")));
            else if (fim.cancelado)
                Alerta(QStringLiteral("Envio cancelado: o arquivo não foi anexado ao ticket."));
            else if (!r->adicionado && procurarAntes) {
                // The ticket, read again before this send, already had the file.
                Mostrar();
                Alerta(QStringLiteral("O envio anterior já tinha anexado o arquivo ao ticket #%1; não foi enviado de novo.")
                           .arg(m_id));
            } else if (!r->adicionado)
                Alerta(QStringLiteral("Já existe um Anexo com esse Nome de Arquivo."));
        });
}
