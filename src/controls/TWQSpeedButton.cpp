#include "TWQSpeedButton.h"

#include <QIcon>
#include <QPixmap>

TWQSpeedButton::TWQSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TWQSpeedButton::setIcon(const QImage& icon)
{
    m_icon = icon;
    if (icon.width() > 0) {
        // The style draws the icon in every state, greyed when disabled, and keeps a checked
        // button down across being disabled and enabled again.
        setIconSize(icon.size());
        QToolButton::setIcon(QIcon(QPixmap::fromImage(icon)));
        setToolButtonStyle(text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    } else {
        QToolButton::setIcon(QIcon());
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}
