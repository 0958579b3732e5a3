#pragma once

#include <QDialog>

class CadastroTicket;
class QLineEdit;
class QPushButton;

// "Dados Solicitante": the requester's name, surname and e-mail; a new e-mail is proven by
// a code before anything is stored.
class TfrmDadosSolicitante : public QDialog
{
    Q_OBJECT
public:
    TfrmDadosSolicitante(QWidget* pai, CadastroTicket& cadastro);

    QLineEdit* edNomeSolicitante = nullptr;
    QLineEdit* edSobrenomeSolicitante = nullptr;
    QLineEdit* edEmailSolicitante = nullptr;
    QPushButton* btGravarDadosSolicitante = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btGravarDadosSolicitanteClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CadastroTicket& m_cadastro;
};
