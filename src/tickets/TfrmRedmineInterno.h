#pragma once

#include <QDialog>
#include <memory>

class ClienteRedmine;
class TarefaInterna;
class ProgressoTrabalho;
namespace platform {
class TrabalhoSegundoPlano;
}
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// "Enviar Tarefa Redmine": the maker's staff files an internal task about the window in
// use, with a picture of the screen, under their own tracker key.
class TfrmRedmineInterno : public QDialog
{
    Q_OBJECT
public:
    TfrmRedmineInterno(QWidget* owner, const QString& classePrincipal, const QString& caminhoTela);
    ~TfrmRedmineInterno() override;

    // Makes every child window's "Criar Tarefa Redmine" open this window.
    static void Registrar();

    TarefaInterna& Tarefa() { return *m_tarefa; }
    // The send runs on this worker, with its progress display over the buttons' panel.
    platform::TrabalhoSegundoPlano* Trabalho() const { return m_trabalho; }
    ProgressoTrabalho* Progresso() const { return m_progresso; }

    QComboBox* cbProjeto = nullptr;
    QComboBox* cbTipo = nullptr;
    QComboBox* cbSituacao = nullptr;
    QComboBox* cbPrioridade = nullptr;
    QComboBox* cbAtribuido = nullptr;
    QLineEdit* edTitulo = nullptr;
    QPlainTextEdit* mmDescricao = nullptr;
    QTableWidget* dbgAnexo = nullptr;
    QToolButton* btAddAnexo = nullptr;
    QToolButton* btExcluirAnexo = nullptr;
    QToolButton* btAddImgTxt = nullptr;
    QLineEdit* edCaminhoTela = nullptr;
    QLineEdit* edTicket = nullptr;
    QComboBox* cbUsuario = nullptr;
    QPushButton* btAlterarUsuario = nullptr;
    QCheckBox* cbImagemTela = nullptr;
    QWidget* pnBotoes = nullptr;
    QPushButton* btEnviar = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void FormShow();
    void reject() override;
    void btAlterarUsuarioClick();
    void btAddAnexoClick();
    void btExcluirAnexoClick();
    void btAddImgTxtClick();
    void btEnviarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void montarTela();
    void mostrarListas();
    void mostrarTarefa();
    void mostrarAnexos();
    void habilitar(bool pronta);
    void lerTarefa();

    std::unique_ptr<ClienteRedmine> m_cliente;
    std::unique_ptr<TarefaInterna> m_tarefa;
    bool m_mostrada = false;
    platform::TrabalhoSegundoPlano* m_trabalho = nullptr;
    ProgressoTrabalho* m_progresso = nullptr;
};
