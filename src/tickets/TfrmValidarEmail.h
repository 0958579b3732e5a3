#pragma once

#include <QDialog>

class CadastroTicket;
class QLineEdit;
class QPushButton;

// "Validar Email": the code the services host sent to the e-mail address.
class TfrmValidarEmail : public QDialog
{
    Q_OBJECT
public:
    TfrmValidarEmail(QWidget* pai, CadastroTicket& cadastro, const QString& email);

    QLineEdit* edCodValidacaoEmail = nullptr;
    QPushButton* btValidarEmail = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btValidarEmailClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CadastroTicket& m_cadastro;
    QString m_email;
};
