#include "TfrmAdicionarNotas.h"

#include "ExecucaoSegura.h"
#include "PesquisaTickets.h"
#include "TfrmPesqRedmine.h"
#include "core/TSistema.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    btGravarNota = new QPushButton(QStringLiteral("Gravar Nota"), this);
    btGravarNota->setObjectName(QStringLiteral("btGravarNota"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btGravarNota);
    botoes->addWidget(btFechar);
    layout->addLayout(botoes);
    for (QPushButton* b : {btGravarNota, btFechar})
        b->setAutoDefault(false);
    connect(btGravarNota, &QPushButton::clicked, this, &TfrmAdicionarNotas::btGravarNotaClick);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAdicionarNotas::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    mmNota->clear();
    mmNota->setFocus();
}

void TfrmAdicionarNotas::btGravarNotaClick()
{
    if (m_pesquisa.Pesquisa().Tickets().isEmpty() || m_pesquisa.Pesquisa().IndiceDe(m_id) < 0) {
        Alerta(QStringLiteral("Pesquise o Ticket antes de Adicionar as Notas."));
        return;
    }
    const QString nota = mmNota->toPlainText().trimmed();
    if (nota.isEmpty()) {
        Alerta(QStringLiteral("Informe a Descrição da Nota."));
        return;
    }
    // A note that did not reach the tracker is told, and the panel stays with the text; one
    // that did is never sent again, even when the ticket could not be read back.
    QString leitura;
    if (!ExecucaoSegura::Executar([&] { leitura = m_pesquisa.Pesquisa().AdicionarNota(m_id, nota); })) return;
    mmNota->clear();
    m_pesquisa.MostrarTickets(m_id);
    if (!leitura.isEmpty()) Alerta(leitura);
    accept();
}
