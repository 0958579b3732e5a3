#include "TfrmPrinc.h"

#include "GavinetApplication.h"
#include "TfrmLancEstProdCxUnit.h"
#include "TfrmLancEstProdCxUnitEnt.h"
#include "core/IniFile.h"
#include "core/TSistema.h"
#include "db/Connection.h"
#include "platform/PlatformInfo.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <cstdio>

const QString TfrmPrinc::kCaminhoSaida = QStringLiteral("Lançamento de Saída do Estoque na Pronta Entrega pela Caixa Unitária");
const QString TfrmPrinc::kCaminhoEntrada =
    QStringLiteral("Lançamento de Entrada do Estoque na Pronta Entrega pela Caixa Unitária");

const QString TfrmPrinc::kTextoAtalhos =
    QStringLiteral("F1 - Saída do estoque pela caixa unitária        F2 - Entrada no estoque pela caixa unitária");

namespace {

// The client area: the company artwork, centred and scaled to fit. It is drawn as shapes at
// each paint: a picture of the artwork would cost the start its allocation and first fill
// (1.6 MB, most of the main window's construction), and the window all day its memory.
class AreaComArte : public QMdiArea
{
public:
    explicit AreaComArte(QWidget* parent) : QMdiArea(parent) { setBackground(kFundo); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMdiArea::paintEvent(event);
        QPainter p(viewport());
        const QSizeF arte(kLargura, kAltura);
        const QSizeF alvo = arte.scaled(QSizeF(viewport()->size()), Qt::KeepAspectRatio);
        p.translate((viewport()->width() - alvo.width()) / 2, (viewport()->height() - alvo.height()) / 2);
        p.scale(alvo.width() / kLargura, alvo.height() / kAltura);
        desenharArte(p);
    }

private:
    static constexpr int kLargura = 830, kAltura = 487;
    static inline const QColor kFundo{236, 240, 245};

    // Shapes only: text would load the font database at start, which costs more than the
    // rest of the window together; the window title names the program.
    static void desenharArte(QPainter& p)
    {
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, kLargura, kAltura);
        g.setColorAt(0, QColor(65, 130, 251));
        g.setColorAt(1, QColor(8, 60, 160));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRect(215, 110, 400, 260), 30, 30);
        // A unit box with its lid, the thing this program counts.
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawRect(QRect(315, 200, 200, 120));
        p.setBrush(QColor(255, 255, 255));
        p.drawPolygon(QPolygon({QPoint(300, 200), QPoint(530, 200), QPoint(500, 160), QPoint(330, 160)}));
        p.setBrush(QColor(8, 60, 160));
        for (int i = 0; i < 9; ++i)
            p.drawRect(QRect(340 + i * 17, 240, i % 3 == 0 ? 6 : 3, 55)); // a barcode
    }
};

} // namespace

TfrmPrinc::TfrmPrinc(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPrinc"));
    setWindowTitle(QStringLiteral("Zelvar KRQ - Gavinet"));
    resize(830, 487);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    m_area = new AreaComArte(this);
    m_area->setObjectName(QStringLiteral("areaPrincipal"));
    setCentralWidget(m_area);

    // The menu is never shown, so it needs no menu bar (whose icons would only slow the
    // start); its items are the window's keyboard shortcuts.
    QMenu* sistema = new QMenu(QStringLiteral("Sistema"), this);
    sistema->setObjectName(QStringLiteral("mmSistema"));
    sistema->menuAction()->setVisible(false);
    m_saida = sistema->addAction(QStringLiteral("Saída"));
    m_saida->setObjectName(QStringLiteral("mmSaida"));
    m_saida->setShortcut(Qt::Key_F1);
    m_entrada = sistema->addAction(QStringLiteral("Entrada"));
    m_entrada->setObjectName(QStringLiteral("mmEntrada"));
    m_entrada->setShortcut(Qt::Key_F2);
    addAction(m_saida);
    addAction(m_entrada);
    connect(m_saida, &QAction::triggered, this, &TfrmPrinc::AbrirSaida);
    connect(m_entrada, &QAction::triggered, this, &TfrmPrinc::AbrirEntrada);

    try {
        FormCreate();
    } catch (...) {
        // Start-up goes on; the first use of the database will fail with the same message.
        GavinetApplication::MostrarExcecao();
    }
}

TfrmPrinc::~TfrmPrinc() = default;

void TfrmPrinc::FormCreate()
{
    TSistema* s = Sistema();
    s->CriarConexoes();
    s->ConfigurarConexoes();
    s->CriarDataModules();
    s->setFormPrincipal(this);
}

TfrmLancEstProdCxUnit* TfrmPrinc::frmSaida() const
{
    return m_frmSaida;
}

TfrmLancEstProdCxUnitEnt* TfrmPrinc::frmEntrada() const
{
    return m_frmEntrada;
}

void TfrmPrinc::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_mostrada)
        return;
    m_mostrada = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    // Lets the start-up benchmark time a real start without anyone closing the window:
    // "mostrada" once the window has been painted, fonts and all.
    if (qEnvironmentVariableIsSet("GAVINET_SAIR_APOS_MOSTRAR")) {
        QTimer::singleShot(0, this, [this] {
            while (!windowHandle() || !windowHandle()->isExposed())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            repaint();
            std::fputs("mostrada\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return;
    }
    // Once the window is on the screen, say what the keys open and open the default window, if any.
    QTimer::singleShot(0, this, [this] {
        mostrarAtalhos();
        JanelaPadrao();
    });
}

void TfrmPrinc::mostrarAtalhos()
{
    if (m_lbAtalhos)
        return;
    // Made after the first paint: text loads the fonts, which would hold up the start.
    m_lbAtalhos = new QLabel(kTextoAtalhos, this);
    m_lbAtalhos->setObjectName(QStringLiteral("lbAtalhos"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(m_lbAtalhos, 1);
}

void TfrmPrinc::JanelaPadrao()
{
    const IniFile ini(platform::PlatformInfo::settingsDir() + QStringLiteral("/Gavinet.Ini"));
    m_telaPadrao = ini.readString(QStringLiteral("TELA_MOVTO_PADRAO"), QStringLiteral("TELA_PADRAO"), QStringLiteral("PRINCIPAL"));
    if (m_telaPadrao == QLatin1String("SAIDA"))
        AbrirSaida();
    else if (m_telaPadrao == QLatin1String("ENTRADA"))
        AbrirEntrada();
}

template <typename Janela> void TfrmPrinc::abrir(QPointer<Janela>& janela, const QString& caminho, const QString& modo)
{
    try {
        // Closed before its settings came, and they were refused then: it cannot post, and
        // the next opening makes a new one that reads them again.
        if (janela && janela->CriacaoFalhou())
            delete janela.data();
        if (!janela) {
            auto* nova = new Janela(this, caminho);
            if (nova->CriacaoFalhou()) {
                // Discarded, so that the next opening loads the parameters again.
                delete nova;
                return;
            }
            janela = nova;
        }
        janela->ShowModal();
        // Over a server the parameters are read once the window is open; a failure closes it.
        if (janela && janela->CriacaoFalhou()) {
            delete janela.data();
            return;
        }
    } catch (...) {
        GavinetApplication::MostrarExcecao();
        return;
    }
    if (m_telaPadrao == modo)
        close();
}

void TfrmPrinc::AbrirSaida()
{
    abrir(m_frmSaida, kCaminhoSaida, QStringLiteral("SAIDA"));
}

void TfrmPrinc::AbrirEntrada()
{
    abrir(m_frmEntrada, kCaminhoEntrada, QStringLiteral("ENTRADA"));
}
