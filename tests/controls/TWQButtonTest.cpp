/*
 * Exercises the picture buttons and their helpers. The fixture's list provides pictures of known
 * colours. Lookups are checked by name and by position, and pixels sampled from grab() show the
 * greyed and laid-out rendering. Where no list or icon is set, each control is compared pixel for
 * pixel with the matching plain Qt widget. Further tests cover the glyph/caption layout table, the
 * popup menu, the mouse-hover signals and the dimmed background panel.
 */
#include "controls/TWQButton.h"
#include "controls/OperacoesPixel.h"
#include "controls/TWQBackgroundPanel.h"
#include "controls/TWQButtonPopup.h"
#include "controls/TWQImage.h"
#include "controls/TWQImageList.h"
#include "controls/TWQSpeedButton.h"

#include <QAction>
#include <QDialog>
#include <QEnterEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns a square ARGB32 image of side lado filled with one colour, so any sampled pixel of a
// painted glyph has a known value.
QImage cheia(QColor cor, int lado = 16)
{
    QImage imagem(lado, lado, QImage::Format_ARGB32);
    imagem.fill(cor);
    return imagem;
}

// A small list with known pictures: a few grey levels and one coloured.
class ListaTeste : public ::testing::Test
{
protected:
    // Indices matter to the tests: 0 has a lower-case name, 1 has contrast 0, 2 has contrast 40,
    // and 3 has no name, so it can only be reached by position.
    void SetUp() override
    {
        lista.Add(TWQImageItem(QStringLiteral("gravar"), cheia(QColor(10, 20, 30))));
        lista.Add(TWQImageItem(QStringLiteral("PESQUISAR"), cheia(QColor(200, 100, 50)), QString(), 0));
        lista.Add(TWQImageItem(QStringLiteral("OK"), cheia(QColor(90, 120, 150)), QString(), 40));
        lista.Add(TWQImageItem(QString(), cheia(QColor(1, 2, 3))));
    }
    TWQImageList lista;
};

// The shared list is the same pointer on every call, follows NomesPadrao order exactly, and every
// item is 16 x 16 with an empty caption and zero contrast.
TEST(TWQImageListTest, TheSharedListHoldsTheSixtyThreeNamedPictures)
{
    TWQImageList* padrao = imPadrao();
    ASSERT_EQ(padrao->Count(), 63);
    EXPECT_EQ(padrao, imPadrao());
    EXPECT_EQ(padrao->Width(), 16);
    EXPECT_EQ(padrao->Height(), 16);
    EXPECT_EQ(padrao->Item(0).Action(), QStringLiteral("GRAVAR"));
    EXPECT_EQ(padrao->Item(62).Action(), QStringLiteral("PDF"));
    for (int i = 0; i < padrao->Count(); ++i) {
        const TWQImageItem& item = padrao->Item(i);
        EXPECT_EQ(item.Action(), TWQImageList::NomesPadrao().at(i));
        EXPECT_EQ(item.Image().size(), QSize(16, 16)) << item.Action().toStdString();
        EXPECT_TRUE(item.Caption().isEmpty());
        EXPECT_EQ(item.DisableContrast(), 0);
    }
    // A lower-case query still finds its item.
    EXPECT_EQ(padrao->IndiceDaAcao(QStringLiteral("internet_enviar")), 50);
}

TEST_F(ListaTeste, ActionIsResolvedInUpperCaseOrKeptAsGivenWhenUnknown)
{
    TWQButton bt;
    bt.setImageList(&lista);
    // The index set first is cleared once the named action is found, so ImageIndex reads -1
    // afterwards.
    bt.setImageIndex(3);
    bt.setAction(QStringLiteral("pesquisar"));
    EXPECT_EQ(bt.Action(), QStringLiteral("PESQUISAR"));
    EXPECT_EQ(bt.IndiceAcao(), 1);
    EXPECT_EQ(bt.ImageIndex(), -1);
    EXPECT_EQ(bt.ImagemExibida(), lista.Item(1).Image());

    // An unknown name is kept as typed, with no index and a null picture.
    bt.setAction(QStringLiteral("Inexistente"));
    EXPECT_EQ(bt.Action(), QStringLiteral("Inexistente"));
    EXPECT_EQ(bt.IndiceAcao(), -1);
    EXPECT_TRUE(bt.ImagemExibida().isNull());
}

