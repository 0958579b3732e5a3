/*
 * Tests TfMdiChild hosted in a shown main window whose central widget is an MDI area. SetUp writes
 * an ini, resets the system instance, and installs the main form and a fixed branch provider.
 * Message boxes are recorded rather than shown, so alerts can be checked. The cases cover Enter
 * navigation, the support menu entries, registered windows opened from the menu, and minimised
 * children turned into stacked tiles and restored. They also cover branch field checks, modal
 * flags, self-closing hosted children, and the clearing of edits when a child is shown.
 */
#include "core/AcessoUsuarios.h"
#include "core/RecordingMessageBoxes.h"
#include "core/TSistema.h"
#include "controls/TWQDBFilialEdit.h"
#include "controls/TWQFilialEdit.h"
#include "framework/TfMdiChild.h"
#include "framework/TfrmFormJanelaMinimizada.h"
#include "platform/PlatformInfo.h"

#include <QAction>
#include <QDateEdit>
#include <QSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Branches of the user as the access database would answer them.
class FiliaisFixas : public AcessoUsuarios
{
public:
    // The same branch list is returned for every user; each test sets it as needed.
    QStringList filiais;
    QStringList filiaisDoUsuario(const QString&) override { return filiais; }
    QString codigoDoGrupo(const QString&) override { return {}; }
};

