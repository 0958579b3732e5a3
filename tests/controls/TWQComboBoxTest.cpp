/*
 * Checks that TWQComboBox maps the current item to its entry in a separate values list, and raises
 * ESistemaError for an item with no value. Also checks TWQRadioGroup: choosing by click or
 * setItemIndex, the OnClick signal, hiding the frame, and replacing its items from inside its own
 * click handler.
 */
#include "controls/TWQComboBox.h"
#include "controls/TWQRadioGroup.h"
#include "core/ESistemaError.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TWQComboBoxTest, SelectedValueFollowsTheChosenItem)
{
    QWidget janela;
    auto* cb = new TWQComboBox(&janela);
    EXPECT_FALSE(cb->isEditable());
    cb->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Three items but two values, so C has none.
    cb->setValues({QStringLiteral("1"), QStringLiteral("2")});
    janela.show();
    // No current item gives an empty value instead of an error.
    cb->setCurrentIndex(-1);
    EXPECT_EQ(cb->SelectedValue(), QString());

    cb->setFocus();
    QTest::keyClick(cb, Qt::Key_Down);
    EXPECT_EQ(cb->SelectedValue(), QStringLiteral("1"));
    QTest::keyClick(cb, Qt::Key_Down);
    EXPECT_EQ(cb->SelectedValue(), QStringLiteral("2"));
    QTest::keyClick(cb, Qt::Key_Down);
    EXPECT_EQ(cb->currentText(), QStringLiteral("C"));
    // Reading the value of an item past the end of the values list throws, naming the item's text.
    try {
        cb->SelectedValue();
        ADD_FAILURE() << "no value for C";
    } catch (const ESistemaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Valor não encontrado para o item C"));
    }
    // Typing picks items by their text; there is no free text.
    QTest::keyClick(cb, Qt::Key_A);
    // The A key selects item A, so the value goes back to 1.
    EXPECT_EQ(cb->SelectedValue(), QStringLiteral("1"));
}

TEST(TWQRadioGroupTest, ButtonsChooseAnItemAndTheFrameCanGo)
{
    TWQRadioGroup rg;
    rg.setTitle(QStringLiteral("Situação"));
    rg.setItems({QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")});
    rg.resize(220, 120);
    rg.show();
    EXPECT_EQ(rg.ItemIndex(), -1);
    QSignalSpy cliques(&rg, &TWQRadioGroup::OnClick);
    // The click lands 5 pixels in, at the button's vertical middle, on the indicator side.
    QTest::mouseClick(rg.Botao(2), Qt::LeftButton, {}, QPoint(5, rg.Botao(2)->height() / 2));
    EXPECT_EQ(rg.ItemIndex(), 2);
    ASSERT_EQ(cliques.count(), 1);
    EXPECT_EQ(cliques.at(0).at(0).toInt(), 2);
    // -1 clears the choice.
    rg.setItemIndex(-1);
    EXPECT_EQ(rg.ItemIndex(), -1);
    rg.setItemIndex(1);

    // The same group without its frame and caption: only the buttons paint.
    const QImage comBorda = rg.grab().toImage();
    // Without borders the buttons stay visible and the chosen item is kept.
    rg.setBorders(false);
    const QImage semBorda = rg.grab().toImage();
    EXPECT_NE(comBorda, semBorda);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rg.Botao(i)->isVisible());
    EXPECT_EQ(rg.ItemIndex(), 1);
    // Nothing is painted outside the buttons.
    const QPoint canto(1, 1);
    // The corner shows the plain window colour, so no frame is drawn there.
    EXPECT_EQ(semBorda.pixelColor(canto), rg.palette().color(QPalette::Window));
}

// A group whose click handler gives it new items, as a window switching modes does.
TEST(TWQRadioGroupTest, NewItemsFromItsOwnClickHandler)
{
    TWQRadioGroup rg;
    rg.setItems({QStringLiteral("Entrada"), QStringLiteral("Saída")});
    rg.resize(200, 100);
    rg.show();
    QStringList cliques;
    // The handler replaces the items while the click is still being handled.
    QObject::connect(&rg, &TWQRadioGroup::OnClick, [&](int i) {
        cliques << QString::number(i);
        rg.setItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    });
    QTest::mouseClick(rg.Botao(1), Qt::LeftButton, {}, QPoint(5, rg.Botao(1)->height() / 2));
    // Delivers pending deferred deletions so any buttons queued for deletion are gone before the
    // children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cliques, QStringList{QStringLiteral("1")});
    ASSERT_NE(rg.Botao(2), nullptr);
    EXPECT_EQ(rg.Botao(2)->text(), QStringLiteral("C"));
    EXPECT_EQ(rg.ItemIndex(), 1) << "the choice stays on its position";
    EXPECT_EQ(rg.findChildren<QRadioButton*>().size(), 3);
}

} // namespace
