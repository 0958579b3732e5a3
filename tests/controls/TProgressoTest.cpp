/*
 * Tests TProgresso, the progress display opened over a host panel, against a window whose bottom
 * panel holds three buttons. In picture mode the display lays a TPanelDraw sheet over the whole
 * window, with a caption line at the bottom and a square picture above it. Closing by Fechar or by
 * the destructor restores the panel, its buttons, its caption and its font. It also covers percent
 * stepping and the redraw count, picture sizing, bar mode, and counting a dataset's rows on a test
 * database.
 */
#include "controls/TPanelDraw.h"
#include "controls/TProgresso.h"
#include "controls/TdmProgresso.h"
#include "db/ClientDataSet.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A window with a button panel at its bottom, the usual host of the display.
class ProgressoTest : public ::testing::Test
{
protected:
    // Each test starts with a 600 by 500 window. Calling montar again replaces the window, and
    // with it painel and every button, at another size.
    void SetUp() override { montar(600, 500); }

    void montar(int largura, int altura)
    {
        janela = std::make_unique<QWidget>();
        janela->resize(largura, altura);
        painel = new QWidget(janela.get());
        painel->setGeometry(0, altura - 40, largura, 40);
        for (int i = 0; i < 3; ++i) {
            botoes[i] = new QPushButton(QStringLiteral("bt%1").arg(i), painel);
            botoes[i]->move(i * 90, 5);
        }
        // The third button is hidden before any display opens, so the tests can check that closing
        // does not show it.
        botoes[2]->hide();
        janela->show();
    }

    std::unique_ptr<QWidget> janela;
    QWidget* painel = nullptr;
    QPushButton* botoes[3] = {};
};

TEST_F(ProgressoTest, ASheetCoversTheWindowAndFecharBringsBackWhatWasThere)
{
    QPointer<TPanelDraw> folha;
    {
        TProgresso p(painel, true);
        folha = p.Folha();
        EXPECT_EQ(p.Recipiente(), janela.get());
        EXPECT_EQ(folha->geometry(), QRect(0, 0, 600, 500));
        EXPECT_TRUE(folha->isVisible());
        EXPECT_FALSE(painel->isVisible());
        for (QPushButton* b : botoes)
            EXPECT_FALSE(b->isVisibleTo(painel));
        EXPECT_EQ(p.Rotulo()->text(), QStringLiteral("Aguarde... Gerando Relatório"));
        // The caption line spans the window's width at its bottom and is 24 pixels high, so it
        // starts at y = 500 - 24 = 476.
        EXPECT_EQ(p.Rotulo()->geometry(), QRect(0, 476, 600, 24));
        EXPECT_EQ(TProgresso::LegendaDe(painel), QStringLiteral("Aguarde... Gerando Relatório"));
        // 300 pixels square, centred above the text line.
        EXPECT_EQ(folha->Retangulo(), QRect(150, 88, 300, 300));
        EXPECT_EQ(folha->Exibicoes(), 1);
        EXPECT_EQ(folha->Imagem(), TdmProgresso::Desenhar(0));

        p.DefinirTexto(QStringLiteral("Importando NCM"));
        EXPECT_EQ(p.Rotulo()->text(), QStringLiteral("Importando NCM"));
        EXPECT_EQ(TProgresso::LegendaDe(painel), QStringLiteral("Importando NCM"));
        p.Fechar();
        EXPECT_TRUE(folha.isNull());
        EXPECT_TRUE(painel->isVisible());
        EXPECT_TRUE(botoes[0]->isVisible());
        EXPECT_TRUE(botoes[1]->isVisible());
        EXPECT_FALSE(botoes[2]->isVisible()) << "a control hidden before stays hidden";
        EXPECT_EQ(TProgresso::LegendaDe(painel), QString());
        EXPECT_EQ(painel->font(), janela->font());
    }
    // Freed without Fechar, the display still closes.
    {
        // With false as the second argument no picture is shown on opening. Leaving the block runs
        // only the destructor, which must still remove the sheet and show the panel again.
        TProgresso p(painel, false);
        EXPECT_EQ(p.Folha()->Exibicoes(), 0);
    }
    EXPECT_TRUE(painel->isVisible());
    EXPECT_TRUE(janela->findChildren<TPanelDraw*>().isEmpty());
}

TEST_F(ProgressoTest, ASmallWindowGetsASmallerPicture)
{
    // The square's side is the smallest of 300, the width, and the height above the 24-pixel
    // caption line. It is centred in that space with integer division. For example, 250 by 200
    // leaves 176 above the line, so x = (250 - 176) / 2 = 37.
    const struct
    {
        int largura, altura;
        QRect retangulo;
    } casos[] = {
        {250, 200, QRect(37, 0, 176, 176)}, // limited by the height above the text line
        {200, 400, QRect(0, 88, 200, 200)}, // limited by the width
        {700, 324, QRect(200, 0, 300, 300)},
    };
    for (const auto& c : casos) {
        montar(c.largura, c.altura);
        TProgresso p(painel, true);
        EXPECT_EQ(p.Folha()->Retangulo(), c.retangulo) << c.largura << "x" << c.altura;
    }
}

