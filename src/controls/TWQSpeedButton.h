#pragma once

#include <QImage>
#include <QToolButton>

// A tool-bar button showing a full-colour PNG where the plain speed button shows its glyph;
// without one it is the plain button. It takes no focus, as speed buttons never do.
class TWQSpeedButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TWQSpeedButton(QWidget* parent = nullptr);

    QImage Icon() const { return m_icon; }
    void setIcon(const QImage& icon);
    using QToolButton::setIcon;

    bool Flat() const { return autoRaise(); }
    void setFlat(bool plano) { setAutoRaise(plano); }

private:
    QImage m_icon;
};
