#include "controls/FonteTempoTecla.h"
#include "controls/TWQEdit.h"
#include "core/RecordingMessageBoxes.h"
#include "framework/TfMdiChild.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class TWQEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ed = new TWQEdit(&janela);
        janela.resize(200, 40);
        janela.show();
        ed->setFocus();
    }

    // One key, ms after the previous one on the test's clock.
    void tecla(QChar c, int ms)
    {
        relogio.avancar(ms);
        QTest::keyClick(ed, c.toLatin1());
    }

    QWidget janela;
    TWQEdit* ed = nullptr;
    FonteTempoTeclaManual relogio;
    RecordingMessageBoxes caixas{RecordingMessageBoxes::Install::AsCurrent};
};

TEST_F(TWQEditTest, AlignmentGoesToTheEdit)
{
    EXPECT_EQ(ed->Alignment(), TWQEdit::taLeftJustify);
    ed->setAlignment(TWQEdit::taRightJustify);
    EXPECT_TRUE(ed->QLineEdit::alignment().testFlag(Qt::AlignRight));
    ed->setAlignment(TWQEdit::taCenter);
    EXPECT_TRUE(ed->QLineEdit::alignment().testFlag(Qt::AlignHCenter));
    EXPECT_EQ(ed->parentWidget(), &janela);
}

TEST_F(TWQEditTest, DigitsOnlyTakesDigitsAndBackspaceAndRefusesOtherPastes)
{
    ed->setPermitirSomenteNumeros(true);
    QTest::keyClicks(ed, QStringLiteral("1a2 b-3"));
    EXPECT_EQ(ed->text(), QStringLiteral("123"));
    QTest::keyClick(ed, Qt::Key_Backspace);
    EXPECT_EQ(ed->text(), QStringLiteral("12"));

    QApplication::clipboard()->setText(QStringLiteral("4x5"));
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ed->text(), QStringLiteral("12"));
    QApplication::clipboard()->setText(QStringLiteral("45"));
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ed->text(), QStringLiteral("1245"));

    ed->setPermitirSomenteNumeros(false);
    QTest::keyClicks(ed, QStringLiteral("a"));
    EXPECT_EQ(ed->text(), QStringLiteral("1245a"));
}

TEST_F(TWQEditTest, ReaderModeKeepsOnlyFastKeys)
{
    ed->setLeitorCodBarras(true);
    // Keys 5 ms apart, as a reader sends them, all stay.
    for (QChar c : QStringLiteral("78912"))
        tecla(c, 5);
    EXPECT_EQ(ed->text(), QStringLiteral("78912"));
    EXPECT_EQ(ed->EstadoLeitura(), 1);
    // Exactly two ticks is still one reading; more is a pause.
    tecla(QLatin1Char('3'), TWQEdit::kIntervaloMaximoMs);
    EXPECT_EQ(ed->text(), QStringLiteral("789123"));
    tecla(QLatin1Char('4'), 50);
    EXPECT_EQ(ed->text(), QStringLiteral("4")) << "what came before a 50 ms pause is wiped";

    // A person typing: the timer wipes the text once the pause is over, without another key.
    relogio.avancar(15);
    EXPECT_EQ(ed->EstadoLeitura(), 2);
    QTest::qWait(3 * TWQEdit::kIntervaloTimerMs);
    EXPECT_EQ(ed->text(), QStringLiteral("4")) << "15 ms is within two ticks";
    relogio.avancar(35);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ed->text().isEmpty(); }, 1000)) << ed->text().toStdString();
    EXPECT_FALSE(ed->Timer()->isActive());
}

// Keys that waited while the main thread was busy arrive together; what tells a reader from
// a person is when they were typed, which the platform stamps on each key.
TEST_F(TWQEditTest, ReaderModeJudgesTheGapByTheKeysOwnTimestamps)
{
    ed->setLeitorCodBarras(true);
    const auto carimbada = [this](QChar c, ulong quando) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        press.setTimestamp(quando);
        QApplication::sendEvent(ed, &press);
    };
    // Typed 100 ms apart, handled at one instant of the program's clock.
    carimbada(QLatin1Char('1'), 5000);
    carimbada(QLatin1Char('2'), 5100);
    carimbada(QLatin1Char('3'), 5200);
    EXPECT_EQ(ed->text(), QStringLiteral("3")) << "slow keys are no reading, however late they were handled";
    // A reading: 4 ms apart, handled late and far apart on the program's clock.
    ed->clear();
    carimbada(QLatin1Char('7'), 9000);
    relogio.avancar(100);
    carimbada(QLatin1Char('8'), 9004);
    carimbada(QLatin1Char('9'), 9008);
    EXPECT_EQ(ed->text(), QStringLiteral("789"));
}

