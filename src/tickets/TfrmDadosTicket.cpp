/*
 * Shows one ticket of the search window's list read-only: its fields, a grid of its notes, and the
 * selected note's text beside the grid. It keeps the search window by reference and the ticket
 * only by id, finding it again with IndiceDe on every refresh, so it always reads what the list
 * holds at that moment. Adding a note or opening the attachments runs a modal dialog on the same
 * search window and id, then refreshes through Mostrar.
 */
#include "TfrmDadosTicket.h"

#include "PesquisaTickets.h"
#include "TfrmAdicionarNotas.h"
#include "TfrmAnexosTicket.h"
#include "TfrmPesqRedmine.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The search window is held by reference and must outlive this dialog; btAbrirDadosTicketClick
// opens it modally, which keeps it alive.
TfrmDadosTicket::TfrmDadosTicket(QWidget* pai, TfrmPesqRedmine& pesquisa, int idTicket)
    : QDialog(pai), m_pesquisa(pesquisa), m_id(idTicket)
{
    setObjectName(QStringLiteral("frmDadosTicket"));
    setWindowTitle(QStringLiteral("Dados Ticket"));
    resize(897, 538);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        // Every line edit made here is read-only; the window only displays.
        e->setReadOnly(true);
        return e;
    };
    edTicket = edit("edTicket");
    QFont negrito = edTicket->font();
    negrito.setBold(true);
    edTicket->setFont(negrito);
    edTicket->setStyleSheet(QStringLiteral("background: #feffdd"));
    edAssunto = edit("edAssunto");
    mmDescricao = new QPlainTextEdit(this);
    mmDescricao->setObjectName(QStringLiteral("mmDescricao"));
    mmDescricao->setReadOnly(true);
    edStatus = edit("edStatus");
    edDataCriacao = edit("edDataCriacao");
    edDataAtualizacao = edit("edDataAtualizacao");
    edSistema = edit("edSistema");
    form->addRow(QStringLiteral("Ticket"), edTicket);
    form->addRow(QStringLiteral("Assunto"), edAssunto);
    form->addRow(QStringLiteral("Descrição"), mmDescricao);
    form->addRow(QStringLiteral("Status"), edStatus);
    form->addRow(QStringLiteral("Data Criação"), edDataCriacao);
    form->addRow(QStringLiteral("Data Atualização"), edDataAtualizacao);
    form->addRow(QStringLiteral("Sistema"), edSistema);
    layout->addLayout(form);
    auto* gb = new QGroupBox(QStringLiteral(" Mensagens / Observações "), this);
    auto* gbLayout = new QHBoxLayout(gb);
    dbgNotas = new QTableWidget(0, 2, gb);
    dbgNotas->setObjectName(QStringLiteral("dbgNotas"));
    dbgNotas->setHorizontalHeaderLabels({QStringLiteral("Usuário"), QStringLiteral("Data Criação")});
    dbgNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgNotas->setSelectionMode(QAbstractItemView::SingleSelection);
    // Single-row, non-editable selection, so currentRow names exactly one note.
    dbgNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgNotas->horizontalHeader()->setStretchLastSection(true);
    mmNota = new QPlainTextEdit(gb);
    mmNota->setObjectName(QStringLiteral("mmNota"));
    mmNota->setReadOnly(true);
    btAdicionarNota = new QPushButton(QStringLiteral("Adicionar Mensagem / Observação"), gb);
    btAdicionarNota->setObjectName(QStringLiteral("btAdicionarNota"));
    gbLayout->addWidget(dbgNotas);
    gbLayout->addWidget(mmNota);
    gbLayout->addWidget(btAdicionarNota);
    layout->addWidget(gb);
    btAnexos = new QPushButton(QStringLiteral("Anexos"), this);
    btAnexos->setObjectName(QStringLiteral("btAnexos"));
    layout->addWidget(btAnexos);
    for (QPushButton* b : {btAdicionarNota, btAnexos})
        b->setAutoDefault(false);
    connect(btAdicionarNota, &QPushButton::clicked, this, &TfrmDadosTicket::btAdicionarNotaClick);
    connect(btAnexos, &QPushButton::clicked, this, &TfrmDadosTicket::btAnexosClick);
    // The signal's cell arguments are ignored; mostrarNota reads currentRow itself and checks its
    // range.
    connect(dbgNotas, &QTableWidget::currentCellChanged, this, [this] { mostrarNota(); });
    // Filled only after every widget exists, since Mostrar writes to all of them.
    Mostrar();
}

void TfrmDadosTicket::Mostrar()
{
    const auto& lista = m_pesquisa.Pesquisa().Tickets();
    const int i = m_pesquisa.Pesquisa().IndiceDe(m_id);
    // A ticket no longer in the list leaves whatever is shown, which is the empty form when this
    // happens in the constructor.
    if (i < 0) return;
    const TicketRedmine& t = lista[i];
    const QString formato = QStringLiteral("dd/MM/yyyy");
    edTicket->setText(QString::number(t.idRedmine));
    edAssunto->setText(t.titulo);
    mmDescricao->setPlainText(t.descricao);
    edStatus->setText(t.status.desc);
    edDataCriacao->setText(t.dataCriacao.toString(formato));
    edDataAtualizacao->setText(t.dataAtualizacao.toString(formato));
    edSistema->setText(t.cfSistema.desc);
    // setRowCount trims or extends the grid to the note count; setItem replaces each cell's item,
    // which the grid owns.
    dbgNotas->setRowCount(int(t.notas.size()));
    for (int n = 0; n < t.notas.size(); ++n) {
        dbgNotas->setItem(n, 0, new QTableWidgetItem(t.notas[n].usuarioNome));
        dbgNotas->setItem(
            n, 1, new QTableWidgetItem(t.notas[n].dataCriacao.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
    }
    // Selecting row 0 fires currentCellChanged; the explicit call after it still clears the text
    // when there are no notes, or refreshes it when row 0 was already current and no signal came.
    if (!t.notas.isEmpty()) dbgNotas->selectRow(0);
    mostrarNota();
}

void TfrmDadosTicket::mostrarNota()
{
    const int i = m_pesquisa.Pesquisa().IndiceDe(m_id);
    const int n = dbgNotas->currentRow();
    // Guards against a ticket gone from the list, no current row, or a row past the notes after
    // the list changed; for a ticket with 2 notes only rows 0 and 1 pass.
    if (i < 0 || n < 0 || n >= m_pesquisa.Pesquisa().Tickets()[i].notas.size()) {
        mmNota->clear();
        return;
    }
    mmNota->setPlainText(m_pesquisa.Pesquisa().Tickets()[i].notas[n].descNota);
}

void TfrmDadosTicket::btAdicionarNotaClick()
{
    TfrmAdicionarNotas notas(this, m_pesquisa, m_id);
    // The ticket is re-read only when a note was accepted.
    if (notas.exec() == QDialog::Accepted) Mostrar();
}

void TfrmDadosTicket::btAnexosClick()
{
    TfrmAnexosTicket anexos(this, m_pesquisa, m_id);
    anexos.exec();
    // Refreshed whatever the attachments dialog returns.
    Mostrar();
}
