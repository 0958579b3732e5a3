/*
 * Tests TWQPanelForm, which moves a panel drawn on one window into its own dialog, Form(). The
 * dialog takes the panel's size, or FormWidth and FormHeight when the panel has no width. Exibir
 * shows the dialog and returns once it closes. Each showing reapplies the TFormConfig settings
 * (caption, border, position, opacity, transparent colour) and fires OnShow, OnCloseQuery, OnClose
 * and OnHide. OnCreate fires only once. The fixture's exibir helper queues the user's actions so
 * they run while Exibir waits, then closes the dialog. Further tests cover key preview,
 * TFormConfig on its own, and the component going when its panel is deleted.
 */
#include "controls/TFormConfig.h"
#include "controls/TWQDesignPanel.h"
#include "controls/TWQPanelForm.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window with a panel drawn on it, as the e-mail sender has its "Envio de Email" box.
class PanelFormTest : public ::testing::Test
{
protected:
    // The owner is shown at 800x600 so the owner-centred position has a frame to measure against.
    // The 368x374 panel carries an edit and a button that closes the dialog, a close that goes
    // through OnCloseQuery like any other.
    void SetUp() override
    {
        dono.resize(800, 600);
        dono.show();
        pf = new TWQPanelForm(&dono);
        painel = new TWQDesignPanel(&dono);
        painel->resize(368, 374);
        edNome = new QLineEdit(painel);
        edNome->setObjectName(QStringLiteral("edNome"));
        btFechar = new QPushButton(QStringLiteral("Fechar"), painel);
        btFechar->move(10, 40);
        QObject::connect(btFechar, &QPushButton::clicked, [this] { pf->Form()->close(); });
    }

    // Runs what the user does once the dialog is up, then Exibir.
    int exibir(std::function<void()> acao)
    {
        // A zero-delay timer runs only once Exibir's event loop is running, so the dialog is
        // already up. Using the dialog as the timer's context drops the call if the dialog is
        // gone. Closing afterwards lets Exibir return even when the action left the dialog open.
        QTimer::singleShot(0, pf->Form(), [this, acao] {
            EXPECT_TRUE(pf->Form()->isVisible());
            acao();
            if (pf->Form() && pf->Form()->isVisible())
                pf->Form()->close();
        });
        return pf->Exibir();
    }

    QWidget dono;
    TWQPanelForm* pf = nullptr;
    TWQDesignPanel* painel = nullptr;
    QLineEdit* edNome = nullptr;
    QPushButton* btFechar = nullptr;
};

// The panel is renamed "<component>_Panel", and renaming the component renames it again. It is
// reparented into Form() and hidden from its first window. The dialog takes the panel's 368x374.
TEST_F(PanelFormTest, ThePanelMovesIntoAWindowOfItsSizeAndTakesTheComponentsName)
{
    pf->setObjectName(QStringLiteral("pfEnviarEmail"));
    pf->setPanel(painel);
    EXPECT_EQ(painel->objectName(), QStringLiteral("pfEnviarEmail_Panel"));
    EXPECT_EQ(painel->parentWidget(), pf->Form());
    EXPECT_FALSE(painel->isVisibleTo(&dono)) << "the panel no longer shows on the window it was drawn on";
    EXPECT_EQ(pf->Form()->size(), QSize(368, 374));
    pf->setObjectName(QStringLiteral("pfNovo"));
    EXPECT_EQ(painel->objectName(), QStringLiteral("pfNovo_Panel"));
    // The two bounds together require a six-digit Identificador.
    EXPECT_GE(painel->Identificador(), 100000);
    EXPECT_LE(painel->Identificador(), 999999);

    QSize cliente;
    // The size is read while the dialog shows, since showing is when settings are applied.
    exibir([&] { cliente = pf->Form()->size(); });
    EXPECT_EQ(cliente, QSize(368, 374));
    EXPECT_EQ(painel->geometry(), QRect(QPoint(0, 0), QSize(368, 374))) << "the panel fills the window";
}

TEST_F(PanelFormTest, APanelWithoutWidthTakesTheFormsSize)
{
    // A panel of zero size makes the dialog take FormWidth and FormHeight, 300x200.
    painel->resize(0, 0);
    pf->setFormWidth(300);
    pf->setFormHeight(200);
    pf->setPanel(painel);
    EXPECT_EQ(pf->Form()->size(), QSize(300, 200));
}

