/*
 * Dialog around the runner's prepared report, where a report run ends. It offers printing, export
 * to six file formats or e-mail, zoom, page navigation and search. The constructor points the
 * viewer at runner.preparado() and points it again each time the runner emits reordenado, so the
 * status line always counts the current pages. Exports ask for a file through the replaceable
 * escolherArquivo and write with ExportadorRelatorio. Report errors become messages.
 */
#include "TfrmPreviewRelatorio.h"

#include "ErroRelatorio.h"
#include "ExportadorRelatorio.h"
#include "TdmFastReport.h"
#include "VisualizadorRelatorio.h"

#include "core/TSistema.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

// The function object is static and returned by reference, so assigning to it changes the file
// choice for every later export in the process. At first it is a save-file dialog titled
// "Exportar".
TfrmPreviewRelatorio::EscolhaArquivo& TfrmPreviewRelatorio::escolherArquivo()
{
    static EscolhaArquivo f = [](QWidget* pai, const QString& filtro) {
        return QFileDialog::getSaveFileName(pai, QStringLiteral("Exportar"), QString(), filtro);
    };
    return f;
}

TfrmPreviewRelatorio::TfrmPreviewRelatorio(TdmFastReport& runner, QWidget* parent) : QDialog(parent), m_runner(runner)
{
    setObjectName(QStringLiteral("frmPreviewRelatorio"));
    setWindowTitle(QStringLiteral("Visualização - %1").arg(runner.frxReport().definicao().nome));
    resize(1000, 700);
    auto* layout = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    // Builds a tool button, connects its click to the given action and adds it to the bar.
    const auto botao = [&](const char* nome, const QString& texto, auto&& acao) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        connect(b, &QToolButton::clicked, this, acao);
        barra->addWidget(b);
        return b;
    };
    botao("btImprimir", QStringLiteral("Imprimir"), [this] { Imprimir(); });
    // The click action is empty because the InstantPopup menu set below opens on press.
    QToolButton* exportar = botao("btExportar", QStringLiteral("Exportar"), [] {});
    auto* menu = new QMenu(exportar);
    // Each pair gives a format code and a menu text. The action name is "mmExportar" plus the
    // code, for example "mmExportarPDF". The code is copied into f so that the lambda does not
    // refer to loop variables.
    for (const auto& [formato, texto] : {std::pair{"PDF", "Arquivo PDF"}, {"TXT", "Texto"}, {"CSV", "CSV"}, {"HTML", "HTML"},
                                         {"RTF", "Documento RTF"}, {"XLSX", "Planilha Excel"}}) {
        QAction* a = menu->addAction(QString::fromUtf8(texto));
        a->setObjectName(QStringLiteral("mmExportar%1").arg(QLatin1String(formato)));
        const QString f = QLatin1String(formato);
        connect(a, &QAction::triggered, this, [this, f] { Exportar(f); });
    }
    QAction* email = menu->addAction(QStringLiteral("E-mail"));
    email->setObjectName(QStringLiteral("mmExportarEmail"));
    // E-mail goes straight to the runner and does not pass through Exportar or the file choice.
    connect(email, &QAction::triggered, this, [this] { m_runner.EnviarEmail(); });
    exportar->setMenu(menu);
    exportar->setPopupMode(QToolButton::InstantPopup);
    botao("btZoomMais", QStringLiteral("+"), [this] { m_preview->setZoom(m_preview->zoom() + 0.25); });
    botao("btZoomMenos", QStringLiteral("-"), [this] { m_preview->setZoom(m_preview->zoom() - 0.25); });
    botao("btPrimeira", QStringLiteral("|<"), [this] { m_preview->primeira(); });
    botao("btAnterior", QStringLiteral("<"), [this] { m_preview->anterior(); });
    botao("btProxima", QStringLiteral(">"), [this] { m_preview->proxima(); });
    botao("btUltima", QStringLiteral(">|"), [this] { m_preview->ultima(); });
    m_edLocalizar = new QLineEdit(this);
    m_edLocalizar->setObjectName(QStringLiteral("edLocalizar"));
    m_edLocalizar->setPlaceholderText(QStringLiteral("Localizar"));
    // Pressing Enter in the field and clicking the Localizar button both run the same search.
    connect(m_edLocalizar, &QLineEdit::returnPressed, this, &TfrmPreviewRelatorio::Localizar);
    barra->addWidget(m_edLocalizar);
    botao("btLocalizar", QStringLiteral("Localizar"), [this] { Localizar(); });
    barra->addStretch();
    botao("btFechar", QStringLiteral("Fechar"), [this] { reject(); });
    layout->addLayout(barra);
    m_preview = new VisualizadorRelatorio(this);
    layout->addWidget(m_preview, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    layout->addWidget(m_status);
    connect(m_preview, &VisualizadorRelatorio::paginaMudou, this, &TfrmPreviewRelatorio::atualizarStatus);
    connect(m_preview, &VisualizadorRelatorio::objetoClicado, this, [this](const QString& nome) { m_runner.ObjetoClicado(nome); });
    // A re-sort prepares the report anew: show the new pages, not the old ones.
    connect(&m_runner, &TdmFastReport::reordenado, this, [this] {
        m_preview->setRelatorio(&m_runner.preparado());
        atualizarStatus();
    });
    // The first display, done by hand. The reordenado handler above covers only later re-sorts.
    m_preview->setRelatorio(&m_runner.preparado());
    atualizarStatus();
}

