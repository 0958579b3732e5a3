#pragma once

#include <QLabel>

// A picture that tells when the mouse comes over it and when it leaves, for hover effects
// such as the minimised-window tile's.
class TWQImage : public QLabel
{
    Q_OBJECT

public:
    explicit TWQImage(QWidget* parent = nullptr);

signals:
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