TEST_F(ListaTeste, ImageIndexOfANamedItemBecomesItsAction)
{
    TWQButton bt;
    bt.setImageList(&lista);
    // Index 2 points at a named item, so the button turns it into the action OK and gives up the
    // position.
    bt.setImageIndex(2);
    EXPECT_EQ(bt.Action(), QStringLiteral("OK"));
    EXPECT_EQ(bt.ImageIndex(), -1);
    EXPECT_EQ(bt.IndiceAcao(), 2);

    // An unnamed item is used by position; values below -1 become -1.
    TWQButton semNome;
    semNome.setImageList(&lista);
    semNome.setImageIndex(3);
    EXPECT_EQ(semNome.ImageIndex(), 3);
    EXPECT_EQ(semNome.ImagemExibida(), lista.Item(3).Image());
    // Only pictures reached through an action are greyed when disabled.
    semNome.setEnabled(false);
    EXPECT_EQ(semNome.ImagemExibida(), lista.Item(3).Image()) << "not greyed when taken by position";
    semNome.setImageIndex(-7);
    EXPECT_EQ(semNome.ImageIndex(), -1);
}

TEST_F(ListaTeste, NamesGivenBeforeTheListIsKnownAreResolvedWhenItIsLinked)
{
    TWQButton bt;
    // With no list the name cannot be resolved and keeps its case; linking the list later
    // upper-cases it and finds index 0.
    bt.setAction(QStringLiteral("gravar"));
    EXPECT_EQ(bt.Action(), QStringLiteral("gravar"));
    EXPECT_EQ(bt.IndiceAcao(), -1);
    bt.setImageList(&lista);
    EXPECT_EQ(bt.Action(), QStringLiteral("GRAVAR"));
    EXPECT_EQ(bt.IndiceAcao(), 0);

    TWQButton porPosicao;
    porPosicao.setImageIndex(2);
    porPosicao.setImageList(&lista);
    EXPECT_EQ(porPosicao.Action(), QStringLiteral("OK"));
}

TEST_F(ListaTeste, ADisabledButtonShowsItsPictureGreyAndLightenedByTheItemsContrast)
{
    TWQButton bt;
    bt.setImageList(&lista);
    bt.setAction(QStringLiteral("PESQUISAR")); // contrast 0
    bt.setEnabled(false);
    EXPECT_EQ(bt.ImagemExibida().pixel(3, 3), qRgb(116, 116, 116)); // (200 + 100 + 50) div 3

    bt.setAction(QStringLiteral("OK"));                             // contrast 40: g + round(0.4 g)
    EXPECT_EQ(bt.ImagemExibida().pixel(3, 3), qRgb(168, 168, 168)); // 120 + 48
    bt.setEnabled(true);
    // Enabling again shows the item's own image unchanged.
    EXPECT_EQ(bt.ImagemExibida(), lista.Item(2).Image());
}

TEST_F(ListaTeste, ThePictureIsPaintedWhereTheLayoutPutsIt)
{
    TWQButton bt(QStringLiteral("Gravar"), QString());
    bt.setImageList(&lista);
    bt.setAction(QStringLiteral("PESQUISAR"));
    bt.resize(120, 30);
    // glifo is the glyph's top-left corner, so adding (8, 8) samples the centre of the 16-pixel
    // picture; the same r is reused after disabling because the layout does not depend on the
    // enabled state.
    const LayoutBotao::Resultado r = bt.Disposicao();
    const QImage tela = bt.grab().toImage();
    EXPECT_EQ(tela.pixelColor(r.glifo + QPoint(8, 8)), QColor(200, 100, 50));
    EXPECT_LT(r.glifo.x() + 16, r.texto.x()) << "caption to the right of the glyph";

    bt.setEnabled(false);
    EXPECT_EQ(bt.grab().toImage().pixelColor(r.glifo + QPoint(8, 8)), QColor(116, 116, 116));
}

TEST(TWQButtonTest, WithoutListOrIconItPaintsAsAPlainButton)
{
    TWQButton nosso;
    QPushButton padrao;
    for (QPushButton* b : {static_cast<QPushButton*>(&nosso), &padrao}) {
        b->setText(QStringLiteral("&Fechar"));
        b->resize(100, 28);
    }
    // The mnemonic '&' in the caption is included so that text rendering is also compared.
    EXPECT_FALSE(nosso.DesenhaPropria());
    EXPECT_EQ(nosso.grab().toImage(), padrao.grab().toImage());
}