TEST_F(PanelFormTest, ShowingAppliesTheSettingsAndTheEventsEveryTime)
{
    pf->setPanel(painel);
    TFormConfig* cfg = pf->FormConfig();
    // These are the defaults. Each is changed below and must show up on the next Exibir.
    EXPECT_EQ(cfg->Caption, QStringLiteral("WQPanelForm"));
    EXPECT_EQ(cfg->Position, TFormConfig::poDefaultPosOnly);
    EXPECT_EQ(cfg->BorderStyle, TFormConfig::bsSizeable);
    EXPECT_EQ(cfg->AlphaBlendValue, 255);
    cfg->Caption = QStringLiteral("Envio de Email");
    cfg->BorderIcons = TFormConfig::biSystemMenu;
    cfg->BorderStyle = TFormConfig::bsSingle;
    cfg->Position = TFormConfig::poOwnerFormCenter;
    cfg->AlphaBlend = true;
    cfg->AlphaBlendValue = 204;

    QStringList eventos;
    pf->OnCreate = [&](QObject*) { eventos << "create"; };
    pf->OnShow = [&](QObject*) { eventos << "show"; };
    pf->OnHide = [&](QObject*) { eventos << "hide"; };
    // Closing is refused while the edit is empty, so the first close leaves the dialog open.
    pf->OnCloseQuery = [&](QObject*, bool& pode) {
        eventos << "closequery";
        pode = !edNome->text().isEmpty();
    };
    pf->OnClose = [&](QObject*, TWQPanelForm::TCloseAction&) { eventos << "close"; };

    QDialog* primeira = pf->Form();
    QString titulo;
    Qt::WindowFlags flags;
    double opacidade = 0;
    QPoint centro;
    exibir([&] {
        titulo = pf->Form()->windowTitle();
        flags = pf->Form()->windowFlags();
        opacidade = pf->Form()->windowOpacity();
        centro = pf->Form()->geometry().center();
        // Refused while the name is empty, then closed by the panel's own button.
        pf->Form()->close();
        // The refused close kept the dialog up. After typing "x", the panel's button closes it.
        EXPECT_TRUE(pf->Form()->isVisible());
        QTest::keyClicks(edNome, QStringLiteral("x"));
        QTest::mouseClick(btFechar, Qt::LeftButton);
        EXPECT_FALSE(pf->Form()->isVisible());
    });
    EXPECT_EQ(titulo, QStringLiteral("Envio de Email"));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(pf->Form()->minimumSize(), pf->Form()->maximumSize()) << "a single border does not resize";
    // The blend value 204 is 204/255 = 0.8 as window opacity.
    EXPECT_NEAR(opacidade, 0.8, 0.01);
    // poOwnerFormCenter puts the dialog's centre on the owner's frame centre, within 2 pixels of
    // rounding.
    EXPECT_LE((centro - dono.frameGeometry().center()).manhattanLength(), 2);
    // closequery appears twice, once refused and once allowed. close comes before hide.
    EXPECT_EQ(eventos, (QStringList{"create", "show", "closequery", "closequery", "close", "hide"}));

    // The same window again, with the events once more (creation happens once).
    eventos.clear();
    cfg->Caption = QStringLiteral("Outra vez");
    exibir([&] { titulo = pf->Form()->windowTitle(); });
    // The second showing reuses the same dialog and takes the new caption. There is no second
    // create.
    EXPECT_EQ(pf->Form(), primeira);
    EXPECT_EQ(titulo, QStringLiteral("Outra vez"));
    EXPECT_EQ(eventos, (QStringList{"show", "closequery", "close", "hide"}));
}

// OnKeyDown sees keys only once setKeyPreview is on. Setting key to 0 swallows it, so "ax" then
// "bx" leaves the edit with "axb" and records B and X.
TEST_F(PanelFormTest, KeyEventsReachTheWindowBeforeItsControlsWithKeyPreview)
{
    pf->setPanel(painel);
    QStringList teclas;
    pf->OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) {
        teclas << QString::number(key);
        if (key == Qt::Key_X)
            key = 0;
    };
    exibir([&] {
        edNome->setFocus();
        QTest::keyClicks(edNome, QStringLiteral("ax"));
        EXPECT_TRUE(teclas.isEmpty()) << "the edit takes its keys";
        pf->setKeyPreview(true);
        QTest::keyClicks(edNome, QStringLiteral("bx"));
    });
    EXPECT_EQ(teclas, (QStringList{QString::number(Qt::Key_B), QString::number(Qt::Key_X)}));
    EXPECT_EQ(edNome->text(), QStringLiteral("axb")) << "x was swallowed by the window";
}

