#pragma once

#include <QDialog>

class CadastroTicket;
class ProgressoTrabalho;
namespace platform {
class TrabalhoSegundoPlano;
}
class QLineEdit;
class QPushButton;

// "Validar Email": the code the services host sent to the e-mail address.
class TfrmValidarEmail : public QDialog
{
    Q_OBJECT
public:
    TfrmValidarEmail(QWidget* pai, CadastroTicket& cadastro, const QString& email);
    ~TfrmValidarEmail() override;

    // The check runs on this worker, with its progress display over the buttons' panel.
    platform::TrabalhoSegundoPlano* Trabalho() const { return m_trabalho; }
    ProgressoTrabalho* Progresso() const { return m_progresso; }

    QLineEdit* edCodValidacaoEmail = nullptr;
    QWidget* pnBotoes = nullptr;
    QPushButton* btValidarEmail = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btValidarEmailClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CadastroTicket& m_cadastro;
    QString m_email;
    platform::TrabalhoSegundoPlano* m_trabalho = nullptr;
    ProgressoTrabalho* m_progresso = nullptr;
};
