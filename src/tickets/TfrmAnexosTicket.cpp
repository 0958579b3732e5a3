#include "TfrmAnexosTicket.h"

#include "AberturaUrl.h"
#include "EscolhaArquivo.h"
#include "ExecucaoSegura.h"
#include "PesquisaTickets.h"
#include "TfrmPesqRedmine.h"
#include "core/TSistema.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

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
    btDownload = new QPushButton(QStringLiteral("Download Arquivo"), this);
    btDownload->setObjectName(QStringLiteral("btDownload"));
    btAdicionarArquivo = new QPushButton(QStringLiteral("Adicionar Arquivo"), this);
    btAdicionarArquivo->setObjectName(QStringLiteral("btAdicionarArquivo"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btDownload, btAdicionarArquivo, btFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(btDownload, &QPushButton::clicked, this, &TfrmAnexosTicket::btDownloadClick);
    connect(btAdicionarArquivo, &QPushButton::clicked, this, &TfrmAnexosTicket::btAdicionarArquivoClick);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    Mostrar();
}

void TfrmAnexosTicket::Mostrar()
{
    const int i = m_pesquisa.Pesquisa().IndiceDe(m_id);
    const auto anexos = i < 0 ? QList<TicketRedmine::Anexo>() : m_pesquisa.Pesquisa().Tickets()[i].anexos;
    dbgAnexos->setRowCount(int(anexos.size()));
    for (int n = 0; n < anexos.size(); ++n)
        dbgAnexos->setItem(n, 0, new QTableWidgetItem(anexos[n].nomeArq));
    if (!anexos.isEmpty()) dbgAnexos->selectRow(0);
}

void TfrmAnexosTicket::btDownloadClick()
{
    const int i = m_pesquisa.Pesquisa().IndiceDe(m_id);
    const int n = dbgAnexos->currentRow();
    if (i < 0 || n < 0 || n >= m_pesquisa.Pesquisa().Tickets()[i].anexos.size()) return;
    AberturaUrl::Abrir(m_pesquisa.Pesquisa().UrlAnexo(m_pesquisa.Pesquisa().Tickets()[i].anexos[n]));
}

void TfrmAnexosTicket::btAdicionarArquivoClick()
{
    const QString caminho = EscolhaArquivo::Escolher(this, QStringLiteral("Adicionar Arquivo"));
    if (caminho.isEmpty()) return;
    bool adicionado = false;
    if (!ExecucaoSegura::Executar([&] { adicionado = m_pesquisa.Pesquisa().AdicionarAnexo(m_id, caminho); }))
        return;
    if (!adicionado) {
        Alerta(QStringLiteral("Já existe um Anexo com esse Nome de Arquivo."));
        return;
    }
    Mostrar();
}
