#include "app/EstiloCampoEmCache.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Largest difference of one colour channel between two pictures of one size.
int diferenca(const QImage& a, const QImage& b)
{
    int maior = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            maior = std::max({maior, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return maior;
}

// A field drawn from the cache looks as the style draws it, in every state the scanning
// window shows, and a new colour or size is drawn anew rather than taken from the cache.
TEST(EstiloCampoEmCache, AFieldLooksAsTheStyleDrawsItInEveryState)
{
    EstiloCampoEmCache estilo;
    QWidget janela;
    auto* layout = new QHBoxLayout(&janela);
    auto* comum = new QLineEdit(&janela);
    auto* guardado = new QLineEdit(&janela);
    guardado->setStyle(&estilo);
    layout->addWidget(comum);
    layout->addWidget(guardado);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));

    const auto comparar = [&](const char* caso) {
        ASSERT_EQ(comum->size(), guardado->size()) << caso;
        const QImage a = comum->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage b = guardado->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_LE(diferenca(a, b), 2) << caso;
    };
    const auto paraOsDois = [&](const std::function<void(QLineEdit*)>& f) {
        f(comum);
        f(guardado);
    };
    comum->clearFocus(); // the first field takes the focus when the window shows
    QApplication::processEvents();
    comparar("empty");
    // With the focus (a highlighted frame), each in its turn.
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    comum->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(comum->hasFocus());
    const QImage comFoco = comum->grab().toImage().convertToFormat(QImage::Format_RGB32);
    guardado->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(guardado->hasFocus());
    EXPECT_LE(diferenca(comFoco, guardado->grab().toImage().convertToFormat(QImage::Format_RGB32)), 2) << "focused";
    guardado->clearFocus();
    QApplication::processEvents();
    paraOsDois([](QLineEdit* e) { e->setText(QStringLiteral("123456")); });
    comparar("with text");
    paraOsDois([](QLineEdit* e) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(255, 255, 147));
        p.setColor(QPalette::Text, Qt::blue);
        e->setPalette(p);
        e->setReadOnly(true);
    });
    comparar("read-only, yellow");
    paraOsDois([](QLineEdit* e) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, Qt::red);
        e->setPalette(p);
    });
    comparar("red");
    paraOsDois([](QLineEdit* e) { e->setEnabled(false); });
    comparar("disabled");
    paraOsDois([](QLineEdit* e) {
        e->setEnabled(true);
        e->setMinimumHeight(40);
    });
    QApplication::processEvents();
    comparar("taller");
}

} // namespace
