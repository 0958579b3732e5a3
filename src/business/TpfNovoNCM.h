#pragma once

#include <QDialog>

class QLineEdit;
class TWQButton;

// The panel form "Novo NCM": the section's code, the four digits that complete the item's
// code, its description and tributary unit. It only collects; the window stores.
// (Stands in for the suite's panel form until that control is in the controls layer.)
class TpfNovoNCM : public QDialog
{
    Q_OBJECT
public:
    explicit TpfNovoNCM(QWidget* parent);

    QLineEdit* edSecao = nullptr;
    QLineEdit* edNCM = nullptr;
    QLineEdit* edDescNCM = nullptr;
    QLineEdit* edUNTrib = nullptr;
    TWQButton* btOK = nullptr;
    TWQButton* btFechar = nullptr;

    void Limpar();

signals:
    void Confirmado();
};
