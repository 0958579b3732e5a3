/*
 * Builds and sends a staff task about the current window to the tracker: it loads the maker's
 * users and the tracker's lists, logs a staff member in to take their key, collects attachments,
 * and creates the issue with a description carrying the database details and a unique mark. The
 * mark and m_criando together survive a creation whose answer was lost: the next Transmitir
 * searches the tracker by the mark before creating again, and uploads already holding a token are
 * not sent twice. CarregarUsuariosApi must precede CarregarListas and Autenticar, which filter
 * against its list.
 */
#include "TarefaInterna.h"

#include "ClienteRedmine.h"
#include "ImagemTela.h"
#include "PesquisaTickets.h"
#include "RotinasTicket.h"
#include "core/ESistemaError.h"
#include "core/TSistema.h"
#include "framework/ErroHttp.h"

#include "platform/TrabalhoSegundoPlano.h"

#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace {
using V = RotinasTicket;
const QString kQuebra = QStringLiteral("\r\n");

void ordenarPorNome(QList<TarefaInterna::Item>& lista)
{
    // Stable and locale-aware: names that compare equal keep the tracker's order, and accented
    // names sort as the user's locale does.
    std::stable_sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.desc, b.desc) < 0;
    });
}
} // namespace

// Every '&' is dropped from the screen path, so "&Cadastros > &Clientes" is stored as "Cadastros >
// Clientes"; the key starts as the one in the client's configuration.
TarefaInterna::TarefaInterna(ClienteRedmine& cliente, const QString& caminhoTela, const QString& formulario)
    : m_cliente(cliente), m_caminhoTela(QString(caminhoTela).remove(QLatin1Char('&'))),
      m_formulario(formulario), m_chave(cliente.Configuracao().chavePessoal)
{
}

QString TarefaInterna::chave() const
{
    // The key percent-encoded for a query string, so characters such as "+" or "&" in it do not
    // split the URL.
    return V::CodificarValor(m_chave);
}

void TarefaInterna::CarregarUsuariosApi()
{
    // Cleared first, so a failed reading leaves no stale users; each name is the first and last
    // name joined by one blank.
    m_usuarios.clear();
    const QJsonObject r =
        m_cliente.ConsultarApi(m_cliente.UrlApi(QStringLiteral("/v2/index.php/redmine/usuario/listar")),
                               QStringLiteral("Usuários Redmine"));
    for (const QJsonValue& v : r.value(QStringLiteral("users")).toArray()) {
        const QJsonObject u = v.toObject();
        m_usuarios.append({u.value(QStringLiteral("id")).toInt(),
                           u.value(QStringLiteral("firstname")).toString() + QLatin1Char(' ') +
                               u.value(QStringLiteral("lastname")).toString()});
    }
    // An empty list would make every login fail the membership check in Autenticar, so it is
    // reported here.
    if (m_usuarios.isEmpty())
        throw ESistemaError(QStringLiteral("Erro na consulta da listagem dos usuários do Redmine."));
    ordenarPorNome(m_usuarios);
}

