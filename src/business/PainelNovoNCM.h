#pragma once

#include "controls/TWQDesignPanel.h"

class QLineEdit;
class TWQButton;

// The fields of the panel form "Novo NCM": the section's code, the four digits that complete
// the item's code, its description and tributary unit. It only collects; the window stores.
class PainelNovoNCM : public TWQDesignPanel
{
    Q_OBJECT
public:
    explicit PainelNovoNCM(QWidget* owner);

    QLineEdit* edSecao = nullptr;
    QLineEdit* edNCM = nullptr;
    QLineEdit* edDescNCM = nullptr;
    QLineEdit* edUNTrib = nullptr;
    TWQButton* btOK = nullptr;
    TWQButton* btFechar = nullptr;

    void Limpar();
};
