#pragma once

#include <QFrame>

// The panel a panel form shows in its window: a plain panel without outer bevel, drawn on
// the owning window with the dialog's controls and moved into the dialog at run time.
class TWQDesignPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int Identificador READ Identificador)

public:
    explicit TWQDesignPanel(QWidget* owner = nullptr);

    // Tells copies of a panel apart; between 100000 and 999999.
    int Identificador() const { return m_identificador; }

private:
    int m_identificador;
};