TEST(TWQButtonTest, ModalResultEndsTheDialog)
{
    QDialog dialogo;
    // Parented to the dialog; clicking it must both set the result and hide the dialog.
    auto* bt = new TWQButton(QStringLiteral("OK"), QStringLiteral("OK"), &dialogo);
    bt->setModalResult(QDialog::Accepted);
    dialogo.show();
    QTest::mouseClick(bt, Qt::LeftButton);
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_FALSE(dialogo.isVisible());
}

// One layout row: placement mode, margin, spacing and the expected top-left corners of glyph and
// caption.
struct CasoLayout
{
    LayoutBotao::Posicao posicao;
    int margem;
    int espaco;
    QPoint glifo;
    QPoint texto;
};

class LayoutBotaoTest : public ::testing::TestWithParam<CasoLayout>
{
};

TEST_P(LayoutBotaoTest, PlacesGlyphAndCaption)
{
    // Area 100 x 30, glyph 16 x 16, caption 40 x 13.
    const CasoLayout c = GetParam();
    const LayoutBotao::Resultado r =
        LayoutBotao::Calcular(QSize(100, 30), QSize(16, 16), QSize(40, 13), c.posicao, c.margem, c.espaco);
    EXPECT_EQ(r.glifo, c.glifo);
    EXPECT_EQ(r.texto, c.texto);
}

// Worked rows: block 16+4+40=60 centred gives (100-60)/2=20, so the caption is at 20+16+4=40. With
// no spacing, the free 44 splits in thirds to 14, so the caption is at 14+16+14=44. With margin 5
// and no spacing, the caption is centred in the 79 pixels after 21, giving 40. Glyph right gives
// 100-5-16=79 and caption 79-4-40=35. Top and bottom centre horizontally (42 and 30) and stack at
// 0 then 17, or 14 then 14-1-13=0.
INSTANTIATE_TEST_SUITE_P(
    Tabela, LayoutBotaoTest,
    ::testing::Values(CasoLayout{LayoutBotao::blGlyphLeft, -1, 4, {20, 7}, {40, 9}},  // centred as a block
                      CasoLayout{LayoutBotao::blGlyphLeft, -1, -1, {14, 7}, {44, 9}}, // thirds
                      CasoLayout{LayoutBotao::blGlyphLeft, 5, 4, {5, 7}, {25, 9}},
                      CasoLayout{LayoutBotao::blGlyphLeft, 5, -1, {5, 7}, {40, 9}},
                      CasoLayout{LayoutBotao::blGlyphRight, 5, 4, {79, 7}, {35, 9}},
                      CasoLayout{LayoutBotao::blGlyphTop, 0, 1, {42, 0}, {30, 17}},
                      CasoLayout{LayoutBotao::blGlyphBottom, 0, 1, {42, 14}, {30, 0}}));

// With the print choices on, only Matricial is added after the existing laser, and clicked still
// fires once per click.
TEST(TWQButtonPopupTest, ThePrintButtonAddsOnlyTheMissingChoicesAndReportsTheOneChosen)
{
    TWQButtonPopup bt;
    bt.setBotaoImpressao(true);
    bt.setItensPopup({QStringLiteral("laser")});
    int cliques = 0;
    QObject::connect(&bt, &QPushButton::clicked, [&] { ++cliques; });
    QTest::mouseClick(&bt, Qt::LeftButton);
    QTest::qWait(1); // the menu is built after the click's own handlers
    EXPECT_EQ(cliques, 1);
    EXPECT_EQ(bt.ItensPopup(), (QStringList{QStringLiteral("laser"), QStringLiteral("Matricial")}));
    QList<QAction*> itens = bt.Menu()->actions();
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0]->text(), QStringLiteral("laser"));
    EXPECT_EQ(itens[1]->text(), QStringLiteral("Matricial"));
    bt.Menu()->close();

    // Without a handler choosing does nothing.
    itens[1]->trigger();
    // With no handler, nothing records the chosen item.
    EXPECT_TRUE(bt.MenuItemSelecionado().isEmpty());

    int posicao = -1;
    QString legenda;
    QAction* escolhido = nullptr;
    // The handler receives the button, the chosen action, its position in the menu and its text.
    bt.setOnClickPopup([&](TWQButtonPopup* sender, QAction* item, int pos, const QString& texto) {
        EXPECT_EQ(sender, &bt);
        escolhido = item;
        posicao = pos;
        legenda = texto;
    });
    // Menu items are made again on every click.
    QTest::mouseClick(&bt, Qt::LeftButton);
    QTest::qWait(1);
    itens = bt.Menu()->actions();
    ASSERT_EQ(itens.size(), 2);
    bt.Menu()->close();
    // Triggering after close still reaches the handler with position 1 and text Matricial, and
    // MenuItemSelecionado records that text.
    itens[1]->trigger();
    EXPECT_EQ(escolhido, itens[1]);
    EXPECT_EQ(posicao, 1);
    EXPECT_EQ(legenda, QStringLiteral("Matricial"));
    EXPECT_EQ(bt.MenuItemSelecionado(), QStringLiteral("Matricial"));
}

