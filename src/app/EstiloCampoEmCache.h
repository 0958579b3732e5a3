#pragma once

#include <QProxyStyle>

// The application's style, with the panel of a line edit (its rounded, antialiased frame
// and background) drawn once per size, state and palette and copied from then on. The
// scanning window repaints its code field and pairs counter at every scan, and drawing the
// frame anew cost more than the rest of their painting.
class EstiloCampoEmCache : public QProxyStyle
{
    Q_OBJECT
public:
    EstiloCampoEmCache();

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcao, QPainter* pintor,
                       const QWidget* widget = nullptr) const override;
};
