/*
 * Re-emits the mouse's enter and leave events as signals, after the label's own handling.
 */
#include "TWQImage.h"

TWQImage::TWQImage(QWidget* parent) : QLabel(parent) {}

void TWQImage::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    emit OnMouseEnter();
}

void TWQImage::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    emit OnMouseLeave();
}