TEST(TWQSpeedButtonTest, WithoutAnIconItPaintsAsThePlainButtonAndWithOneShowsIt)
{
    TWQSpeedButton nosso;
    QToolButton padrao;
    // The plain tool button is given NoFocus so both widgets render with the same focus state.
    padrao.setFocusPolicy(Qt::NoFocus);
    for (QToolButton* b : {static_cast<QToolButton*>(&nosso), &padrao}) {
        b->setText(QStringLiteral("B"));
        b->resize(30, 24);
    }
    EXPECT_EQ(nosso.grab().toImage(), padrao.grab().toImage());

    nosso.setIcon(cheia(QColor(0, 160, 0)));
    const QImage tela = nosso.grab().toImage();
    // The centre of the 30 x 24 button lies inside the 16-pixel icon.
    EXPECT_EQ(tela.pixelColor(tela.width() / 2, tela.height() / 2), QColor(0, 160, 0));
}

TEST(TWQImageTest, TellsWhenTheMouseEntersAndLeaves)
{
    TWQImage imagem;
    QSignalSpy entrou(&imagem, &TWQImage::OnMouseEnter);
    QSignalSpy saiu(&imagem, &TWQImage::OnMouseLeave);
    // sendEvent delivers synchronously, so the spies have counted the signal by the next line.
    QEnterEvent entrada(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&imagem, &entrada);
    EXPECT_EQ(entrou.count(), 1);
    EXPECT_EQ(saiu.count(), 0);
    QEvent saida(QEvent::Leave);
    QApplication::sendEvent(&imagem, &saida);
    EXPECT_EQ(saiu.count(), 1);
}

TEST(TWQBackgroundPanelTest, CoversItsWindowWithADimmedPictureOfIt)
{
    QWidget janela;
    janela.resize(200, 120);
    QPalette paleta = janela.palette();
    paleta.setColor(QPalette::Window, QColor(201, 100, 60));
    janela.setPalette(paleta);
    janela.setAutoFillBackground(true);
    janela.show();
    auto* painel = new TWQBackgroundPanel(&janela);
    // The panel starts hidden and only appears once Capturar runs.
    EXPECT_FALSE(painel->isVisibleTo(&janela));

    painel->Capturar(-50, 0);
    EXPECT_TRUE(painel->isVisibleTo(&janela));
    // Once shown, the panel covers the whole window rectangle.
    EXPECT_EQ(painel->geometry(), janela.rect());
    // Window colour (201, 100, 60) with -50 halves each channel and truncates: 100.5 becomes 100,
    // then 50 and 30.
    EXPECT_EQ(painel->Imagem().pixelColor(100, 60), QColor(100, 50, 30));
    EXPECT_EQ(painel->grab().toImage().pixelColor(100, 60), QColor(100, 50, 30));

    janela.resize(300, 150);
    // Resizing the window resizes the panel with it.
    EXPECT_EQ(painel->geometry(), QRect(0, 0, 300, 150)) << "anchored to every side";

    painel->Capturar(0, 100); // contrast only, on the picture taken without the panel
    // Worked from the original (201, 100, 60), red saturates at 255 and blue bottoms out at 0.
    EXPECT_EQ(painel->Imagem().pixelColor(100, 60), QColor(255, 73, 0));
}

} // namespace