void TarefaInterna::CarregarListas()
{
    // All lists are emptied before any request, so a failure partway leaves the ones not yet read
    // empty.
    m_todosProjetos.clear();
    m_projetos.clear();
    m_situacoes.clear();
    m_tipos.clear();
    m_atribuiveis.clear();
    m_prioridades.clear();

    const QJsonObject projetos = m_cliente.ConsultarTracker(
        m_cliente.UrlTracker(QStringLiteral("/projects.json?limit=100&key=")) + chave(),
        QStringLiteral("Projetos"));
    for (const QJsonValue& v : projetos.value(QStringLiteral("projects")).toArray()) {
        const QJsonObject p = v.toObject();
        m_todosProjetos.append(
            {p.value(QStringLiteral("id")).toInt(), p.value(QStringLiteral("name")).toString(),
             p.value(QStringLiteral("parent")).toObject().value(QStringLiteral("id")).toInt(), 0});
    }
    for (Projeto& p : m_todosProjetos) {
        // Ancestors by the parent ids; a cycle or a missing parent ends the walk.
        int pai = p.pai;
        // nivel counts ancestors, so a project whose parent's parent has no parent gets 2. The
        // walk stops after as many steps as there are projects, so a parent cycle cannot loop
        // forever.
        while (pai != 0 && p.nivel < m_todosProjetos.size()) {
            const auto it = std::find_if(m_todosProjetos.cbegin(), m_todosProjetos.cend(),
                                         [&](const Projeto& x) { return x.id == pai; });
            if (it == m_todosProjetos.cend()) break;
            ++p.nivel;
            pai = it->pai;
        }
    }

    const QJsonObject atual = m_cliente.ConsultarTracker(
        m_cliente.UrlTracker(QStringLiteral("/users/current.json?include=memberships,groups&key=")) + chave(),
        QStringLiteral("Projetos"));
    const QJsonObject user = atual.value(QStringLiteral("user")).toObject();
    m_idUsuario = user.value(QStringLiteral("id")).toInt();
    QList<int> meus;
    for (const QJsonValue& v : user.value(QStringLiteral("memberships")).toArray())
        meus.append(
            v.toObject().value(QStringLiteral("project")).toObject().value(QStringLiteral("id")).toInt());
    // Only member projects are offered, in the tracker's order, indented three blanks per level:
    // level 2 gets six blanks before the name.
    for (const Projeto& p : m_todosProjetos)
        if (meus.contains(p.id)) m_projetos.append({p.id, QString(p.nivel * 3, QLatin1Char(' ')) + p.nome});

    m_situacoes = {{1, QStringLiteral("Nova")}, {2, QStringLiteral("Em andamento")}};
    m_tipos = {{15, QStringLiteral("Suporte")}, {8, QStringLiteral("Backlog")}};

    const QJsonObject membros = m_cliente.ConsultarTracker(
        m_cliente.UrlTracker(QStringLiteral("/projects/%1/memberships.json?limit=100&key=").arg(kProjeto)) +
            chave(),
        QStringLiteral("Usuários do Projeto"));
    for (const QJsonValue& v : membros.value(QStringLiteral("memberships")).toArray()) {
        const QJsonObject u = v.toObject().value(QStringLiteral("user")).toObject();
        const int id = u.value(QStringLiteral("id")).toInt();
        // An assignable person needs a positive id in the project's memberships and must also be
        // in the maker's user list.
        if (id > 0 &&
            std::any_of(m_usuarios.cbegin(), m_usuarios.cend(), [&](const Item& x) { return x.id == id; }))
            m_atribuiveis.append({id, u.value(QStringLiteral("name")).toString()});
    }
    ordenarPorNome(m_atribuiveis);

    const QJsonObject prioridades = m_cliente.ConsultarTracker(
        m_cliente.UrlTracker(QStringLiteral("/enumerations/issue_priorities.json?limit=100&key=")) + chave(),
        QStringLiteral("Prioridades"));
    for (const QJsonValue& v : prioridades.value(QStringLiteral("issue_priorities")).toArray())
        m_prioridades.append({v.toObject().value(QStringLiteral("id")).toInt(),
                              v.toObject().value(QStringLiteral("name")).toString()});
    ordenarPorNome(m_prioridades);
    ordenarPorNome(m_situacoes);
    ordenarPorNome(m_tipos);
}

bool TarefaInterna::Logar(const QString& usuario, const QString& senha)
{
    // Form checks come first and show a warning; a refusal from the tracker shows an error; both
    // return false with the key unchanged.
    const QString problema = ProblemaLogin(usuario, senha);
    if (!problema.isEmpty()) {
        Alerta(problema);
        return false;
    }
    const QString recusa = Autenticar(usuario, senha);
    if (!recusa.isEmpty()) {
        Erro(recusa);
        return false;
    }
    return true;
}

QString TarefaInterna::ProblemaLogin(const QString& usuario, const QString& senha)
{
    // The user name counts only once trimmed; the password is taken as typed, blanks included.
    if (usuario.trimmed().isEmpty()) return QStringLiteral("Informe o Usuário.");
    if (senha.isEmpty()) return QStringLiteral("Informe a Senha.");
    return {};
}

