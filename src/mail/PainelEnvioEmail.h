#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TWQButton;

// "Envio de Email": how to send, the SMTP password, the send button and the log.
class PainelEnvioEmail : public QDialog
{
    Q_OBJECT

public:
    explicit PainelEnvioEmail(QWidget* parent);

    // Adds a line to the log and shows it at once, also while a send is running.
    void Registrar(const QString& linha);

    QRadioButton* rbSmtp = nullptr;
    QRadioButton* rbOutlook = nullptr;
    QLineEdit* edSenha = nullptr;
    TWQButton* btnEnviar = nullptr;
    QPlainTextEdit* mmLog = nullptr;
    TWQButton* btFechar = nullptr;
};
