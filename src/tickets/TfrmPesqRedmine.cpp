/*
 * Searches tickets by number, subject or description text, creation dates and status, and lists
 * them in a grid coloured by status id. Searches and the re-check of sends that got no answer run
 * on the window's worker through PesquisaTickets, and the grid is rebuilt from its list only in
 * the finish callbacks; the buttons that read the list return while a job runs. The pending sends
 * kept by EnviosIncertos are summarised in a label beside a Conferir button on the buttons' panel,
 * and a double-click or Abrir Dados Ticket opens TfrmDadosTicket on the selected ticket's id.
 */
#include "TfrmPesqRedmine.h"

#include "ClienteRedmine.h"
#include "EnviosIncertos.h"
#include "ExecucaoSegura.h"
#include "PesquisaTickets.h"
#include "TfrmDadosTicket.h"
#include "controls/ProgressoTrabalho.h"
#include "core/TSistema.h"
#include "framework/TfMdiChild.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QComboBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace {
// Reads red from the low byte, green from the next and blue from the third; 0x0000FF gives
// QColor(255, 0, 0).
QColor cor(unsigned bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
// Shared by the date edits and the grid's date columns.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
} // namespace

TfrmPesqRedmine::TfrmPesqRedmine(QWidget* owner, const QString& codigoEmpresa, const QString& usuario)
    : QDialog(owner)
{
    // The client must exist before the search, which takes it by reference together with the
    // company code and user.
    m_cliente = std::make_unique<ClienteRedmine>(ConfiguracaoTickets::Ler());
    m_pesquisa = std::make_unique<PesquisaTickets>(*m_cliente, codigoEmpresa, usuario);
    montarTela();
    // Created after montarTela because the progress display is placed on pnBotoes.
    m_trabalho = new platform::TrabalhoSegundoPlano(this);
    m_progresso = new ProgressoTrabalho(m_trabalho, pnBotoes);
    // Fechar is not in the list, so it stays usable while a job runs.
    m_progresso->DesabilitarDurante({btPesquisar, btAbrirDadosTicket, btConferirEnvios});
}

TfrmPesqRedmine::~TfrmPesqRedmine()
{
    // The search works on the list and the client: it stops and its thread ends before they go.
    delete m_trabalho;
}

void TfrmPesqRedmine::closeEvent(QCloseEvent* event)
{
    // The finish callbacks still run their list and grid updates, and check isVisible before
    // showing any message.
    m_trabalho->Cancelar();
    QDialog::closeEvent(event);
}

void TfrmPesqRedmine::Registrar()
{
    TfMdiChild::RegistrarJanela(QStringLiteral("TfrmPesqRedmine"), [](TfMdiChild* dono) -> QDialog* {
        // The company code and logged user are read each time the window is created, not at
        // registration.
        return new TfrmPesqRedmine(dono, Sistema()->CodigoEmpresa(), Sistema()->UsuarioLogado());
    });
}