// Keys are told apart by what they are, not by where their events happen to live: a key
// no control takes reaches the window even right after another key went to the edit.
TEST_F(PanelFormTest, AKeyNoControlTakesReachesTheWindowAfterOneTheEditTook)
{
    // No preview is set here. The A the edit takes is not reported, while each B sent to the
    // panel, which no control takes, reaches OnKeyDown. C goes to a separate window and is not
    // reported.
    pf->setPanel(painel);
    QStringList teclas;
    pf->OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) { teclas << QString::number(key); };
    QWidget outra;
    outra.show();
    exibir([&] {
        edNome->setFocus();
        QTest::keyClick(edNome, Qt::Key_A);
        QTest::keyClick(painel, Qt::Key_B);
        QTest::keyClick(painel, Qt::Key_B);
        // Keys of another window are none of its business.
        QTest::keyClick(&outra, Qt::Key_C);
    });
    EXPECT_EQ(teclas, (QStringList{QString::number(Qt::Key_B), QString::number(Qt::Key_B)}));
    EXPECT_EQ(edNome->text(), QStringLiteral("a"));
}

// Each border style needs every flag in com and none in sem, and resizability shows as minimum
// size differing from maximum. fsStayOnTop must add WindowStaysOnTopHint in every case, and
// poScreenCenter must centre on the primary screen's available area within 2 pixels.
TEST(TFormConfigTest, BorderStylesAndPositionsBecomeWindowSettings)
{
    const struct
    {
        TFormConfig::TFormBorderStyle estilo;
        Qt::WindowFlags com;
        Qt::WindowFlags sem;
        bool redimensiona;
    } casos[] = {
        {TFormConfig::bsSizeable, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint, Qt::FramelessWindowHint,
         true},
        {TFormConfig::bsSingle, Qt::WindowMinimizeButtonHint, Qt::FramelessWindowHint, false},
        {TFormConfig::bsDialog, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint,
         false},
        {TFormConfig::bsNone, Qt::FramelessWindowHint, Qt::WindowCloseButtonHint, true},
        {TFormConfig::bsToolWindow, Qt::Tool, Qt::WindowMinimizeButtonHint, false},
        {TFormConfig::bsSizeToolWin, Qt::Tool, Qt::WindowMaximizeButtonHint, true},
    };
    for (const auto& c : casos) {
        QDialog janela;
        janela.resize(300, 200);
        TFormConfig cfg;
        cfg.BorderStyle = c.estilo;
        cfg.FormStyle = TFormConfig::fsStayOnTop;
        cfg.Position = TFormConfig::poScreenCenter;
        cfg.Aplicar(&janela, nullptr);
        const Qt::WindowFlags f = janela.windowFlags();
        // Masking with com and comparing to com requires all of its flags, not just one.
        EXPECT_EQ(f & c.com, c.com) << c.estilo;
        EXPECT_EQ(f & c.sem, Qt::WindowFlags()) << c.estilo;
        EXPECT_TRUE(f.testFlag(Qt::WindowStaysOnTopHint)) << c.estilo;
        EXPECT_EQ(janela.minimumSize() != janela.maximumSize(), c.redimensiona) << c.estilo;
        const QRect tela = QApplication::primaryScreen()->availableGeometry();
        EXPECT_LE((janela.geometry().center() - tela.center()).manhattanLength(), 2) << c.estilo;
    }
}

TEST_F(PanelFormTest, TheTransparentColourLetsTheScreenThrough)
{
    // Without autoFillBackground the panel would not paint its Window colour, so nothing would
    // match the transparent colour.
    painel->setAutoFillBackground(true);
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, QColor(255, 0, 255));
    painel->setPalette(p);
    pf->setPanel(painel);
    pf->FormConfig()->TransparentColor = true;
    pf->FormConfig()->TransparentColorValue = QColor(255, 0, 255);
    QRegion mascara;
    exibir([&] { mascara = pf->Form()->mask(); });
    EXPECT_FALSE(mascara.isEmpty());
    // A point well away from the edit and the button shows bare magenta panel, so it lies outside
    // the mask. The button is kept.
    EXPECT_FALSE(mascara.contains(QPoint(300, 300))) << "bare panel, in the transparent colour";
    EXPECT_TRUE(mascara.contains(btFechar->geometry().center())) << "the button stays";

    // Turned off, the next showing leaves no mask at all.
    pf->FormConfig()->TransparentColor = false;
    exibir([&] { mascara = pf->Form()->mask(); });
    EXPECT_TRUE(mascara.isEmpty());
}

TEST_F(PanelFormTest, WithoutItsPanelTheComponentGoes)
{
    // The QPointers turn null when their objects are destroyed, which is how the deletion is
    // observed.
    QPointer<TWQPanelForm> vivo(pf);
    QPointer<QDialog> form(pf->Form());
    pf->setPanel(painel);
    delete painel;
    QTest::qWait(1);
    // The deletion is deferred, so pending DeferredDelete events are delivered before checking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vivo.isNull());
    EXPECT_TRUE(form.isNull());
}

} // namespace
