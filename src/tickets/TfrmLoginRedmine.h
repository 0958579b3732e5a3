#pragma once

#include <QDialog>

class TarefaInterna;
class ProgressoTrabalho;
namespace platform {
class TrabalhoSegundoPlano;
}
class QLineEdit;
class QPushButton;

// "Login Redmine": the staff member's tracker user and password, exchanged for a key on the
// window's worker, with its progress display over the buttons' panel.
class TfrmLoginRedmine : public QDialog
{
    Q_OBJECT
public:
    TfrmLoginRedmine(QWidget* pai, TarefaInterna& tarefa);
    ~TfrmLoginRedmine() override;

    platform::TrabalhoSegundoPlano* Trabalho() const { return m_trabalho; }
    ProgressoTrabalho* Progresso() const { return m_progresso; }

    QLineEdit* edUsuario = nullptr;
    QLineEdit* edSenha = nullptr;
    QWidget* pnBotoes = nullptr;
    QPushButton* btLogar = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btLogarClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TarefaInterna& m_tarefa;
    platform::TrabalhoSegundoPlano* m_trabalho = nullptr;
    ProgressoTrabalho* m_progresso = nullptr;
};
