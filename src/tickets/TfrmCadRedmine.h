#pragma once

#include <QDialog>
#include <memory>

class CadastroTicket;
class ClienteRedmine;
class TdmIbAcesso;
class ProgressoTrabalho;
class QFrame;
namespace platform {
class TrabalhoSegundoPlano;
}
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// "Cadastro de Ticket": a customer's support ticket about the window it was opened from,
// with the requester, attachments and a picture of that window.
class TfrmCadRedmine : public QDialog
{
    Q_OBJECT
public:
    // Reads the ticket settings (a missing one throws, naming it) and takes the picture of
    // the owner before anything of this window shows.
    TfrmCadRedmine(QWidget* owner, const QString& codigoEmpresa, const QString& usuario,
                   const QString& classePrincipal, const QString& caminhoTela);
    ~TfrmCadRedmine() override;

    // Makes every child window's "Ticket › Criar" open this window.
    static void Registrar();

    CadastroTicket& Cadastro() { return *m_cadastro; }
    // The send runs on this worker, with its progress display over the buttons' panel.
    platform::TrabalhoSegundoPlano* Trabalho() const { return m_trabalho; }
    ProgressoTrabalho* Progresso() const { return m_progresso; }

    QLineEdit* edNomeCompleto = nullptr;
    QLineEdit* edEmailUsuario = nullptr;
    QPushButton* btAtuCadSolicitante = nullptr;
    QLineEdit* dbTitulo = nullptr;
    QPlainTextEdit* dbDescricao = nullptr;
    QTableWidget* dbgAnexo = nullptr;
    QToolButton* btAddAnexo = nullptr;
    QToolButton* btExcluirAnexo = nullptr;
    QToolButton* btAddImgTxt = nullptr;
    QCheckBox* cbEnviarImgTela = nullptr;
    QFrame* pnBotoes = nullptr;
    QPushButton* btAddTarefaRedmine = nullptr;
    QPushButton* bitFechar = nullptr;

public slots:
    void FormShow();
    void btAtuCadSolicitanteClick();
    void btAddAnexoClick();
    void btExcluirAnexoClick();
    void btAddImgTxtClick();
    void btAddTarefaRedmineClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void montarTela();
    void mostrarSolicitante();
    void iniciarTicketSeCompleto();
    void mostrarAnexos();
    void habilitar(bool pronto);
    void enviado(const QString& aviso);

    std::unique_ptr<ClienteRedmine> m_cliente;
    std::unique_ptr<TdmIbAcesso> m_acesso;
    std::unique_ptr<CadastroTicket> m_cadastro;
    bool m_mostrada = false;
    platform::TrabalhoSegundoPlano* m_trabalho = nullptr;
    ProgressoTrabalho* m_progresso = nullptr;
};