QString TarefaInterna::Autenticar(const QString& usuario, const QString& senha)
{
    ClienteRedmine::UsuarioLogado logado;
    try {
        logado = m_cliente.LogarTracker(usuario.trimmed(), senha);
    } catch (const ErroHttp& e) {
        // Status 0 means no HTTP answer arrived, and that error is raised to the caller; any
        // answered error becomes the refusal text returned.
        if (e.status() == 0) throw;
        return e.message();
    }
    // A tracker login that succeeds is still refused when its user id is not in the maker's list
    // loaded by CarregarUsuariosApi.
    if (!std::any_of(m_usuarios.cbegin(), m_usuarios.cend(),
                     [&](const Item& x) { return x.id == logado.id; }))
        return QStringLiteral("Usuário e/ou Senha Inválidos.");
    const bool trocou = logado.chave != m_chave;
    const QString chaveAnterior = m_chave;
    const int usuarioAnterior = m_idUsuario;
    // Key and user id are taken before the lists load, because chave() builds their URLs from
    // m_chave.
    m_chave = logado.chave;
    m_idUsuario = logado.id;
    // Lists are reloaded only for a different key; a same-key login keeps them and just starts a
    // new task.
    if (trocou) {
        try {
            platform::TrabalhoSegundoPlano::PararSeCancelado();
            platform::TrabalhoSegundoPlano::Informar(QStringLiteral("Carregando as listas do tracker..."));
            CarregarListas();
        } catch (...) {
            // Lists that cannot be read with the new key leave the window as it was.
            m_chave = chaveAnterior;
            m_idUsuario = usuarioAnterior;
            throw;
        }
    }
    NovaTarefa();
    return {};
}

void TarefaInterna::NovaTarefa()
{
    // Resets the form to the default project, type, status and priority, with nobody assigned, and
    // gives a fresh mark, so a later send cannot match a task an earlier one created.
    m_anexos.clear();
    idProjeto = kProjeto;
    idTipo = kTipo;
    idSituacao = kSituacao;
    idPrioridade = kPrioridade;
    idAtribuido = 0;
    m_pronta = true;
    m_criando = false;
    m_encontrada = false;
    m_marca = V::NovaMarca();
}

void TarefaInterna::RetomarMarca(const QString& marca)
{
    // Ignored for an empty mark or while m_pronta is false (before NovaTarefa, or after a task was
    // created or found); the taken mark with m_criando set makes the next Transmitir search first.
    if (marca.isEmpty() || !m_pronta) return;
    m_marca = marca;
    m_criando = true;
}

QString TarefaInterna::LinhaMarca() const
{
    return V::LinhaMarca(m_marca);
}

QString TarefaInterna::ProcurarPelaMarca()
{
    // Any project: the task may have been sent to another one than the window shows now.
    const QJsonObject issue = PesquisaTickets::ProcurarPelaMarca(m_cliente, m_chave, m_marca, 0);
    // A found issue is reported as "<tracker name> #<id>", for example "Suporte #4521".
    if (issue.isEmpty()) return {};
    return issue.value(QStringLiteral("tracker")).toObject().value(QStringLiteral("name")).toString() +
           QStringLiteral(" #%1").arg(issue.value(QStringLiteral("id")).toInt());
}

bool TarefaInterna::AdicionarAnexo(const QString& caminho)
{
    // Duplicates are detected by the full path; the cleaned upload name is computed once, and the
    // token stays empty until the upload succeeds.
    for (const auto& a : m_anexos)
        if (a.caminhoArquivo == caminho) return false;
    m_anexos.append({caminho, V::NomeArquivoLimpo(caminho), QString()});
    return true;
}

void TarefaInterna::RemoverAnexo(int indice)
{
    if (indice >= 0 && indice < m_anexos.size()) m_anexos.removeAt(indice);
}

QString TarefaInterna::EnderecoIp()
{
    // Falls back to loopback when the interfaces cannot be read or no IPv4 address outside 127.x
    // exists; otherwise the first such interface in the system's list wins.
    QString ip = QStringLiteral("127.0.0.1");
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0) return ip;
    for (ifaddrs* i = lista; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        char texto[INET_ADDRSTRLEN] = {};
        const auto* e = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (!inet_ntop(AF_INET, &e->sin_addr, texto, sizeof texto)) continue;
        if (QLatin1String(texto).startsWith(QLatin1String("127."))) continue;
        ip = QString::fromLatin1(texto);
        break;
    }
    freeifaddrs(lista);
    return ip;
}

