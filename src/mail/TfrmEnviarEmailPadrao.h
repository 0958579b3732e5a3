#pragma once

#include "framework/TfMdiChild.h"

#include <QSet>

class EditorHtmlEmail;
class ListaDestinatarios;
class PainelEnvioEmail;
class ProgressoTrabalho;
namespace platform {
class TrabalhoSegundoPlano;
}
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QTableView;
class QToolButton;
class TWQButton;

// "Enviar Email": one message with an HTML body and at most one attached file, to recipients
// picked from clients, suppliers and representatives or typed in; each recipient gets a
// message of his own, through SMTP or through the desktop's mail program.
class TfrmEnviarEmailPadrao : public TfMdiChild
{
    Q_OBJECT

public:
    static const QString kCaminhoTela;

    explicit TfrmEnviarEmailPadrao(QWidget* owner);
    ~TfrmEnviarEmailPadrao() override;

    // How the report manager e-mails an exported report: the window as an ordinary modal
    // window with the subject, message and attachment filled in, freed when it closes.
    static int EnviarRelatorio(QWidget* dono, const QString& assunto, const QString& mensagem,
                               const QString& anexo);
    // The window while it exists.
    static TfrmEnviarEmailPadrao* frmEnviarEmailPadrao();

    // The PARAM group of the SMTP settings; "SMTP" unless the caller sets another.
    QString GrupoParametros() const { return m_grupo; }
    void setGrupoParametros(const QString& grupo) { m_grupo = grupo; }
    // Replaces the editor's whole document with the text.
    void DefinirMensagem(const QString& html);
    QString MensagemHtml() const;

    // Lower-cased, once; false when empty or already listed.
    bool AdicionarEmail(const QString& endereco, const QString& tipo);
    // Adds every address the query's EMAIL column returns.
    void AdicionarTodos(const QString& sql, const QString& tipo);

    ListaDestinatarios* cdsEmails() const { return m_cdsEmails; }
    PainelEnvioEmail* pfEnviarEmail() const { return m_painel; }
    EditorHtmlEmail* Editor() const { return m_editor; }
    // The send's worker and its progress display on the send panel.
    platform::TrabalhoSegundoPlano* Trabalho() const { return m_trabalho; }
    ProgressoTrabalho* Progresso() const { return m_progresso; }

    QTabWidget* pcPaginas = nullptr;
    TWQButton* btCliente = nullptr;
    TWQButton* btFornecedor = nullptr;
    TWQButton* btRepresentante = nullptr;
    TWQButton* btManual = nullptr;
    QCheckBox* ckSelecionarTodos = nullptr;
    QTableView* dbgEmails = nullptr;
    TWQButton* btRemover = nullptr;
    QLineEdit* edAssunto = nullptr;
    QLineEdit* feArquivo = nullptr;
    QToolButton* btProcurarArquivo = nullptr;
    TWQButton* btEnviarEmail = nullptr;
    TWQButton* btFechar = nullptr;

public slots:
    void reject() override;
    void btClienteClick();
    void btFornecedorClick();
    void btRepresentanteClick();
    void btManualClick();
    void btRemoverClick();
    void btEnviarEmailClick();
    void btnEnviarClick();

protected:
    void FormShow() override;
    // A message may be on the wire: the window waits for the send's end, and says what the
    // server may hold, before it closes.
    void closeEvent(QCloseEvent* event) override;

private:
    void montarTela();
    void enviarSmtp();
    void enviarProgramaEmail();
    void registrar(const QString& linha);
    void envioTerminou();
    void falhaAntesDeEnviar(const QString& mensagem);

    QString m_grupo = QStringLiteral("SMTP");
    ListaDestinatarios* m_cdsEmails = nullptr;
    EditorHtmlEmail* m_editor = nullptr;
    PainelEnvioEmail* m_painel = nullptr;
    platform::TrabalhoSegundoPlano* m_trabalho = nullptr;
    ProgressoTrabalho* m_progresso = nullptr;
    // Addresses (lower case) whose message went out whole without the server's answer.
    QSet<QString> m_talvezEnviados;
};
