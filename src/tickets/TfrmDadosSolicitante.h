#pragma once

#include <QDialog>

class CadastroTicket;
class ProgressoTrabalho;
namespace platform {
class TrabalhoSegundoPlano;
}
class QLineEdit;
class QPushButton;

// "Dados Solicitante": the requester's name, surname and e-mail; a new e-mail is proven by
// a code before anything is stored. The code's request and the tracker user's lookup and
// creation run on the window's worker, with its progress display over the buttons' panel.
class TfrmDadosSolicitante : public QDialog
{
    Q_OBJECT
public:
    TfrmDadosSolicitante(QWidget* pai, CadastroTicket& cadastro);
    ~TfrmDadosSolicitante() override;

    platform::TrabalhoSegundoPlano* Trabalho() const { return m_trabalho; }
    ProgressoTrabalho* Progresso() const { return m_progresso; }

    QLineEdit* edNomeSolicitante = nullptr;
    QLineEdit* edSobrenomeSolicitante = nullptr;
    QLineEdit* edEmailSolicitante = nullptr;
    QWidget* pnBotoes = nullptr;
    QPushButton* btGravarDadosSolicitante = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btGravarDadosSolicitanteClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void validarEGravar(const QString& nome, const QString& sobrenome, const QString& email);
    void gravar(const QString& nome, const QString& sobrenome, const QString& email);
    void habilitar(bool sim);

    CadastroTicket& m_cadastro;
    platform::TrabalhoSegundoPlano* m_trabalho = nullptr;
    ProgressoTrabalho* m_progresso = nullptr;
};
