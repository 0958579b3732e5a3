/*
 * Filters key presses for the whole application while the object lives: printable text builds up
 * in m_atual and each Return or Enter moves it to m_codigos, with both kinds of keys swallowed.
 */
#include "RetentorBipagens.h"

#include <QApplication>
#include <QKeyEvent>

RetentorBipagens::RetentorBipagens()
{
    qApp->installEventFilter(this);
}

RetentorBipagens::~RetentorBipagens()
{
    qApp->removeEventFilter(this);
}

bool RetentorBipagens::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* tecla = static_cast<QKeyEvent*>(event);
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
        // An Enter with nothing typed before it is still swallowed, but it adds no empty code.
        if (!m_atual.isEmpty())
            m_codigos.append(m_atual);
        m_atual.clear();
        return true;
    }
    const QString texto = tecla->text();
    // Space stays with the box: it is how the focused button is pressed on purpose.
    if (!texto.isEmpty() && texto.at(0).isPrint() && texto != QStringLiteral(" ")) {
        m_atual += texto;
        return true;
    }
    return QObject::eventFilter(watched, event);
}