TEST_F(TWQEditTest, ReaderModeEmptiesOnEnterAfterTheWindowSawTheCode)
{
    ed->setLeitorCodBarras(true);
    QString vistoPelaJanela;
    QString vistoNoKeyDown;
    // The window sees keys before its controls.
    struct Previa : QObject
    {
        QString* visto;
        TWQEdit* ed;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
                *visto = ed->text();
            return false;
        }
    } previa;
    previa.visto = &vistoPelaJanela;
    previa.ed = ed;
    ed->installEventFilter(&previa);
    QObject::connect(ed, &TWQEdit::OnKeyDown, ed, [&](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return)
            vistoNoKeyDown = ed->text();
    });
    for (QChar c : QStringLiteral("123456"))
        tecla(c, 4);
    relogio.avancar(4);
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(vistoPelaJanela, QStringLiteral("123456"));
    EXPECT_EQ(vistoNoKeyDown, QStringLiteral("123456"));
    EXPECT_EQ(ed->text(), QString());
    EXPECT_FALSE(ed->Timer()->isActive());

    // The next reading starts clean even right after.
    tecla(QLatin1Char('9'), 4);
    EXPECT_EQ(ed->text(), QStringLiteral("9"));
}

TEST_F(TWQEditTest, ReaderModeRefusesPasteCtrlF10AndTheRightButton)
{
    ed->setLeitorCodBarras(true);
    QApplication::clipboard()->setText(QStringLiteral("12345"));
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } teclas[] = {{Qt::Key_V, Qt::ControlModifier},
                  {Qt::Key_Insert, Qt::ShiftModifier},
                  {Qt::Key_Control, Qt::NoModifier},
                  {Qt::Key_F10, Qt::NoModifier}};
    for (const auto& t : teclas) {
        relogio.avancar(2);
        QTest::keyClick(ed, t.key, t.mods);
        EXPECT_EQ(ed->text(), QString()) << t.key;
    }
    QTest::mouseClick(ed, Qt::RightButton);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Opção inválida!"));
    EXPECT_FALSE(ed->acceptDrops());

    // Switched off, the edit is an ordinary one again.
    ed->setLeitorCodBarras(false);
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ed->text(), QStringLiteral("12345"));
}

TEST_F(TWQEditTest, InAChildWindowTheReaderKeepsTheFocusForTheNextScan)
{
    TfMdiChild j(nullptr, QStringLiteral("Estoque > Saída"));
    auto* l = new QVBoxLayout(&j);
    auto* leitor = new TWQEdit(&j);
    leitor->setLeitorCodBarras(true);
    auto* outro = new QLineEdit(&j);
    l->addWidget(leitor);
    l->addWidget(outro);
    QString lido;
    QObject::connect(leitor, &TWQEdit::OnKeyDown, leitor, [&](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return)
            lido = leitor->text();
    });
    j.show();
    QApplication::setActiveWindow(&j);
    leitor->setFocus();
    for (QChar c : QStringLiteral("4711")) {
        relogio.avancar(3);
        QTest::keyClick(leitor, c.toLatin1());
    }
    // With the focus on the reader the child window's key handling sees it first.
    relogio.avancar(3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(lido, QStringLiteral("4711"));
    EXPECT_EQ(leitor->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), leitor);
    QApplication::restoreOverrideCursor();
}

TEST_F(TWQEditTest, AKeyDownHandlerCanSwallowAKey)
{
    QObject::connect(ed, &TWQEdit::OnKeyDown, ed, [](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_X)
            key = 0;
    });
    QTest::keyClicks(ed, QStringLiteral("axb"));
    EXPECT_EQ(ed->text(), QStringLiteral("ab"));
}

} // namespace
