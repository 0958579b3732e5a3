/*
 * Gives each panel a random six-digit identifier and no frame.
 */
#include "TWQDesignPanel.h"

#include <QRandomGenerator>

TWQDesignPanel::TWQDesignPanel(QWidget* owner)
    : QFrame(owner), m_identificador(QRandomGenerator::global()->bounded(100000, 1000000))
{
    setFrameShape(QFrame::NoFrame);
}
