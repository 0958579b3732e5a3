/*
 * Tests the branch-code edit. On leaving the field, the typed code is checked against the list
 * given to setFilial_Autorizada. A listed code turns the background green. An unlisted one turns
 * it red with white text, records one "Erro" box and keeps focus. Empty text, or an empty list,
 * keeps the default palette and lets focus move. The fixture puts the edit between two plain edits
 * so Tab and clicks have somewhere to go, and it records message boxes instead of showing them.
 * Later tests cover Value, the dataset-bound edit and a child window that fills the list from the
 * logged user's access rows.
 */
#include "controls/TWQDBFilialEdit.h"
#include "controls/TWQFilialEdit.h"
#include "core/DataModuleRegistry.h"
#include "core/ESistemaError.h"
#include "core/SistemaTestFixture.h"
#include "db/ClientDataSet.h"
#include "framework/TdmIbAcesso.h"
#include "framework/TfMdiChild.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Background colours the edit is expected to take after a listed code (green) or an unlisted one
// (red).
const QColor kVerde(0, 255, 0);
const QColor kVermelho(255, 0, 0);

// A window with a branch edit between two plain edits.
class FilialEditTest : public ::testing::Test
{
protected:
    // The order antes, filial, depois in one layout makes Tab from the branch edit land on depois.
    // The window is shown and made active before setFocus, because focus and synthetic keys only
    // reach a widget in an active, visible window.
    void SetUp() override
    {
        auto* l = new QVBoxLayout(&janela);
        antes = new QLineEdit(&janela);
        filial = new TWQFilialEdit(&janela);
        depois = new QLineEdit(&janela);
        l->addWidget(antes);
        l->addWidget(filial);
        l->addWidget(depois);
        janela.show();
        QApplication::setActiveWindow(&janela);
        filial->setFocus();
    }

    // Both read the edit's own palette, which is where the check leaves its colours.
    QColor fundo() const { return filial->palette().color(QPalette::Base); }
    QColor texto() const { return filial->palette().color(QPalette::Text); }

    QWidget janela;
    QLineEdit* antes = nullptr;
    TWQFilialEdit* filial = nullptr;
    QLineEdit* depois = nullptr;
    // Installed as the current sink for the fixture's whole life, so each error box is counted and
    // its title and text can be read without a modal dialog blocking the test.
    RecordingMessageBoxes caixas{RecordingMessageBoxes::Install::AsCurrent};
};

TEST_F(FilialEditTest, LeavingChecksTheCodeAgainstTheAuthorisedBranches)
{
    // A default palette supplies the colours the edit is expected to keep, or return to, when no
    // colouring applies.
    const QPalette padrao;
    // Each case gives the list, the keys typed, the text the edit then holds, the colours after
    // Tab and whether focus may leave. "a5-" ends as "5", so only digits are taken and the result
    // is a listed code. "15" is red, so the whole code must match and not merely contain a listed
    // one. With an empty list, "987" passes with default colours. A listed code leaves the
    // palette's WindowText as the text colour, not its Text.
    const struct
    {
        QStringList lista;
        QString digitado;
        QString texto;
        QColor fundo;
        QColor letra;
        bool sai;
    } casos[] = {
        {{"1", "2", "5"}, "5", "5", kVerde, padrao.color(QPalette::WindowText), true},
        {{"1", "2", "5"}, "3", "3", kVermelho, Qt::white, false},
        {{"1", "2", "5"}, "15", "15", kVermelho, Qt::white, false},
        {{"1", "2", "5"}, "", "", padrao.color(QPalette::Base), padrao.color(QPalette::Text), true},
        {{"1", "2", "5"}, "a5-", "5", kVerde, padrao.color(QPalette::WindowText), true},
        {{}, "987", "987", padrao.color(QPalette::Base), padrao.color(QPalette::Text), true},
    };
    // Every case reuses the same edit, so the record, the list, the text and the focus are reset
    // before typing.
    for (const auto& c : casos) {
        // Failure label such as "1,2,5 / 3", which tells the cases apart in the output.
        const std::string caso = (c.lista.join(',') + " / " + c.digitado).toStdString();
        caixas.clear();
        filial->setFilial_Autorizada(c.lista);
        filial->clear();
        filial->setFocus();
        QTest::keyClicks(filial, c.digitado);
        EXPECT_EQ(filial->text(), c.texto) << caso;
        // Tab is what triggers the exit check. The colours and focus below are read after it.
        QTest::keyClick(filial, Qt::Key_Tab);
        EXPECT_EQ(fundo(), c.fundo) << caso;
        EXPECT_EQ(texto(), c.letra) << caso;
        if (c.sai) {
            EXPECT_EQ(QApplication::focusWidget(), depois) << caso;
            EXPECT_EQ(caixas.count(), 0) << caso;
        } else {
            EXPECT_EQ(QApplication::focusWidget(), filial) << caso;
            // ASSERT stops the case before last() would be read from an empty record.
            ASSERT_EQ(caixas.count(), 1) << caso;
            EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
            EXPECT_EQ(caixas.last().text, QStringLiteral("Filial inválida."));
        }
    }
}