class TfMdiChildTest : public ::testing::Test
{
protected:
    // The exe dir and ini must be set before the system instance is destroyed, so that the next
    // Sistema() call reads this configuration. The main window is shown so that focus and geometry
    // behave as on screen.
    void SetUp() override
    {
        platform::PlatformInfo::setExecutableDirForTests(m_dir.path());
        QFile ini(m_dir.filePath(QStringLiteral("Parametros.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Banco]\r\nBanco=DevartFireBird\r\n");
        ini.close();
        TSistema::DestruirInstancia();
        principal.setCentralWidget(area = new QMdiArea(&principal));
        principal.resize(900, 600);
        principal.show();
        Sistema()->setFormPrincipal(&principal);
        Sistema()->DefinirAcessoUsuarios(&acesso);
    }
    // The instance is destroyed before the exe dir is cleared, so that it cannot outlive the
    // temporary folder.
    void TearDown() override
    {
        TSistema::DestruirInstancia();
        platform::PlatformInfo::setExecutableDirForTests(QString());
    }

    // A child with three edits, the middle one keeping the focus on Enter, and a memo.
    TfMdiChild* novaJanela(const QString& titulo = QStringLiteral("Janela"))
    {
        auto* j = new TfMdiChild(nullptr, QStringLiteral("Menu > Janela"));
        // Closing frees the child; tests that free it through its frame or delete it themselves
        // turn this off.
        j->setAttribute(Qt::WA_DeleteOnClose);
        j->setWindowTitle(titulo);
        auto* l = new QVBoxLayout(j);
        for (const char* nome : {"ed1", "ed2", "ed3"}) {
            auto* e = new QLineEdit(j);
            e->setObjectName(QString::fromLatin1(nome));
            l->addWidget(e);
        }
        auto* memo = new QPlainTextEdit(j);
        memo->setObjectName(QStringLiteral("mmObs"));
        l->addWidget(memo);
        return j;
    }

    QTemporaryDir m_dir;
    // Installed as the current message box handler, so alerts are captured and can be read through
    // last().
    RecordingMessageBoxes caixas{RecordingMessageBoxes::Install::AsCurrent};
    FiliaisFixas acesso;
    QMainWindow principal;
    QMdiArea* area = nullptr;
};

TEST_F(TfMdiChildTest, EnterMovesToTheNextFieldUnlessTheFieldKeepsIt)
{
    TfMdiChild* j = novaJanela();
    j->MostrarComoFilha();
    auto* ed1 = j->findChild<QLineEdit*>(QStringLiteral("ed1"));
    auto* ed2 = j->findChild<QLineEdit*>(QStringLiteral("ed2"));
    auto* memo = j->findChild<QPlainTextEdit*>(QStringLiteral("mmObs"));
    // Key events move focus only in the active window, so the child's top-level window is
    // activated first.
    QApplication::setActiveWindow(j->window());
    ed1->setFocus();
    QTest::keyClick(ed1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ed2);

    // A field tagged kTagMantemFoco keeps the focus on Enter, and in the memo Enter inserts a new
    // line instead of moving on.
    ed2->setProperty("tag", TfMdiChild::kTagMantemFoco);
    QTest::keyClick(ed2, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ed2);

    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\n"));
    EXPECT_EQ(Sistema()->JanelaAtiva(), j);
}

// Log1 and the report manager are visible to everyone, while the parameter and ticket entries
// appear only after AtualizarMenu runs with the support user logged in.
TEST_F(TfMdiChildTest, TheMenuShowsTheSupportEntriesToTheSupportUserOnly)
{
    TfMdiChild* j = novaJanela();
    const auto visivel = [j](const char* nome) {
        return j->pmMenu()->findChild<QAction*>(QString::fromLatin1(nome))->isVisible();
    };
    j->AtualizarMenu();
    EXPECT_TRUE(visivel("Log1"));
    EXPECT_TRUE(visivel("GerenciadordeRelatrios1"));
    EXPECT_FALSE(visivel("mmParametro"));
    EXPECT_FALSE(visivel("mmCriarRedmine"));
    EXPECT_FALSE(visivel("mmTicket"));
    Sistema()->setUsuarioLogado(QStringLiteral("ZELVAR"));
    j->AtualizarMenu();
    EXPECT_TRUE(visivel("mmParametro"));
    EXPECT_TRUE(visivel("mmTicket"));

    j->setObjectName(QStringLiteral("frmTeste"));
    // The report manager entry records the window's object name as the report form.
    j->GerenciadordeRelatrios1Click();
    EXPECT_EQ(j->FormularioReport(), QStringLiteral("frmTeste"));
    delete j;
}

TEST_F(TfMdiChildTest, MenuEntriesOpenTheirRegisteredWindowModallyAndFreeIt)
{
    QPointer<QDialog> aberta;
    // The factory's dialog accepts itself on the first event loop turn, since Log1Click blocks
    // while the dialog runs modally.
    TfMdiChild::RegistrarJanela(QStringLiteral("TfrmLogAtuAplic"), [&](TfMdiChild* dono) {
        auto* d = new QDialog(dono);
        aberta = d;
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    TfMdiChild* j = novaJanela();
    j->Log1Click();
    // QPointer turns null once the dialog is freed on closing.
    EXPECT_TRUE(aberta.isNull()) << "the window is freed when it closes";
    // Registering nullptr removes the factory, so later tests do not open this dialog.
    TfMdiChild::RegistrarJanela(QStringLiteral("TfrmLogAtuAplic"), nullptr);
    delete j;
}

// Three minimised children become three tiles at x 1, stacked from the last child upward: the
// third tile sits at y 1, the second at h+1 and the first at 2h+1. Each frame is hidden.
TEST_F(TfMdiChildTest, MinimisedChildrenBecomeStackedTilesAndComeBack)
{
    QList<TfMdiChild*> janelas;
    for (int i = 0; i < 3; ++i) {
        janelas << novaJanela(QStringLiteral("Janela %1").arg(i));
        janelas.last()->MostrarComoFilha();
        janelas.last()->subJanela()->setGeometry(100 + i * 10, 100, 300, 200);
    }
    for (TfMdiChild* j : janelas)
        j->Minimizar();

    QList<QMdiSubWindow*> tiles;
    for (QMdiSubWindow* s : area->subWindowList(QMdiArea::CreationOrder))
        if (s->widget()->property("tag").toInt() == TfMdiChild::kTagMinimizada)
            tiles << s;
    ASSERT_EQ(tiles.size(), 3);
    const int h = tiles[0]->height();
    // Stacked from the last one in the list to the first.
    EXPECT_EQ(tiles[2]->pos(), QPoint(1, 1));
    EXPECT_EQ(tiles[1]->pos(), QPoint(1, h + 1));
    EXPECT_EQ(tiles[0]->pos(), QPoint(1, 2 * h + 1));
    for (TfMdiChild* j : janelas)
        EXPECT_FALSE(j->subJanela()->isVisible());

    auto* tile = qobject_cast<TfrmFormJanelaMinimizada*>(tiles[1]->widget());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->legenda(), QStringLiteral("Janela 1"));
    // Clicking a tile shows its child again with the geometry it had before minimising,
    // (110,100,300,200) for the second child.
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_TRUE(janelas[1]->subJanela()->isVisible());
    EXPECT_EQ(janelas[1]->subJanela()->geometry(), QRect(110, 100, 300, 200));
    // The tile is released on a later turn of the event loop, so the count is taken after a short
    // wait.
    QTest::qWait(10); // the tile's window is freed on the next turn of the loop
    int restantes = 0;
    for (QMdiSubWindow* s : area->subWindowList())
        restantes += s->widget()->property("tag").toInt() == TfMdiChild::kTagMinimizada;
    EXPECT_EQ(restantes, 2);
}

TEST_F(TfMdiChildTest, TileLegendsKeepFortyCharacters)
{
    const QString quarenta(40, QLatin1Char('x'));
    EXPECT_EQ(TfrmFormJanelaMinimizada::legendaPara(quarenta), quarenta);
    // A 41-character title keeps its first 40 characters followed by "...".
    EXPECT_EQ(TfrmFormJanelaMinimizada::legendaPara(quarenta + QLatin1Char('y')), quarenta + QStringLiteral("..."));
}

// With no authorised branches the check passes regardless. Once branches exist, "0" and blanks
// fail and raise the alert. With ed1 still holding "0", a padded " 5 " in the other branch field
// makes the check pass, and plain line edits are ignored.
TEST_F(TfMdiChildTest, ABranchFieldMustHoldABranchWhenTheUserHasBranches)
{
    TfMdiChild* j = novaJanela();
    auto* ed1 = new TWQFilialEdit(j);
    auto* ed3 = new TWQDBFilialEdit(j);
    auto* comum = j->findChild<QLineEdit*>(QStringLiteral("ed1"));

    EXPECT_TRUE(j->FilialPreenchida()) << "a user without branches needs none";
    acesso.filiais = {QStringLiteral("1"), QStringLiteral("5")};
    j->AplicarFiliaisAutorizadas();
    EXPECT_EQ(ed1->Filial_Autorizada(), acesso.filiais);
    EXPECT_EQ(ed3->Filial_Autorizada(), acesso.filiais);
    ed1->setText(QStringLiteral("0"));
    ed3->setText(QStringLiteral("  "));
    comum->setText(QStringLiteral("5")); // a plain edit is no branch field
    EXPECT_FALSE(j->FilialPreenchida());
    EXPECT_EQ(caixas.last().title, QStringLiteral("Alerta"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Obrigatório preenchimento do(s) campo(s) Filial."));
    ed3->setText(QStringLiteral(" 5 "));
    EXPECT_TRUE(j->FilialPreenchida());
    delete j;
}

TEST_F(TfMdiChildTest, AModalWindowHasNoMinimiseButton)
{
    TfMdiChild* j = novaJanela();
    bool semMinimizar = false, modal = false;
    // ShowModal blocks, so the flags are read and the dialog rejected from inside the event loop
    // it starts.
    QTimer::singleShot(0, j, [&] {
        semMinimizar = !j->windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
        modal = j->Modal();
        j->reject();
    });
    j->setAttribute(Qt::WA_DeleteOnClose, false);
    j->ShowModal();
    EXPECT_TRUE(semMinimizar);
    EXPECT_TRUE(modal);
    delete j;
}

// Counts the MDI frames whose widget carries the minimised-tile tag.
int tiles(QMdiArea* area)
{
    int n = 0;
    for (QMdiSubWindow* s : area->subWindowList())
        n += s->widget()->property("tag").toInt() == TfMdiChild::kTagMinimizada;
    return n;
}

// Each minimise path must end in exactly one tile, even when the state is set twice. Calling
// Minimizar again adds none, and clicking the tile restores the same child for the next path.
TEST_F(TfMdiChildTest, OneMinimiseMakesOneTileWhicheverWayItComes)
{
    TfMdiChild* j = novaJanela();
    j->MostrarComoFilha();
    QMdiSubWindow* sub = j->subJanela();
    // The title bar's minimise button and the window system both end in the frame's own
    // minimise; code may also set the state directly, or twice.
    const std::function<void()> caminhos[] = {
        [sub] { sub->showMinimized(); },
        [sub] { sub->setWindowState(sub->windowState() | Qt::WindowMinimized); },
        [sub] {
            sub->showMinimized();
            sub->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
            sub->showMinimized();
        },
    };
    for (const auto& minimizar : caminhos) {
        minimizar();
        QTest::qWait(20);
        ASSERT_EQ(tiles(area), 1);
        EXPECT_FALSE(sub->isVisible());
        // Minimising what is already a tile adds none either.
        j->Minimizar();
        EXPECT_EQ(tiles(area), 1);

        TfrmFormJanelaMinimizada* tile = nullptr;
        for (QMdiSubWindow* s : area->subWindowList())
            if (auto* t = qobject_cast<TfrmFormJanelaMinimizada*>(s->widget()))
                tile = t;
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton);
        QTest::qWait(20);
        EXPECT_TRUE(sub->isVisible());
        EXPECT_EQ(tiles(area), 0);
    }
    // Deleting the frame also frees the child it hosts.
    delete sub;
}

// Closing, accepting or rejecting a hosted child removes its frame from the area and frees the
// child, even with DeleteOnClose off.
TEST_F(TfMdiChildTest, AHostedChildThatClosesItselfTakesItsFrameAndIsFreed)
{
    const std::function<void(TfMdiChild*)> fechamentos[] = {
        [](TfMdiChild* j) { j->close(); },
        [](TfMdiChild* j) { j->accept(); },
        [](TfMdiChild* j) { j->reject(); },
    };
    for (const auto& fechar : fechamentos) {
        TfMdiChild* j = novaJanela();
        j->setAttribute(Qt::WA_DeleteOnClose, false); // freed through its frame, not by itself
        j->MostrarComoFilha();
        QPointer<TfMdiChild> janela(j);
        QPointer<QMdiSubWindow> moldura(j->subJanela());
        ASSERT_EQ(area->subWindowList().size(), 1);
        fechar(j);
        QTest::qWait(20);
        EXPECT_TRUE(moldura.isNull()) << "the empty frame stayed on screen";
        EXPECT_TRUE(janela.isNull()) << "the child was not freed";
        EXPECT_TRUE(area->subWindowList().isEmpty());
    }
}

// MostrarComoFilha clears line and plain text edits, but spin and date boxes keep both their
// values and their displayed text.
TEST_F(TfMdiChildTest, ShowingAHostedChildClearsItsEditsButNotSpinOrDateBoxes)
{
    TfMdiChild* j = novaJanela();
    auto* numero = new QSpinBox(j);
    numero->setValue(7);
    auto* data = new QDateEdit(QDate(2026, 12, 13), j);
    j->layout()->addWidget(numero);
    j->layout()->addWidget(data);
    auto* ed1 = j->findChild<QLineEdit*>(QStringLiteral("ed1"));
    ed1->setText(QStringLiteral("texto"));
    j->findChild<QPlainTextEdit*>(QStringLiteral("mmObs"))->setPlainText(QStringLiteral("obs"));
    j->MostrarComoFilha();

    EXPECT_TRUE(ed1->text().isEmpty());
    EXPECT_TRUE(j->findChild<QPlainTextEdit*>(QStringLiteral("mmObs"))->toPlainText().isEmpty());
    EXPECT_EQ(numero->value(), 7);
    EXPECT_EQ(numero->text(), QStringLiteral("7"));
    EXPECT_EQ(data->date(), QDate(2026, 12, 13));
    EXPECT_FALSE(data->text().isEmpty());
    delete j->subJanela();
}

} // namespace
