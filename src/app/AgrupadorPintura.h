#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

// A scan changes its window many times within a few milliseconds: each key the scanner
// types, its grey row, the box's fields, its answer. Painted one by one, each change costs a
// whole pass of the window's painting. While a hold is on, the paint requests of the
// window's top level wait for the answer that ends it, at most one frame from the hold's
// start: a code typed within a frame is painted once, a quick answer is painted once with
// its row and fields, and a slow one leaves the grey row on screen within the frame, as it
// would have been.
class AgrupadorPintura : public QObject
{
public:
    // One frame of a 60 Hz screen: a change shown this much later is not seen as later.
    static constexpr int kQuadroMs = 16;

    explicit AgrupadorPintura(QWidget* janela);
    ~AgrupadorPintura() override;

    // Starts a hold, unless one is on (a hold is never stretched past its frame).
    void reter();
    // Ends the hold; what waited is painted at the loop's next pass.
    void soltar();
    bool retendo() const { return m_retendo; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void timerEvent(QTimerEvent* evento) override;

private:
    QWidget* m_janela;
    QPointer<QWidget> m_topo; // the top level whose paint requests are held
    QElapsedTimer m_desde;
    QBasicTimer m_fim;
    bool m_retendo = false;
    bool m_pedidoRetido = false;
};
