/*
 * MDI child that previews the runner's prepared report and prints it in batches of the spin box
 * value. The constructor builds the toolbar and wires page navigation, zoom, search and
 * page-status updates to the viewer. FormShow reads the configured batch size, prepares the report
 * and hands it to the viewer. WQButton1Click prints in batches and closes the window.
 */
#include "TfrmPreviewFastReport.h"

#include "ErroRelatorio.h"
#include "TdmFastReport.h"
#include "VisualizadorRelatorio.h"

#include "controls/TWQButton.h"
#include "core/TSistema.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmPreviewFastReport::TfrmPreviewFastReport(TdmFastReport& runner, QWidget* owner) : TfMdiChild(owner, QString()), m_runner(runner)
{
    setObjectName(QStringLiteral("frmPreviewFastReport"));
    setWindowTitle(QStringLiteral("Preview"));
    resize(988, 620);
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    const auto botao = [&](const char* nome, const QString& texto, const QString& glifo) {
        auto* b = new TWQButton(texto, glifo, this);
        b->setObjectName(QLatin1String(nome));
        topo->addWidget(b);
        return b;
    };
    TWQButton* imprimir = botao("WQButton1", QStringLiteral("Imprimir"), QStringLiteral("IMPRIMIR"));
    topo->addWidget(new QLabel(QStringLiteral("Qtde Paginas por Impressão"), this));
    m_ceNumPag = new QSpinBox(this);
    m_ceNumPag->setObjectName(QStringLiteral("ceNumPag"));
    // The wide range allows any typed value. The editingFinished handler and the std::max in
    // WQButton1Click keep the batch that is used at 1 or more.
    m_ceNumPag->setRange(-999999, 999999);
    m_ceNumPag->setValue(1);
    topo->addWidget(m_ceNumPag);
    TWQButton* zoomMais = botao("WQButton2", QString(), QStringLiteral("ZOOM IN"));
    TWQButton* zoomMenos = botao("WQButton3", QString(), QStringLiteral("ZOOM OUT"));
    TWQButton* primeira = botao("WQButton4", QString(), QStringLiteral("FIRST"));
    TWQButton* anterior = botao("WQButton5", QString(), QStringLiteral("PRIOR"));
    TWQButton* proxima = botao("WQButton6", QString(), QStringLiteral("NEXT"));
    TWQButton* ultima = botao("WQButton7", QString(), QStringLiteral("LAST"));
    TWQButton* procurar = botao("WQButton8", QString(), QStringLiteral("PROCURAR"));
    topo->addStretch();
    TWQButton* fechar = botao("WQButton9", QStringLiteral("Fechar"), QStringLiteral("FECHAR"));
    layout->addLayout(topo);
    m_preview = new VisualizadorRelatorio(this);
    layout->addWidget(m_preview, 1);
    m_status = new QStatusBar(this);
    layout->addWidget(m_status);

    connect(imprimir, &QPushButton::clicked, this, &TfrmPreviewFastReport::WQButton1Click);
    // Each click changes the zoom by a quarter step, up or down.
    connect(zoomMais, &QPushButton::clicked, this, [this] { m_preview->setZoom(m_preview->zoom() + 0.25); });
    connect(zoomMenos, &QPushButton::clicked, this, [this] { m_preview->setZoom(m_preview->zoom() - 0.25); });
    connect(primeira, &QPushButton::clicked, m_preview, &VisualizadorRelatorio::primeira);
    connect(anterior, &QPushButton::clicked, m_preview, &VisualizadorRelatorio::anterior);
    connect(proxima, &QPushButton::clicked, m_preview, &VisualizadorRelatorio::proxima);
    connect(ultima, &QPushButton::clicked, m_preview, &VisualizadorRelatorio::ultima);
    // A modal prompt for the text. Cancel does nothing, and a text not found is reported to the
    // user.
    connect(procurar, &QPushButton::clicked, this, [this] {
        QInputDialog dialogo(this);
        dialogo.setWindowTitle(QStringLiteral("Localizar"));
        dialogo.setLabelText(QStringLiteral("Texto:"));
        dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
        if (dialogo.exec() != QDialog::Accepted) return;
        const QString t = dialogo.textValue();
        if (!m_preview->localizar(t))
            Informacao(QStringLiteral("Texto não encontrado: %1").arg(t));
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // A batch of zero or fewer records makes no sense: it becomes 1 when the edit is left.
    connect(m_ceNumPag, &QSpinBox::editingFinished, this, [this] {
        if (m_ceNumPag->value() <= 0)
            m_ceNumPag->setValue(1);
    });
    // The viewer counts pages from 0, so page 0 of 5 shows "1 / 5".
    connect(m_preview, &VisualizadorRelatorio::paginaMudou, this,
            [this](int p) { m_status->showMessage(QStringLiteral("%1 / %2").arg(p + 1).arg(m_preview->paginas())); });
    // Clicks on report objects are passed on by object name to the runner.
    connect(m_preview, &VisualizadorRelatorio::objetoClicado, this, [this](const QString& nome) { m_runner.ObjetoClicado(nome); });
}

void TfrmPreviewFastReport::FormShow()
{
    TfMdiChild::FormShow();
    // A missing or non-positive parameter falls back to a batch of 1.
    const int n = Sistema()->LerParametroInteiro(QStringLiteral("CONFIG_IMPRESSAO"), QStringLiteral("QTDE_MAX_ETIQ_MODO_DIRETO"));
    m_ceNumPag->setValue(n > 0 ? n : 1);
    try {
        // The report is prepared before the viewer is given the runner's prepared pages. On an
        // error the message is shown and the viewer gets no report.
        m_runner.PrepararEGuardar();
        m_preview->setRelatorio(&m_runner.preparado());
    } catch (const ErroRelatorio& e) {
        Erro(e.message());
    }
}

void TfrmPreviewFastReport::WQButton1Click()
{
    try {
        // std::max makes a batch of 1 when the spin box still holds 0 or less, for example when
        // the edit was never left.
        m_runner.ImprimirEmLotes(std::max(1, m_ceNumPag->value()));
    } catch (const ErroRelatorio& e) {
        Erro(e.message());
    }
    // The window closes with accept both after printing and after an error message.
    accept();
}
