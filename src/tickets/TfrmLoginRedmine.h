#pragma once

#include <QDialog>

class TarefaInterna;
class QLineEdit;
class QPushButton;

// "Login Redmine": the staff member's tracker user and password, exchanged for a key.
class TfrmLoginRedmine : public QDialog
{
    Q_OBJECT
public:
    TfrmLoginRedmine(QWidget* pai, TarefaInterna& tarefa);

    QLineEdit* edUsuario = nullptr;
    QLineEdit* edSenha = nullptr;
    QPushButton* btLogar = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btLogarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TarefaInterna& m_tarefa;
};