QString TarefaInterna::Descricao(const QString& caminhoTela, const QString& digitada, bool enviarImagem) const
{
    QString texto;
    if (!caminhoTela.isEmpty())
        texto += QStringLiteral("Caminho da Tela: ") + caminhoTela + kQuebra +
                 QStringLiteral("Formulário: ") + m_formulario + kQuebra;
    TSistema* s = Sistema();
    // The path is lower-cased before "localhost" is replaced by EnderecoIp(), so
    // "LOCALHOST:/dados/base.fdb" also gets the machine's address; only the first three characters
    // of the engine version are kept, "3.0.7" giving "3.0".
    texto += QStringLiteral("Banco Dados: ") +
             s->CaminhoBanco().toLower().replace(QStringLiteral("localhost"), EnderecoIp()) +
             QStringLiteral(" Chave: ") + s->ChaveBanco() + QStringLiteral(" Versão Firebird: ") +
             s->VersaoEngine().left(3) + kQuebra + kQuebra;
    // The mark line sits between the system details and the typed text; ProcurarPelaMarca finds
    // the task by it.
    if (!m_marca.isEmpty()) texto += LinhaMarca() + kQuebra + kQuebra;
    texto += digitada;
    if (enviarImagem)
        texto += kQuebra + kQuebra + QStringLiteral("Imagem da Tela:") + kQuebra +
                 QStringLiteral("![](ImgForm.jpg)");
    return texto;
}

QString TarefaInterna::ProblemaEnvio(const QString& titulo, const QString& descricao) const
{
    const struct
    {
        bool falta;
        const char* aviso;
    } checagens[] = {
        {m_chave.isEmpty(), "Chave de acesso à API não informada."},
        {idProjeto == 0, "Informe o Projeto da Tarefa"},
        {idTipo == 0, "Informe o Tipo da Tarefa"},
        {idSituacao == 0, "Informe a Situação da Tarefa"},
        {idPrioridade == 0, "Informe a Prioridade da Tarefa"},
        {idAtribuido == 0, "Informe o Atribuído para da Tarefa"},
        {titulo.trimmed().isEmpty(), "Informe o Título da Tarefa"},
        {descricao.trimmed().isEmpty(), "Informe a Descrição da Tarefa"},
    };
    // Checks run in the listed order and only the first failure is reported, so a missing key
    // hides every other problem.
    for (const auto& c : checagens)
        if (c.falta) return QString::fromUtf8(c.aviso);
    return {};
}

QString TarefaInterna::Enviar(const QString& caminhoTela, const QString& titulo, const QString& descricao,
                              bool enviarImagem)
{
    const QString problema = ProblemaEnvio(titulo, descricao);
    if (!problema.isEmpty()) {
        Alerta(problema);
        return {};
    }
    return Transmitir(caminhoTela, titulo, descricao, enviarImagem);
}

QString TarefaInterna::MensagemCancelado() const
{
    if (m_criando)
        return QStringLiteral("Envio cancelado durante a criação da tarefa: o tracker pode tê-la criado.\r"
                              "Um novo envio procura-a no tracker antes de criar outra.");
    // Counts the uploads holding a token: with 2 of 3 done, the text says those 2 will not be sent
    // again.
    int enviados = 0;
    for (const auto& a : m_anexos)
        if (!a.token.isEmpty()) ++enviados;
    QString texto = QStringLiteral("Envio cancelado: nenhuma tarefa foi criada.");
    if (enviados > 0)
        texto += QStringLiteral("\r%1 de %2 anexo(s) já enviado(s) não serão enviados de novo.")
                     .arg(enviados)
                     .arg(m_anexos.size());
    return texto;
}

QString TarefaInterna::MensagemErro(const QString& erro) const
{
    if (!m_criando) return erro;
    return erro + QStringLiteral("\rO tracker não respondeu à criação da tarefa: ela pode ter sido criada. "
                                 "Um novo envio procura-a no tracker antes de criar outra.");
}