// Clicking another widget with an unlisted code: the edit takes focus back without a key of its
// own, so the test polls with qWaitFor instead of checking at once.
TEST_F(FilialEditTest, AClickElsewhereWithAnUnknownCodeBringsTheFocusBack)
{
    filial->setFilial_Autorizada({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")});
    QTest::keyClicks(filial, QStringLiteral("3"));
    QTest::mouseClick(antes, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == filial; }));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Filial inválida."));
    EXPECT_EQ(fundo(), kVermelho);

    // Stays red until a valid code goes in.
    QTest::keyClick(filial, Qt::Key_Backspace);
    // Backspace removed "3", so the edit now holds the listed code "2".
    QTest::keyClicks(filial, QStringLiteral("2"));
    QTest::mouseClick(antes, Qt::LeftButton);
    // Gives any deferred refocus time to run, so focus staying on antes is a real result.
    QTest::qWait(10);
    EXPECT_EQ(QApplication::focusWidget(), antes);
    EXPECT_EQ(fundo(), kVerde);
    // Still the one box from before: a valid code shows none.
    EXPECT_EQ(caixas.count(), 1);
}

// Closing the window with an unlisted code must not run the exit check, so no box is recorded.
TEST_F(FilialEditTest, ClosingTheWindowIsNotLeavingTheField)
{
    filial->setFilial_Autorizada({QStringLiteral("1")});
    QTest::keyClicks(filial, QStringLiteral("3"));
    janela.close();
    QTest::qWait(10);
    EXPECT_EQ(caixas.count(), 0);
}

TEST_F(FilialEditTest, ValueReadsAndWritesTheText)
{
    // Empty text reads as 0. Blanks around the digits, as in " 12 ", are ignored.
    EXPECT_EQ(filial->Value(), 0);
    filial->setText(QStringLiteral(" 12 "));
    EXPECT_EQ(filial->Value(), 12);
    filial->setValue(7);
    EXPECT_EQ(filial->text(), QStringLiteral("7"));
    filial->setFilial_Autorizada({QStringLiteral("1")});
    // The text is now "7", which is not in {"1"}. Called directly, DoExit throws ESistemaError
    // rather than returning.
    EXPECT_THROW(filial->DoExit(), ESistemaError);
}