void TfrmPreviewRelatorio::atualizarStatus()
{
    // Page numbers are shown from 1, while the viewer counts from 0.
    m_status->setText(QStringLiteral("Página %1 de %2").arg(m_preview->pagina() + 1).arg(m_preview->paginas()));
}

bool TfrmPreviewRelatorio::Exportar(const QString& formato)
{
    // The key is the format code. A code that is not here gets an empty filter from value().
    static const QHash<QString, QString> filtros{{QStringLiteral("PDF"), QStringLiteral("Arquivo PDF (*.pdf)")},
                                                 {QStringLiteral("TXT"), QStringLiteral("Texto (*.txt)")},
                                                 {QStringLiteral("CSV"), QStringLiteral("CSV (*.csv)")},
                                                 {QStringLiteral("HTML"), QStringLiteral("HTML (*.html)")},
                                                 {QStringLiteral("RTF"), QStringLiteral("Documento RTF (*.rtf)")},
                                                 {QStringLiteral("XLSX"), QStringLiteral("Planilha Excel (*.xlsx)")}};
    const QString arquivo = escolherArquivo()(this, filtros.value(formato));
    // An empty name means the user gave up, so nothing is written and false is returned.
    if (arquivo.isEmpty())
        return false;
    // The exporter works over the prepared pages and the runner's Titulo.
    const relatorio::ExportadorRelatorio exp(m_runner.preparado(), m_runner.Titulo);
    try {
        // The codes are compared exactly, and any code not matched by an earlier branch reaches
        // the last branch, which writes XLSX.
        if (formato == QLatin1String("PDF"))
            exp.pdf(arquivo);
        else if (formato == QLatin1String("TXT"))
            exp.texto(arquivo);
        else if (formato == QLatin1String("CSV"))
            exp.csv(arquivo);
        else if (formato == QLatin1String("HTML"))
            exp.html(arquivo);
        else if (formato == QLatin1String("RTF"))
            exp.rtf(arquivo);
        else
            exp.xlsx(arquivo);
    } catch (const ErroRelatorio& e) {
        // A report error is shown and gives false. True is returned only after a writer has
        // returned.
        Erro(e.message());
        return false;
    }
    return true;
}

void TfrmPreviewRelatorio::Imprimir()
{
    // A fresh high-resolution printer for each print, handed to the runner with the prepared
    // report.
    QPrinter impressora(QPrinter::HighResolution);
    try {
        m_runner.Imprimir(impressora, m_runner.preparado(), true);
    } catch (const ErroRelatorio& e) {
        Erro(e.message());
    }
}

void TfrmPreviewRelatorio::Localizar()
{
    // The search text is taken from the field each time. When it is not found, the user is told
    // which text failed.
    if (!m_preview->localizar(m_edLocalizar->text()))
        Informacao(QStringLiteral("Texto não encontrado: %1").arg(m_edLocalizar->text()));
}
