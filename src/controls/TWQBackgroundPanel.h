#pragma once

#include <QFrame>
#include <QImage>
#include <QPointer>

// Covers its window with a dimmed picture of it, so that a waiting window on top stands out
// and the controls underneath cannot be used. Hidden until Capturar.
class TWQBackgroundPanel : public QFrame
{
    Q_OBJECT

public:
    // owner: the window to cover.
    explicit TWQBackgroundPanel(QWidget* owner);

    // Takes the picture of the owner, applies brightness and contrast (percentages, 0 for
    // none) and lays the panel over the owner's whole client area.
    void Capturar(int brilho, int contraste);
    QImage Imagem() const { return m_imagem; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_dono;
    QImage m_imagem;
};
