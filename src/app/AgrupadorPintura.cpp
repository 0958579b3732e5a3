#include "AgrupadorPintura.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <QWidget>

AgrupadorPintura::AgrupadorPintura(QWidget* janela) : QObject(janela), m_janela(janela) {}

AgrupadorPintura::~AgrupadorPintura()
{
    // The window is going; a main window it sits in stays, and a request held back is the
    // only one it has: without it, it would never paint again.
    if (m_topo && m_topo != m_janela) {
        soltar();
        m_topo->removeEventFilter(this);
    }
}

void AgrupadorPintura::reter()
{
    if (m_retendo)
        return;
    // The window's top level changes when it is put into the main window's area.
    QWidget* topo = m_janela->window();
    if (topo != m_topo) {
        if (m_topo)
            m_topo->removeEventFilter(this);
        m_topo = topo;
        m_topo->installEventFilter(this);
    }
    m_retendo = true;
    m_desde.start();
}

void AgrupadorPintura::soltar()
{
    if (!m_retendo)
        return;
    m_retendo = false;
    if (m_fim.isActive())
        m_fim.stop();
    if (m_pedidoRetido) {
        m_pedidoRetido = false;
        // Qt posts no other request while it believes this one is pending.
        if (m_topo)
            QCoreApplication::postEvent(m_topo, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

bool AgrupadorPintura::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::UpdateRequest || !m_retendo || objeto != m_topo)
        return false;
    const qint64 resta = kQuadroMs - m_desde.elapsed();
    if (resta <= 0) {
        // The frame is over: this request paints, and so does one held before it.
        m_retendo = false;
        m_pedidoRetido = false;
        if (m_fim.isActive())
            m_fim.stop();
        return false;
    }
    m_pedidoRetido = true;
    if (!m_fim.isActive())
        m_fim.start(static_cast<int>(resta), Qt::PreciseTimer, this);
    return true;
}

void AgrupadorPintura::timerEvent(QTimerEvent* evento)
{
    if (evento->timerId() != m_fim.timerId()) {
        QObject::timerEvent(evento);
        return;
    }
    soltar();
}
