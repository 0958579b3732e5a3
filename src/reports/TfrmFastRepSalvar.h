/*
 * Declares the save-options dialog. Opcao holds the chosen button id once btSalvarClick has run,
 * and 0 before that.
 */
#pragma once

#include "framework/TfMdiChild.h"

class QRadioButton;
class QButtonGroup;
class TWQButton;

// Asks how the designer saves a report; "OK" is the only way out.
class TfrmFastRepSalvar : public TfMdiChild
{
    Q_OBJECT
public:
    explicit TfrmFastRepSalvar(QWidget* owner = nullptr);

    int Opcao() const { return m_opcao; }
    QButtonGroup* rgSalvar() const { return m_rgSalvar; }
    TWQButton* btSalvar() const { return m_btSalvar; }
    void btSalvarClick();
    void reject() override;

protected:
    bool FormKeyPress(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int m_opcao = 0;
    // Stays false until btSalvarClick runs; reject() and closeEvent do not close while it is
    // false.
    bool m_podeFechar = false;
    QButtonGroup* m_rgSalvar = nullptr;
    TWQButton* m_btSalvar = nullptr;
};