// The bound edit over an in-memory dataset of branches.
TEST_F(FilialEditTest, TheDataAwareEditShowsAndWritesItsField)
{
    // An integer FILIAL_PV and a string NOME. The rows hold codes 1 and 100, and both are in the
    // list set below.
    db::FieldDef codigo;
    codigo.name = QStringLiteral("FILIAL_PV");
    codigo.type = db::FieldType::Integer;
    db::FieldDef nome;
    nome.name = QStringLiteral("NOME");
    nome.type = db::FieldType::String;
    nome.size = 20;
    db::ClientDataSet cds;
    std::vector<std::vector<db::Value>> linhas;
    linhas.push_back({db::Value(1), db::Value("A")});
    linhas.push_back({db::Value(100), db::Value("B")});
    cds.setData({codigo, nome}, std::move(linhas));

    auto* ed = new TWQDBFilialEdit(&janela);
    janela.layout()->addWidget(ed);
    ed->show();
    // Once bound, the edit shows the current row's field: "1", then "100" after next().
    ed->setDataField(QStringLiteral("FILIAL_PV"));
    ed->setDataSet(&cds);
    ed->setFilial_Autorizada({QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("5")});
    EXPECT_EQ(ed->text(), QStringLiteral("1"));
    cds.next();
    EXPECT_EQ(ed->text(), QStringLiteral("100"));

    // An unknown code never reaches the row.
    ed->setFocus();
    // End then Backspace turns "100" into "10". Typing alone puts the dataset in Edit, but the
    // unlisted 10 keeps focus on Tab and the field keeps 100.
    QTest::keyClick(ed, Qt::Key_End);
    QTest::keyClick(ed, Qt::Key_Backspace);
    EXPECT_EQ(ed->text(), QStringLiteral("10"));
    EXPECT_EQ(cds.state(), db::ClientDataSet::State::Edit) << "typing edits the row";
    QTest::keyClick(ed, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ed);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("FILIAL_PV")).asInteger(), 100);

    // Two more Backspaces empty the edit, and "5" gives a listed code. Tab leaves, the field
    // becomes 5, and post leaves one pending change.
    QTest::keyClick(ed, Qt::Key_Backspace);
    QTest::keyClick(ed, Qt::Key_Backspace);
    QTest::keyClicks(ed, QStringLiteral("5"));
    QTest::keyClick(ed, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), ed);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("FILIAL_PV")).asInteger(), 5);
    cds.post();
    EXPECT_EQ(cds.changeCount(), 1);
    EXPECT_EQ(ed->palette().color(QPalette::Base), kVerde);
    // Moving to another row shows that row's code and puts the edit back in the Normal situacao.
    cds.first();
    EXPECT_EQ(ed->text(), QStringLiteral("1"));
    EXPECT_EQ(ed->situacao(), TWQFilialEdit::Situacao::Normal);
    // A closed dataset leaves the edit empty.
    cds.close();
    EXPECT_EQ(ed->text(), QString());
}

// The branches a child window's edits accept come from the user's rows in the access database.
class FilialEditAcessoTest : public SistemaTestFixture
{
protected:
    // The order matters: the base setup, an ini pointing ACESSO at the test database, then
    // registering the factory before CriarDataModules builds the modules. The factory is
    // unregistered once the modules exist. The main window with an MDI area becomes the form that
    // child windows are shown in.
    void SetUp() override
    {
        SistemaTestFixture::SetUp();
        writeIni(QStringLiteral("[Banco]\nBanco=DevartFirebird3\n[Paths]\nACESSO=%1\nUSER=user.fdb\n").arg(m_db.location()));
        TdmIbAcesso::RegistrarFabrica();
        Sistema()->CriarDataModules();
        DataModuleRegistry::unregisterFactory(QStringLiteral("TdmIbAcesso"));
        principal.setCentralWidget(new QMdiArea(&principal));
        principal.resize(800, 600);
        principal.show();
        Sistema()->setFormPrincipal(&principal);
    }

    // A test access database whose location is written into the ini during SetUp.
    testing_support::TestDatabase m_db{testing_support::TestDatabase::Kind::Acesso};
    QMainWindow principal;
};

// For user MARIA, showing the child fills its branch edit with {"1","100"}. While that edit is
// empty, FilialPreenchida is false and records the "Obrigatório" box. Typing "10" is refused, and
// the appended "0" makes the listed "100".
TEST_F(FilialEditAcessoTest, AChildWindowsBranchEditsTakeTheUsersBranches)
{
    Sistema()->setUsuarioLogado(QStringLiteral("MARIA"));
    auto* j = new TfMdiChild(nullptr, QStringLiteral("Pedidos > Consulta"));
    // Makes the close at the end also free the child window, which has no parent.
    j->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(j);
    auto* filial = new TWQFilialEdit(j);
    auto* outro = new QLineEdit(j);
    l->addWidget(filial);
    l->addWidget(outro);
    j->MostrarComoFilha();
    EXPECT_EQ(filial->Filial_Autorizada(), (QStringList{"1", "100"}));
    EXPECT_FALSE(j->FilialPreenchida());
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Obrigatório preenchimento do(s) campo(s) Filial."));

    QApplication::setActiveWindow(j->window());
    filial->setFocus();
    QTest::keyClicks(filial, QStringLiteral("10"));
    QTest::keyClick(filial, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), filial);
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Filial inválida."));
    QTest::keyClicks(filial, QStringLiteral("0"));
    QTest::keyClick(filial, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), outro);
    EXPECT_EQ(filial->palette().color(QPalette::Base), kVerde);
    EXPECT_TRUE(j->FilialPreenchida());
    j->close();
}

} // namespace
