/*
 * Checks TWQCheckList against a test database reached through the Sistema fixture. Rows load
 * unchecked once a connection is set, either directly or through AtribuirConexao. Rows can be
 * toggled by mouse, keyboard or the context menu, and each toggle must repaint only its row.
 * Incomplete setups raise an error box and switch the list off. Results are read back from the
 * list's DataSet, whose columns are checked flag, code and description.
 */
#include "controls/TWQCheckList.h"
#include "core/SistemaTestFixture.h"
#include "db/ClientDataSet.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QHeaderView>
#include <QAbstractItemModelTester>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class CheckListTest : public SistemaTestFixture
{
protected:
    // The ini pointing at the test database is written before the connections are created and
    // configured. The list sits in a laid-out, sized window so visualRect returns real positions.
    void SetUp() override
    {
        SistemaTestFixture::SetUp();
        writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=%1\n").arg(m_db.location()));
        Sistema()->CriarConexoes();
        Sistema()->ConfigurarConexoes();
        auto* l = new QVBoxLayout(&janela);
        lista = new TWQCheckList(&janela);
        l->addWidget(lista);
        janela.resize(300, 300);
    }

    // The SQL comes as two lines and limits the rows to codes 01 to 03 of table 30, giving three
    // known rows.
    void configurar()
    {
        lista->setSql({QStringLiteral("select COD_TA, DESC_TA from TABELA"),
                       QStringLiteral("where NUM_TA = '30' and COD_TA <= '03' order by COD_TA")});
        lista->setCampoCodigo(QStringLiteral("COD_TA"));
        lista->setCampoDescricao(QStringLiteral("DESC_TA"));
    }

    // Rows as "code:description:checked".
    QStringList linhas() const
    {
        // Column 0 holds the checked flag, column 1 the code and column 2 the description.
        db::ClientDataSet* ds = lista->DataSet();
        QStringList out;
        for (int i = 0; i < ds->recordCount(); ++i)
            out << QStringLiteral("%1:%2:%3").arg(ds->value(i, 1).asString(), ds->value(i, 2).asString(),
                                                   ds->value(i, 0).asBoolean() ? "S" : "N");
        return out;
    }

    void clicar(int linha)
    {
        // Clicks at the centre of the description cell, column 2, which toggles the row as well.
        const QRect r = lista->visualRect(lista->model()->index(linha, 2));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Declared first so the database outlives the window and list.
    testing_support::TestDatabase m_db{testing_support::TestDatabase::Kind::Principal};
    QWidget janela;
    TWQCheckList* lista = nullptr;
};

TEST_F(CheckListTest, TheSystemServicesBindItAndItListsTheRowsUnchecked)
{
    configurar();
    lista->setAtivar(true);
    // Activating without a connection loads nothing and shows no message.
    EXPECT_TRUE(linhas().isEmpty()) << "nothing to run before a connection";
    // Assigning the window's connections hands connPrincipal to the list, which then loads.
    Sistema()->AtribuirConexao(&janela);
    EXPECT_EQ(lista->SqlConnection(), Sistema()->connPrincipal());
    EXPECT_EQ(linhas(), (QStringList{"01:MASCULINA:N", "02:FEMININA:N", "03:INFANTIL:N"}));
    // Column 0 is 30 wide, the code column is hidden and the description is 150; recNo is 1-based,
    // so 1 is the first row.
    EXPECT_EQ(lista->columnWidth(0), 30);
    EXPECT_TRUE(lista->isColumnHidden(1));
    EXPECT_EQ(lista->columnWidth(2), 150);
    EXPECT_EQ(lista->DataSet()->recNo(), 1);
    EXPECT_FALSE(lista->horizontalHeader()->isVisible());
    EXPECT_EQ(lista->palette().color(QPalette::AlternateBase), QColor(221, 238, 255));
    EXPECT_EQ(m_boxes.count(), 0);

    // A new description width only takes effect on the next Preencher.
    lista->setWidthCampoDescricao(220);
    lista->Preencher();
    EXPECT_EQ(lista->columnWidth(2), 220);
    // Switching off empties the dataset.
    lista->setAtivar(false);
    EXPECT_TRUE(linhas().isEmpty());
}

TEST_F(CheckListTest, ClicksToggleARowAndTheMenuChecksThemAll)
{
    configurar();
    lista->setSqlConnection(Sistema()->connPrincipal());
    lista->setAtivar(true);
    janela.show();
    clicar(1);
    EXPECT_EQ(linhas(), (QStringList{"01:MASCULINA:N", "02:FEMININA:S", "03:INFANTIL:N"}));
    // The dataset flag and the model's CheckStateRole on column 0 agree.
    EXPECT_EQ(lista->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    clicar(1);
    EXPECT_EQ(linhas(), (QStringList{"01:MASCULINA:N", "02:FEMININA:N", "03:INFANTIL:N"}));

    clicar(2);
    // recNo 3 is row index 2; the menu actions are found by object name and must leave the current
    // record where it was.
    ASSERT_EQ(lista->DataSet()->recNo(), 3);
    lista->Menu()->findChild<QAction*>(QStringLiteral("mmMarcarTodos"))->trigger();
    EXPECT_EQ(linhas(), (QStringList{"01:MASCULINA:S", "02:FEMININA:S", "03:INFANTIL:S"}));
    EXPECT_EQ(lista->DataSet()->recNo(), 3);
    lista->Menu()->findChild<QAction*>(QStringLiteral("mmDesmarcarTodos"))->trigger();
    EXPECT_EQ(linhas(), (QStringList{"01:MASCULINA:N", "02:FEMININA:N", "03:INFANTIL:N"}));
    EXPECT_EQ(lista->DataSet()->recNo(), 3);
    EXPECT_EQ(lista->currentIndex().row(), 2);

    // From the keyboard: up one row, space toggles it.
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Up);
    QTest::keyClick(lista, Qt::Key_Space);
    EXPECT_EQ(linhas(), (QStringList{"01:MASCULINA:N", "02:FEMININA:S", "03:INFANTIL:N"}));
    EXPECT_EQ(lista->currentIndex().row(), 1);
}

// A click repaints the row it toggled; the list is not rebuilt under the user's hand.
TEST_F(CheckListTest, AClickChangesItsRowWithoutResettingTheList)
{
    configurar();
    lista->setSqlConnection(Sistema()->connPrincipal());
    lista->setAtivar(true);
    janela.show();
    // Warning mode reports model inconsistencies as warnings instead of aborting the test.
    QAbstractItemModelTester tester(lista->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(lista->model(), &QAbstractItemModel::modelReset);
    QSignalSpy mudancas(lista->model(), &QAbstractItemModel::dataChanged);
    clicar(2);
    EXPECT_EQ(resets.count(), 0);
    // Exactly one dataChanged, covering only row 2, and no reset.
    ASSERT_EQ(mudancas.count(), 1);
    EXPECT_EQ(mudancas.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(mudancas.at(0).at(1).toModelIndex().row(), 2);
    EXPECT_EQ(lista->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(lista->currentIndex().row(), 2);
}

TEST_F(CheckListTest, AnIncompleteSetUpNamesTheFirstGapAndSwitchesOff)
{
    // Each case leaves one property unset, and the later fields are also blank, so only the first
    // gap may be named.
    const struct
    {
        bool conexao;
        bool sql;
        bool codigo;
        bool descricao;
        const char* mensagem;
    } casos[] = {
        {false, true, true, true, "Configure a propriedade SqlConnection!"},
        {true, false, false, false, "Configure a propriedade SQL!"},
        {true, true, false, false, "Configure a propriedade CampoCodigo!"},
        {true, true, true, false, "Configure a propriedade CampoDescricao!"},
    };
    for (const auto& c : casos) {
        TWQCheckList cl;
        if (c.sql)
            cl.setSql({QStringLiteral("select COD_TA, DESC_TA from TABELA")});
        if (c.codigo)
            cl.setCampoCodigo(QStringLiteral("COD_TA"));
        if (c.descricao)
            cl.setCampoDescricao(QStringLiteral("DESC_TA"));
        // With a connection, setAtivar alone triggers the check; without one, Preencher is called
        // explicitly.
        if (c.conexao) {
            cl.setSqlConnection(Sistema()->connPrincipal());
            cl.setAtivar(true);
        } else {
            cl.setAtivar(true);
            cl.Preencher();
        }
        // Every case ends with an error box, Ativar false and an empty dataset.
        EXPECT_EQ(m_boxes.last().title, QStringLiteral("Erro"));
        EXPECT_EQ(m_boxes.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(cl.Ativar()) << c.mensagem;
        EXPECT_EQ(cl.DataSet()->recordCount(), 0);
    }
}

} // namespace
