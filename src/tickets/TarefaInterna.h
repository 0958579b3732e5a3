#pragma once

#include "CadastroTicket.h"

#include <QList>
#include <QString>

class ClienteRedmine;

// The maker's staff task about the window in use: the staff member's own tracker key (from
// the settings or a login), the lists the task is chosen from, and the creation.
class TarefaInterna
{
public:
    static constexpr int kProjeto = 83;
    static constexpr int kTipo = 15;
    static constexpr int kSituacao = 1;
    static constexpr int kPrioridade = 2;
    static constexpr int kObservador = 17;

    struct Item
    {
        int id = 0;
        QString desc;
    };
    struct Projeto
    {
        int id = 0;
        QString nome;
        int pai = 0;
        int nivel = 0;
    };

    TarefaInterna(ClienteRedmine& cliente, const QString& caminhoTela, const QString& formulario);

    QString Chave() const { return m_chave; }
    int IdUsuario() const { return m_idUsuario; }
    QString CaminhoTela() const { return m_caminhoTela; }

    // The maker's user list; an empty answer is an error.
    void CarregarUsuariosApi();
    // Projects, the key's user and its projects, statuses, types, assignable people, priorities.
    void CarregarListas();
    // Checks, the tracker's login and the maker's list; boxes tell what failed and false keeps
    // the previous key. On success the lists are loaded when the key changed and a new task starts.
    bool Logar(const QString& usuario, const QString& senha);
    // Logar's halves without boxes: the checks' warning (empty when none), on the window; then
    // the requests, on the window's worker, returning why the tracker refused (empty when the
    // key was taken). A failure or a cancellation while the lists load keeps the previous key.
    static QString ProblemaLogin(const QString& usuario, const QString& senha);
    QString Autenticar(const QString& usuario, const QString& senha);
    void NovaTarefa();
    bool Pronta() const { return m_pronta; }

    const QList<Item>& Usuarios() const { return m_usuarios; }
    const QList<Projeto>& TodosProjetos() const { return m_todosProjetos; }
    const QList<Item>& Projetos() const { return m_projetos; }
    const QList<Item>& Tipos() const { return m_tipos; }
    const QList<Item>& Situacoes() const { return m_situacoes; }
    const QList<Item>& Prioridades() const { return m_prioridades; }
    const QList<Item>& Atribuiveis() const { return m_atribuiveis; }

    // The task in progress.
    int idProjeto = 0, idTipo = 0, idSituacao = 0, idPrioridade = 0, idAtribuido = 0;

    bool AdicionarAnexo(const QString& caminho);
    void RemoverAnexo(int indice);
    const QList<CadastroTicket::Anexo>& Anexos() const { return m_anexos; }
    QString Descricao(const QString& caminhoTela, const QString& digitada, bool enviarImagem) const;
    // The first check before a send that fails, as its warning text; empty when all pass.
    QString ProblemaEnvio(const QString& titulo, const QString& descricao) const;
    // The requests of a send, asking nothing, for the window's worker: the picture, uploads not
    // made yet, creation. Returns "<type> #<id>". A request asked to stop throws
    // platform::ErroCancelado before the next one; tokens of uploads made stay.
    QString Transmitir(const QString& caminhoTela, const QString& titulo, const QString& descricao,
                       bool enviarImagem);
    // Checks (warning and empty), then Transmitir.
    QString Enviar(const QString& caminhoTela, const QString& titulo, const QString& descricao,
                   bool enviarImagem);
    // How a cancelled send left things, as the user is told.
    QString MensagemCancelado() const;
    // A failed send's error, with what it means for the task (the creation's answer lost).
    QString MensagemErro(const QString& erro) const;
    // The creation went out and no answer was read: the tracker may hold the task, and the
    // next send looks it up by the task's mark before creating another.
    bool CriacaoIncerta() const { return m_criando; }
    // The last send found the task an earlier one had created (Transmitir's answer is that one).
    bool Encontrada() const { return m_encontrada; }
    // The line of the description that marks this task.
    QString LinhaMarca() const;
    QString Marca() const { return m_marca; }
    // Takes the mark of an earlier send of this task whose answer never came (a window since
    // closed): the next send looks for it in the tracker first.
    void RetomarMarca(const QString& marca);

    // This computer's address as the database path shows it instead of "localhost".
    static QString EnderecoIp();

private:
    QString chave() const;

    ClienteRedmine& m_cliente;
    QString m_caminhoTela;
    QString m_formulario;
    QString m_chave;
    int m_idUsuario = 0;
    bool m_pronta = false;
    // The creation request went out and no answer was read: the tracker may hold the task.
    bool m_criando = false;
    bool m_encontrada = false;
    // The task's own mark, written in its description.
    QString m_marca;
    // "<type> #<id>" of the task carrying the mark; empty when the tracker has none.
    QString ProcurarPelaMarca();
    QList<Item> m_usuarios, m_projetos, m_tipos, m_situacoes, m_prioridades, m_atribuiveis;
    QList<Projeto> m_todosProjetos;
    QList<CadastroTicket::Anexo> m_anexos;
};