TEST_F(ProgressoTest, StepsShowTheNextWholePercentOnlyWhenItChanges)
{
    TProgresso p(painel, true);
    TPanelDraw* folha = p.Folha();
    // With a total of 3, each Avancar shows the whole percent i * 100 / 3 rounded down, giving 33,
    // 66 and then 100.
    p.DefinirTotal(3);
    QList<int> vistos;
    for (int i = 0; i < 3; ++i) {
        p.Avancar();
        vistos << p.UltimoIndice();
    }
    EXPECT_EQ(vistos, (QList<int>{33, 66, 100}));
    EXPECT_EQ(folha->Imagem(), TdmProgresso::Desenhar(100));
    p.Avancar();
    EXPECT_EQ(p.UltimoIndice(), 100) << "more steps than the total stay at 100";

    p.DefinirTotal(1000);
    const int antes = folha->Exibicoes();
    // The test expects exactly 100 new pictures from a thousand steps: one each time the whole
    // percent changes, not one per step.
    for (int i = 0; i < 1000; ++i)
        p.Avancar();
    EXPECT_EQ(folha->Exibicoes() - antes, 100);
    EXPECT_EQ(folha->Imagem(), TdmProgresso::Desenhar(100));

    p.DefinirTotal(200);
    // Position 99 of 200 shows the percent of step 100: 100 * 100 / 200 = 50.
    p.DefinirPosicao(99);
    EXPECT_EQ(p.UltimoIndice(), 50) << "the picture of n + 1 steps";

    p.DefinirTotal(0);
    p.Avancar();
    EXPECT_EQ(p.UltimoIndice(), 100) << "nothing to count is done at once";
}

TEST_F(ProgressoTest, PicturesAreDrawnForEveryPercent)
{
    TdmProgresso dm;
    const QImage meio = dm.Imagem(50);
    // Half the ring, clockwise from the top: the right side is filled, the left is not.
    const QColor direita = meio.pixelColor(meio.width() - 16, meio.height() / 2);
    const QColor esquerda = meio.pixelColor(16, meio.height() / 2);
    EXPECT_EQ(direita, QColor(0, 101, 202));
    EXPECT_EQ(esquerda, QColor(225, 232, 240));
    EXPECT_EQ(dm.Imagem(100).pixelColor(16, meio.height() / 2), QColor(0, 101, 202));
    EXPECT_NE(dm.Imagem(0), dm.Imagem(1));
    // Only percents 0 to 100 have a picture, so 101 throws std::out_of_range.
    EXPECT_THROW(dm.Imagem(101), std::out_of_range);
}

TEST_F(ProgressoTest, TheBarModeShowsTheBarInTheHostPanel)
{
    TProgresso p(painel, true);
    // Bar mode hides the sheet, shows the host panel again and sets its font to 12 points. Going
    // back to picture mode sets 16 points and shows the sheet.
    p.DefinirModoImagem(false);
    EXPECT_TRUE(painel->isVisible());
    EXPECT_FALSE(p.Folha()->isVisible());
    EXPECT_EQ(painel->font().pointSize(), 12);
    p.DefinirMaximo(4);
    p.DefinirTexto(QStringLiteral("Lendo"));
    EXPECT_TRUE(p.RotuloBarra()->isVisible());
    EXPECT_EQ(p.RotuloBarra()->text(), QStringLiteral("Lendo"));
    p.Avancar();
    p.Avancar();
    EXPECT_TRUE(p.Barra()->isVisible());
    EXPECT_EQ(p.Barra()->value(), 2);
    EXPECT_EQ(p.Barra()->maximum(), 4);
    p.DefinirModoImagem(true);
    EXPECT_EQ(painel->font().pointSize(), 16);
    EXPECT_TRUE(p.Folha()->isVisible());
}

// Counting a statement's rows on a real database.
class ProgressoContagemTest : public ProgressoTest
{
protected:
    testing_support::TestDatabase m_db{testing_support::TestDatabase::Kind::Principal};
    std::unique_ptr<db::Connection> conn = m_db.connect();
};

TEST_F(ProgressoContagemTest, CountsByQueryOrByWalkingTheRows)
{
    // Both statements return 4 rows for NUM_TA = 30. When the count query fails, the rows are
    // walked instead, and the query must end open, not at eof, and on its first row.
    const struct
    {
        QStringList sql;
        bool contagemFalha;
    } casos[] = {
        {{QStringLiteral("select COD_TA from TABELA"), QStringLiteral("where NUM_TA = :NUM order by COD_TA")}, false},
        // A closing line comment swallows the count query's parenthesis.
        {{QStringLiteral("select COD_TA from TABELA"),
          QStringLiteral("where NUM_TA = :NUM order by COD_TA -- linhas da lista")},
         true},
    };
    for (const auto& c : casos) {
        db::Query q;
        q.setConnection(conn.get());
        q.setSql(c.sql);
        q.paramByName(QStringLiteral("NUM")).setAsString(QStringLiteral("30"));
        q.open();
        // The cursor is moved before counting, so the later check that COD_TA is 01 shows the walk
        // ends back on the first row.
        q.next();
        TProgresso p(painel, true);
        p.PrepararPorConsulta(q);
        EXPECT_EQ(p.Total(), 4) << c.contagemFalha;
        if (c.contagemFalha) {
            ASSERT_TRUE(q.active());
            EXPECT_FALSE(q.eof());
            EXPECT_EQ(q.fieldByName(QStringLiteral("COD_TA")).asString(), QStringLiteral("01")) << "back on the first row";
        }
    }

    db::ClientDataSet cds;
    db::FieldDef f;
    f.name = QStringLiteral("X");
    f.type = db::FieldType::Integer;
    // Five rows of one integer column, so PrepararPorDataSet must set the total to 5.
    std::vector<std::vector<db::Value>> linhas(5, std::vector<db::Value>{db::Value(1)});
    cds.setData({f}, std::move(linhas));
    TProgresso p(painel, true);
    p.PrepararPorDataSet(cds);
    EXPECT_EQ(p.Total(), 5);
}

} // namespace
