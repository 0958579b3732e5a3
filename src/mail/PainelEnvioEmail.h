#pragma once

#include <QDialog>

class QFrame;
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

    // Adds a line to the log; a send runs on a worker, so the window paints it at once.
    void Registrar(const QString& linha);

    QRadioButton* rbSmtp = nullptr;
    QRadioButton* rbOutlook = nullptr;
    QLineEdit* edSenha = nullptr;
    TWQButton* btnEnviar = nullptr;
    QPlainTextEdit* mmLog = nullptr;
    // Holds "Fechar"; the progress display of a send covers the panel from here.
    QFrame* pnBotoes = nullptr;
    TWQButton* btFechar = nullptr;
};