QString TarefaInterna::Transmitir(const QString& caminhoTela, const QString& titulo, const QString& descricao,
                                  bool enviarImagem)
{
    using platform::TrabalhoSegundoPlano;
    m_encontrada = false;
    // A mark kept from an earlier attempt or from RetomarMarca is reused, so the search below and
    // the new description share it.
    if (m_marca.isEmpty()) m_marca = V::NovaMarca();
    if (m_criando) {
        // The last creation went out and its answer never came: the tracker is asked first.
        TrabalhoSegundoPlano::PararSeCancelado();
        TrabalhoSegundoPlano::Informar(QStringLiteral("Procurando no tracker a tarefa do envio anterior..."));
        const QString encontrada = ProcurarPelaMarca();
        if (!encontrada.isEmpty()) {
            m_criando = false;
            m_encontrada = true;
            m_pronta = false;
            return encontrada;
        }
        m_criando = false;
    }
    // The screen picture is attached only with a screen path and an existing file; on a retry
    // AdicionarAnexo ignores its path, since it is already listed.
    const bool comImagem = enviarImagem && !caminhoTela.isEmpty() && QFileInfo::exists(ImagemTela::Caminho());
    if (comImagem) AdicionarAnexo(ImagemTela::Caminho());
    for (int i = 0; i < m_anexos.size(); ++i) {
        auto& a = m_anexos[i];
        // Uploads that already have a token from an earlier, interrupted send are skipped; the
        // cancellation check comes before each upload, so a stop leaves the earlier tokens in
        // place.
        if (!a.token.isEmpty()) continue;
        TrabalhoSegundoPlano::PararSeCancelado();
        TrabalhoSegundoPlano::Informar(
            QStringLiteral("Enviando o anexo %1 (%2 de %3)...").arg(a.nomeArq).arg(i + 1).arg(m_anexos.size()),
            m_anexos.size(), i);
        a.token = m_cliente.EnviarArquivoTracker(m_chave, a.caminhoArquivo, a.nomeArq);
    }
    QJsonObject issue;
    issue.insert(QStringLiteral("project_id"), idProjeto);
    issue.insert(QStringLiteral("tracker_id"), idTipo);
    issue.insert(QStringLiteral("status_id"), idSituacao);
    issue.insert(QStringLiteral("priority_id"), idPrioridade);
    issue.insert(QStringLiteral("assigned_to_id"), idAtribuido);
    issue.insert(QStringLiteral("subject"), titulo);
    issue.insert(QStringLiteral("description"), Descricao(caminhoTela, descricao, comImagem));
    // The fixed observer is added as a watcher unless the logged user is that observer.
    if (m_idUsuario != kObservador) issue.insert(QStringLiteral("watcher_user_ids"), QJsonArray{kObservador});
    QJsonArray uploads;
    for (const auto& a : m_anexos)
        uploads.append(QJsonObject{{QStringLiteral("token"), a.token},
                                   {QStringLiteral("filename"), a.caminhoArquivo},
                                   {QStringLiteral("content_type"), QStringLiteral("image/png")}});
    issue.insert(QStringLiteral("uploads"), uploads);
    TrabalhoSegundoPlano::PararSeCancelado();
    TrabalhoSegundoPlano::Informar(QStringLiteral("Criando a tarefa..."));
    // Set after the last cancellation check and just before the POST, so any exception other than
    // a refusal leaves the creation marked uncertain.
    m_criando = true;
    QJsonObject resposta;
    try {
        resposta = m_cliente.EnviarTracker(m_cliente.UrlTracker(QStringLiteral("/issues.json?key=")) + chave(),
                                           QJsonObject{{QStringLiteral("issue"), issue}});
    } catch (const ErroHttp& e) {
        // A refusal (or a request that never left) created nothing; anything else may have.
        if (e.recusado()) m_criando = false;
        throw;
    }
    m_criando = false;
    const QJsonObject criada = resposta.value(QStringLiteral("issue")).toObject();
    const int id = criada.value(QStringLiteral("id")).toInt();
    // A reply without a positive id throws with m_criando already cleared, and m_pronta stays
    // true.
    if (id <= 0)
        throw ESistemaError(
            QStringLiteral("Erro na Requisição.\rO tracker não informou o número da tarefa criada."));
    m_pronta = false;
    return criada.value(QStringLiteral("tracker")).toObject().value(QStringLiteral("name")).toString() +
           QStringLiteral(" #%1").arg(id);
}