void TfrmPesqRedmine::montarTela()
{
    setObjectName(QStringLiteral("frmPesqRedmine"));
    setWindowTitle(QStringLiteral("Consultar Ticket"));
    // Every child below is placed with absolute geometry inside this fixed size; no layouts are
    // used.
    setFixedSize(931, 387);
    auto* gb = new QGroupBox(QStringLiteral(" Filtros "), this);
    gb->setGeometry(8, 4, 915, 100);
    (new QLabel(QStringLiteral("Ticket"), gb))->setGeometry(8, 18, 80, 18);
    edTicket = new QLineEdit(gb);
    edTicket->setObjectName(QStringLiteral("edTicket"));
    edTicket->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edTicket));
    edTicket->setGeometry(8, 36, 80, 24);
    edTexto = new QLineEdit(gb);
    edTexto->setObjectName(QStringLiteral("edTexto"));
    edTexto->setGeometry(96, 36, 650, 24);
    rbAssunto = new QRadioButton(QStringLiteral("Assunto"), gb);
    rbAssunto->setObjectName(QStringLiteral("rbAssunto"));
    rbAssunto->setGeometry(96, 14, 90, 20);
    // naDescricao is true only when Descrição is chosen; Assunto is the default.
    rbAssunto->setChecked(true);
    rbDescricao = new QRadioButton(QStringLiteral("Descrição"), gb);
    rbDescricao->setObjectName(QStringLiteral("rbDescricao"));
    rbDescricao->setGeometry(190, 14, 100, 20);
    (new QLabel(QStringLiteral("Data Criação Inicial"), gb))->setGeometry(8, 64, 130, 18);
    edDataInicial = new QDateEdit(gb);
    edDataInicial->setObjectName(QStringLiteral("edDataInicial"));
    (new QLabel(QStringLiteral("Final"), gb))->setGeometry(256, 64, 40, 18);
    edDataFinal = new QDateEdit(gb);
    edDataFinal->setObjectName(QStringLiteral("edDataFinal"));
    for (QDateEdit* d : {edDataInicial, edDataFinal}) {
        // The lowest date stands for "not set" and shows blank.
        d->setDisplayFormat(kFormatoData);
        // btPesquisarClick compares each date with minimumDate, so this value leaves that filter
        // unset.
        d->setMinimumDate(QDate(1900, 1, 1));
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDate(d->minimumDate());
        d->setCalendarPopup(true);
    }
    edDataInicial->setGeometry(140, 62, 110, 24);
    edDataFinal->setGeometry(296, 62, 110, 24);
    (new QLabel(QStringLiteral("Situação"), gb))->setGeometry(420, 64, 60, 18);
    cbSituacao = new QComboBox(gb);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    for (const auto& [texto, valor] : PesquisaTickets::Situacoes())
        cbSituacao->addItem(texto, valor);
    cbSituacao->setGeometry(480, 62, 150, 24);
    btPesquisar = new QPushButton(QStringLiteral("Pesquisar"), gb);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btPesquisar->setGeometry(754, 34, 150, 28);

    dbgTickets = new QTableWidget(0, 6, this);
    dbgTickets->setObjectName(QStringLiteral("dbgTickets"));
    dbgTickets->setHorizontalHeaderLabels({QStringLiteral("Ticket"), QStringLiteral("Assunto"),
                                           QStringLiteral("Status"), QStringLiteral("Data Criação"),
                                           QStringLiteral("Data Atualização"), QStringLiteral("Sistema")});
    dbgTickets->setGeometry(8, 110, 915, 232);
    dbgTickets->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgTickets->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgTickets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The dates' headers whole, in the grid's width.
    dbgTickets->setColumnWidth(0, 70);
    dbgTickets->setColumnWidth(1, 400);
    dbgTickets->setColumnWidth(2, 90);
    dbgTickets->setColumnWidth(3, 110);
    dbgTickets->setColumnWidth(4, 125);
    // The selected row's colour comes from cor, so a selected row is not painted over by colorir's
    // status backgrounds.
    dbgTickets->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: %1; color: white; }")
                                  .arg(cor(16744448).name()));
    // The buttons' panel; a search's progress display covers the window from here.
    pnBotoes = new QFrame(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setGeometry(0, 346, 931, 41);
    lbEnviosIncertos = new QLabel(pnBotoes);
    lbEnviosIncertos->setObjectName(QStringLiteral("lbEnviosIncertos"));
    lbEnviosIncertos->setGeometry(8, 2, 572, 36);
    btConferirEnvios = new QPushButton(QStringLiteral("Conferir"), pnBotoes);
    btConferirEnvios->setObjectName(QStringLiteral("btConferirEnvios"));
    btConferirEnvios->setGeometry(586, 4, 84, 30);
    btConferirEnvios->setToolTip(QStringLiteral("Procura no tracker os envios que ficaram sem resposta"));
    lbEnviosIncertos->setWordWrap(true);
    lbEnviosIncertos->setStyleSheet(QStringLiteral("color: #8a5a00;"));
    btAbrirDadosTicket = new QPushButton(QStringLiteral("Abrir Dados Ticket"), pnBotoes);
    btAbrirDadosTicket->setObjectName(QStringLiteral("btAbrirDadosTicket"));
    btAbrirDadosTicket->setGeometry(676, 4, 150, 30);
    btFechar = new QPushButton(QStringLiteral("Fechar"), pnBotoes);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setGeometry(832, 4, 91, 30);
    for (QPushButton* b : {btPesquisar, btAbrirDadosTicket, btConferirEnvios, btFechar})
        b->setAutoDefault(false);

    connect(btPesquisar, &QPushButton::clicked, this, &TfrmPesqRedmine::btPesquisarClick);
    connect(btAbrirDadosTicket, &QPushButton::clicked, this, &TfrmPesqRedmine::btAbrirDadosTicketClick);
    connect(dbgTickets, &QTableWidget::cellDoubleClicked, this, &TfrmPesqRedmine::btAbrirDadosTicketClick);
    connect(btConferirEnvios, &QPushButton::clicked, this, &TfrmPesqRedmine::btConferirEnviosClick);
    // close, not reject, so closeEvent cancels a running job.
    connect(btFechar, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmPesqRedmine::MostrarEnviosIncertos()
{
    const QStringList linhas = EnviosIncertos().Descricoes();
    // The label and Conferir show only when there is something pending.
    lbEnviosIncertos->setVisible(!linhas.isEmpty());
    btConferirEnvios->setVisible(!linhas.isEmpty());
    if (linhas.isEmpty()) return;
    // The newest first; all of them in the hint.
    QString texto = QStringLiteral("Sem resposta do tracker: ") + linhas.last();
    // With 3 pending sends the label shows the last description followed by " (e mais 2)".
    if (linhas.size() > 1) texto += QStringLiteral(" (e mais %1)").arg(linhas.size() - 1);
    lbEnviosIncertos->setText(texto + QStringLiteral(" Confira antes de enviar de novo."));
    lbEnviosIncertos->setToolTip(linhas.join(QLatin1Char('\n')));
}

void TfrmPesqRedmine::btConferirEnviosClick()
{
    if (m_trabalho->EmAndamento()) return;
    // A copy is taken, so the worker's list does not change while the work runs.
    QList<EnviosIncertos::Envio> envios = EnviosIncertos().Lista();
    // The staff's internal tasks are not in this window's tracker project nor under its key.
    envios.removeIf([](const EnviosIncertos::Envio& e) { return e.tipo == EnviosIncertos::Tipo::Tarefa; });
    if (envios.isEmpty()) {
        // With only Tarefa entries left there is nothing to check here; only the label is
        // refreshed.
        MostrarEnviosIncertos();
        return;
    }
    // Held in a shared_ptr so the worker appends and the callback reads one object after this
    // method returns.
    struct Resultado
    {
        QList<PesquisaTickets::Conferencia> conferencias;
    };
    auto r = std::make_shared<Resultado>();
    PesquisaTickets* pesquisa = m_pesquisa.get();
    m_trabalho->Iniciar(
        QStringLiteral("Conferindo os envios sem resposta..."),
        [pesquisa, envios, r] {
            // Results are appended in the order of envios, so conferencias[i] matches envios[i]; a
            // cancelled or failing run leaves fewer entries, and only those are used.
            for (const EnviosIncertos::Envio& e : envios)
                r->conferencias.append(pesquisa->ConferirEnvio(e));
        },
        [this, envios, r](const platform::TrabalhoSegundoPlano::Fim& fim) {
            // What was read is settled, also when the rest was cancelled or failed.
            QStringList linhas;
            QList<EnviosIncertos::Envio> resolvidos;
            for (int i = 0; i < r->conferencias.size(); ++i) {
                linhas.append(r->conferencias[i].texto);
                if (r->conferencias[i].resolvido) resolvidos.append(envios[i]);
            }
            // Called with the settled sends, possibly none, before the label is rebuilt from
            // EnviosIncertos.
            EnviosIncertos::Resolver(resolvidos);
            // The grid is rebuilt with the current ticket kept selected.
            MostrarTickets(TicketAtual());
            MostrarEnviosIncertos();
            // Closed meanwhile: only reads were made, and what they settled is already kept.
            if (!isVisible()) return;
            // A worker error and a cancel message are appended after the per-send lines, joined by
            // carriage returns.
            if (fim.erro) linhas.append(fim.mensagem());
            if (fim.cancelado) linhas.append(QStringLiteral("Conferência cancelada: os envios não conferidos continuam na lista."));
            Informacao(linhas.join(QLatin1Char('\r')));
        });
}

void TfrmPesqRedmine::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    MostrarEnviosIncertos();
    // The status filter goes back to its first item on every show.
    cbSituacao->setCurrentIndex(0);
}

void TfrmPesqRedmine::btPesquisarClick()
{
    PesquisaTickets::Filtros f;
    f.ticket = edTicket->text().toInt();
    f.texto = edTexto->text();
    f.naDescricao = rbDescricao->isChecked();
    // A date edit left at its minimum adds no date filter.
    if (edDataInicial->date() != edDataInicial->minimumDate()) f.dataInicial = edDataInicial->date();
    if (edDataFinal->date() != edDataFinal->minimumDate()) f.dataFinal = edDataFinal->date();
    f.status = cbSituacao->currentData().toString();
    // Filters are read first, but nothing is started while a job runs.
    if (m_trabalho->EmAndamento()) return;
    // The window keeps painting and can cancel; nothing here touches the list until the end.
    PesquisaTickets* pesquisa = m_pesquisa.get();
    // The filters are copied into the work lambda, so later edits in the form do not affect the
    // running search.
    m_trabalho->Iniciar(QStringLiteral("Pesquisando tickets..."), [pesquisa, f] { pesquisa->Pesquisar(f); },
                        [this](const platform::TrabalhoSegundoPlano::Fim& fim) {
                            // A failing or cancelled search shows the list as far as it was filled.
                            MostrarTickets();
                            if (fim.erro)
                                Erro(fim.mensagem());
                            else if (fim.cancelado)
                                Alerta(QStringLiteral("Pesquisa cancelada: %1 ticket(s) lido(s).")
                                           .arg(m_pesquisa->Tickets().size()));
                        });
}

int TfrmPesqRedmine::TicketAtual() const
{
    const int linha = dbgTickets->currentRow();
    const auto& lista = m_pesquisa->Tickets();
    // Returns 0 when no row is current or the row is past the list, e.g. currentRow -1.
    return linha >= 0 && linha < lista.size() ? lista[linha].idRedmine : 0;
}

void TfrmPesqRedmine::MostrarTickets(int idAtual)
{
    const auto& lista = m_pesquisa->Tickets();
    dbgTickets->setRowCount(int(lista.size()));
    // If idAtual is not in the list, row 0 is selected.
    int atual = 0;
    for (int i = 0; i < lista.size(); ++i) {
        const TicketRedmine& t = lista[i];
        const QStringList textos = {QString::number(t.idRedmine),
                                    t.titulo,
                                    t.status.desc,
                                    t.dataCriacao.toString(kFormatoData),
                                    t.dataAtualizacao.toString(kFormatoData),
                                    t.cfSistema.desc};
        for (int c = 0; c < textos.size(); ++c)
            dbgTickets->setItem(i, c, new QTableWidgetItem(textos[c]));
        if (t.idRedmine == idAtual) atual = i;
    }
    colorir();
    // An empty list leaves no row selected.
    if (!lista.isEmpty()) dbgTickets->selectRow(atual);
}

void TfrmPesqRedmine::colorir()
{
    const auto& lista = m_pesquisa->Tickets();
    for (int i = 0; i < lista.size(); ++i) {
        // A bgr of 0 sets no background, so status ids not listed here keep the grid's default.
        unsigned bgr = 0;
        switch (lista[i].status.id) {
        case 6:
            bgr = 12305915;
            break;
        case 5:
            bgr = 14803425;
            break;
        case 7:
            bgr = 12910591;
            break;
        case 3:
            bgr = 12058553;
            break;
        default:
            break;
        }
        // Each row is fully filled by MostrarTickets before this runs, so every cell has an item.
        for (int c = 0; c < dbgTickets->columnCount(); ++c) {
            QTableWidgetItem* item = dbgTickets->item(i, c);
            // Text is set black on every cell, coloured or not.
            item->setForeground(Qt::black);
            if (bgr) item->setBackground(cor(bgr));
        }
    }
}

void TfrmPesqRedmine::btAbrirDadosTicketClick()
{
    // The worker is filling the list meanwhile; the grid still shows the last search's rows.
    if (m_trabalho->EmAndamento()) return;
    const int id = TicketAtual();
    // An id of 0 means no row is current, and nothing opens.
    if (id <= 0) return;
    // This window is both the parent and the search source; exec keeps it alive while the ticket
    // dialog runs.
    TfrmDadosTicket dados(this, *this, id);
    dados.exec();
}
