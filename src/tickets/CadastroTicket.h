#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class ClienteRedmine;
class TdmAcesso;

// A customer's support ticket: the requester (name and e-mail from the access database,
// the e-mail proven by a code the services host sends), the attachments, the screen picture
// and the creation in the tracker with the company's custom fields.
class CadastroTicket
{
public:
    static constexpr int kProjeto = 124;
    static constexpr int kTipo = 40;
    static constexpr int kSituacao = 1;
    static constexpr int kPrioridade = 2;

    struct Anexo
    {
        QString caminhoArquivo;
        QString nomeArq;
        QString token;
    };
    struct Solicitante
    {
        QString nomeCompleto;
        QString email;
        bool emailValidado = false;
        int idTracker = 0;
    };
    struct RespostaServico
    {
        bool sucesso = false;
        QString mensagem;
    };

    // `acesso` is the window's private access module; `formulario` the calling window's name.
    CadastroTicket(ClienteRedmine& cliente, TdmAcesso& acesso, const QString& empresa, const QString& usuario,
                   const QString& caminhoTela, const QString& formulario);

    // --- requester ---
    // LerSolicitante, then BuscarSolicitanteTracker.
    void CarregarSolicitante();
    // Name and e-mail from the access database (the window's thread: its connection).
    void LerSolicitante();
    // The requester's tracker user through the maker's API (a request: the window's worker).
    void BuscarSolicitanteTracker();
    const Solicitante& DadosSolicitante() const { return m_solicitante; }
    bool SolicitanteCompleto() const;
    // The tracker user of that e-mail through the maker's API, 0 when none or not exactly one.
    int BuscarUsuarioTracker(const QString& email);
    // The first of the three checks that fails, as its warning text; empty when all pass.
    static QString VerificarSolicitante(const QString& nome, const QString& sobrenome, const QString& email);
    // True when the e-mail needs a code before it is stored.
    bool PrecisaValidar(const QString& email) const;
    RespostaServico SolicitarCodigo(const QString& email, const QString& nomeCompleto);
    RespostaServico ValidarCodigo(const QString& email, const QString& codigo);
    // Stores name and e-mail when they changed, loads the requester again and creates the
    // tracker user when there is none. A creation that fails throws ESistemaError saying so;
    // the data stays stored and the creation is tried again at the next ticket.
    void GravarSolicitante(const QString& nome, const QString& sobrenome, const QString& email);
    // GravarSolicitante's two halves: the access database (the window's thread: its
    // connection), then the tracker user looked up and created when missing (requests: the
    // window's worker).
    void GravarDadosSolicitante(const QString& nome, const QString& sobrenome, const QString& email);
    void GarantirUsuarioTracker(const QString& nome, const QString& sobrenome);
    // Creates the requester's tracker user through the maker's API and reads its id; throws
    // ESistemaError naming the e-mail when that fails.
    void CriarUsuarioTracker(const QString& nome, const QString& sobrenome);

    // --- ticket ---
    void NovoTicket();
    bool Pronto() const { return m_pronto; }
    bool Enviado() const { return m_enviado; }
    // False when that path is already listed.
    bool AdicionarAnexo(const QString& caminho);
    void RemoverAnexo(int indice);
    const QList<Anexo>& Anexos() const { return m_anexos; }
    QString Descricao(const QString& digitada, bool enviarImagem) const;
    // The first check before a send that fails, as its warning text; empty when all pass.
    QString ProblemaEnvio(const QString& titulo, const QString& descricao) const;
    // The requests of a send, asking nothing, for the window's worker: creates the requester's
    // tracker user when there is none yet (a failure goes to AvisoObservador and the ticket goes
    // without the watcher), uploads what is not uploaded yet and creates the ticket. A request
    // asked to stop throws platform::ErroCancelado before the next one; other errors pass up.
    // Tokens of uploads made stay, so a later send does not upload them again.
    void Transmitir(const QString& titulo, const QString& descricao, bool enviarImagem);
    // Checks (warning and false), Transmitir, then tells what happened: the watcher's failure
    // and "<type> #<id> criado com Sucesso."; errors pass up and nothing is reported created.
    bool Enviar(const QString& titulo, const QString& descricao, bool enviarImagem);
    // After Transmitir: the ticket's type as the tracker named it, the watcher's failure (empty
    // when none), and whether a creation request was cut before its answer came.
    QString TipoCriado() const { return m_tipoCriado; }
    QString AvisoObservador() const { return m_avisoObservador; }
    QString MensagemCriado() const;
    // How a cancelled send left things, as the user is told.
    QString MensagemCancelado() const;
    // A failed send's error, with what it means for the ticket (the creation's answer lost).
    QString MensagemErro(const QString& erro) const;
    // The creation went out and no answer was read: the tracker may hold the ticket, and the
    // next send looks it up by the ticket's mark before creating another.
    bool CriacaoIncerta() const { return m_criando; }
    // The line of the description that marks this ticket (empty before NovoTicket).
    QString LinhaMarca() const;
    QString Marca() const { return m_marca; }
    // Takes the mark of an earlier send of this ticket whose answer never came (another
    // window, before the program ended): the next send looks for it in the tracker first.
    void RetomarMarca(const QString& marca);
    int IdCriado() const { return m_idCriado; }
    QJsonObject CorpoCriacao(const QString& titulo, const QString& descricao, bool enviarImagem) const;

private:
    ClienteRedmine& m_cliente;
    TdmAcesso& m_acesso;
    QString m_empresa;
    QString m_usuario;
    QString m_caminhoTela;
    QString m_formulario;
    Solicitante m_solicitante;
    QList<Anexo> m_anexos;
    bool m_pronto = false;
    bool m_enviado = false;
    int m_idCriado = 0;
    QString m_tipoCriado;
    QString m_avisoObservador;
    // The creation request went out and no answer was read: the tracker may hold the ticket.
    bool m_criando = false;
    // The last send found the ticket an earlier one had created.
    bool m_encontrado = false;
    QString m_marca;
    int ProcurarPelaMarca();
};
