/*
 * Files a ticket in the tracker for the logged user. The requester's name and e-mail come from the
 * user table through the access module, and a code sent by the mail service proves the e-mail. The
 * requester is then found or created as a tracker user, the attachments are uploaded, and the
 * issue is created. NovoTicket must run before Enviar, because it arms m_pronto and draws a fresh
 * mark. m_criando stays set while a creation's outcome is unknown. The next Transmitir then
 * searches the tracker by that mark first, and the message methods read the same flags to word
 * their texts.
 */
#include "CadastroTicket.h"

#include "ClienteRedmine.h"
#include "ImagemTela.h"
#include "PesquisaTickets.h"
#include "RotinasTicket.h"
#include "core/ArquivoRotinas.h"
#include "core/ESistemaError.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "framework/ErroHttp.h"
#include "framework/LogAtualizacao.h"
#include "framework/TdmAcesso.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {
using V = RotinasTicket;
// Separates every line of the ticket description.
const QString kQuebra = QStringLiteral("\r\n");
} // namespace

// Ampersands are dropped from the screen path: "&Cadastro > &Clientes" is kept as "Cadastro >
// Clientes".
CadastroTicket::CadastroTicket(ClienteRedmine& cliente, TdmAcesso& acesso, const QString& empresa,
                               const QString& usuario, const QString& caminhoTela, const QString& formulario)
    : m_cliente(cliente), m_acesso(acesso), m_empresa(empresa), m_usuario(usuario),
      m_caminhoTela(QString(caminhoTela).remove(QLatin1Char('&'))), m_formulario(formulario)
{
}

void CadastroTicket::CarregarSolicitante()
{
    // The stored record must be read first, because the tracker lookup uses the e-mail it
    // provides.
    LerSolicitante();
    BuscarSolicitanteTracker();
}

void CadastroTicket::BuscarSolicitanteTracker()
{
    platform::TrabalhoSegundoPlano::Informar(QStringLiteral("Procurando o solicitante no tracker..."));
    m_solicitante.idTracker = BuscarUsuarioTracker(m_solicitante.email);
}

void CadastroTicket::LerSolicitante()
{
    m_acesso.LocalizarUsuario(m_usuario);
    db::ClientDataSet& cds = *m_acesso.cdsUsu();
    // Every field goes back to its default, so nothing from an earlier requester survives an empty
    // dataset.
    m_solicitante = {};
    if (!cds.isEmpty()) {
        m_solicitante.nomeCompleto = cds.fieldByName(QStringLiteral("NOME_COMPLETO_US")).asString().trimmed();
        m_solicitante.email = cds.fieldByName(QStringLiteral("EMAIL_US")).asString().trimmed();
    }
    // An e-mail already stored counts as validated; an empty one does not.
    m_solicitante.emailValidado = !m_solicitante.email.isEmpty();
}

bool CadastroTicket::SolicitanteCompleto() const
{
    return !m_solicitante.nomeCompleto.isEmpty() && !m_solicitante.email.isEmpty();
}

int CadastroTicket::BuscarUsuarioTracker(const QString& email)
{
    if (email.isEmpty()) return 0;
    const QJsonObject resposta = m_cliente.ConsultarApi(
        m_cliente.UrlApi(QStringLiteral("/v2/index.php/redmine/usuario/listar?name=")) +
            V::CodificarValor(email),
        QStringLiteral("Pesquisa Usuário"));
    const QJsonArray users = resposta.value(QStringLiteral("users")).toArray();
    // Zero or several matches both give 0.
    if (users.size() != 1) return 0;
    const QJsonObject u = users.first().toObject();
    // The single match still has to equal the e-mail exactly, as login or as mail.
    if (email == u.value(QStringLiteral("login")).toString() ||
        email == u.value(QStringLiteral("mail")).toString())
        return u.value(QStringLiteral("id")).toInt();
    return 0;
}

QString CadastroTicket::VerificarSolicitante(const QString& nome, const QString& sobrenome,
                                             const QString& email)
{
    // Returns the first missing field's message, checked in the order name, surname, e-mail. Blank
    // text counts as missing, and an empty result means all three are present.
    if (nome.trimmed().isEmpty()) return QStringLiteral("Informe o Nome do Solicitante.");
    if (sobrenome.trimmed().isEmpty()) return QStringLiteral("Informe o Sobrenome do Solicitante.");
    if (email.trimmed().isEmpty()) return QStringLiteral("Informe o Email do Solicitante.");
    return {};
}

bool CadastroTicket::PrecisaValidar(const QString& email) const
{
    // Stored "a@b" validated and typed " a@b " needs nothing. Typing "c@d" needs a new code.
    return !(m_solicitante.emailValidado && email.trimmed() == m_solicitante.email);
}

CadastroTicket::RespostaServico CadastroTicket::SolicitarCodigo(const QString& email,
                                                                const QString& nomeCompleto)
{
    // Cleared before asking, so a new code must be validated whatever the service answers.
    m_solicitante.emailValidado = false;
    const QString e = email.trimmed();
    const QJsonObject r = m_cliente.ConsultarServicos(
        m_cliente.UrlServicos(QStringLiteral("/mail/index.php/email/solicitar/codigo?email=")) +
            V::CodificarValor(e) + QStringLiteral("&nome=") + V::CodificarValor(nomeCompleto) +
            QStringLiteral("&token=") + V::CodificarValor(m_cliente.TokenDiario(e)),
        QStringLiteral("Validação Email"));
    return {r.value(QStringLiteral("success")).toBool(), r.value(QStringLiteral("message")).toString()};
}

CadastroTicket::RespostaServico CadastroTicket::ValidarCodigo(const QString& email, const QString& codigo)
{
    const QJsonObject r = m_cliente.ConsultarServicos(
        m_cliente.UrlServicos(QStringLiteral("/mail/index.php/email/validar/codigo?email=")) +
            V::CodificarValor(email.trimmed()) + QStringLiteral("&codigo=") +
            V::CodificarValor(codigo.trimmed()),
        QStringLiteral("Validar Código Ativação"));
    const RespostaServico resposta{r.value(QStringLiteral("success")).toBool(),
                                   r.value(QStringLiteral("message")).toString()};
    // A failed validation leaves the flag as it was, which is false after SolicitarCodigo.
    if (resposta.sucesso) m_solicitante.emailValidado = true;
    return resposta;
}

void CadastroTicket::GravarSolicitante(const QString& nome, const QString& sobrenome, const QString& email)
{
    // The record is stored first, so the tracker check that follows uses the e-mail just saved.
    GravarDadosSolicitante(nome, sobrenome, email);
    GarantirUsuarioTracker(nome, sobrenome);
}

void CadastroTicket::GravarDadosSolicitante(const QString& nome, const QString& sobrenome, const QString& email)
{
    const QString nomeCompleto = nome.trimmed() + QLatin1Char(' ') + sobrenome.trimmed();
    const QString e = email.trimmed();
    m_acesso.LocalizarUsuario(m_usuario);
    db::ClientDataSet& cds = *m_acesso.cdsUsu();
    if (cds.isEmpty()) throw ESistemaError(QStringLiteral("Usuário %1 não encontrado.").arg(m_usuario));
    // Stored values are compared untrimmed with the trimmed new ones. A row that differs only in
    // spaces is therefore rewritten.
    const bool mudou = cds.fieldByName(QStringLiteral("NOME_COMPLETO_US")).asString() != nomeCompleto ||
                       cds.fieldByName(QStringLiteral("EMAIL_US")).asString() != e;
    if (mudou) {
        cds.edit();
        cds.fieldByName(QStringLiteral("NOME_COMPLETO_US")).setAsString(nomeCompleto);
        cds.fieldByName(QStringLiteral("EMAIL_US")).setAsString(e);
        cds.post();
        cds.applyUpdates(0);
    }
    // Kept because LerSolicitante recomputes emailValidado only from whether an e-mail is stored.
    const bool validado = m_solicitante.emailValidado;
    LerSolicitante();
    m_solicitante.idTracker = 0;
    // A code proven in this session stays proven for the e-mail just stored.
    m_solicitante.emailValidado = validado || m_solicitante.emailValidado;
}

void CadastroTicket::GarantirUsuarioTracker(const QString& nome, const QString& sobrenome)
{
    BuscarSolicitanteTracker();
    // The user can cancel between the lookup and the creation.
    platform::TrabalhoSegundoPlano::PararSeCancelado();
    // Also when only an earlier creation failed: the stored data did not change then.
    if (m_solicitante.idTracker == 0) {
        platform::TrabalhoSegundoPlano::Informar(QStringLiteral("Criando o usuário do solicitante no tracker..."));
        CriarUsuarioTracker(nome.trimmed(), sobrenome.trimmed());
    }
}

void CadastroTicket::CriarUsuarioTracker(const QString& nome, const QString& sobrenome)
{
    // Without an e-mail nothing is created and idTracker keeps its value.
    if (m_solicitante.email.isEmpty()) return;
    try {
        m_cliente.CriarUsuarioApi(nome, sobrenome, m_solicitante.email);
        // The creation call does not yield the id here, so the user is looked up again. Not
        // finding it is an error.
        m_solicitante.idTracker = BuscarUsuarioTracker(m_solicitante.email);
        if (m_solicitante.idTracker == 0)
            throw ESistemaError(QStringLiteral("o usuário criado não foi encontrado na lista de usuários do tracker."));
    } catch (const platform::ErroCancelado&) {
        // The creation may have reached the tracker: the next ticket looks the user up again.
        m_solicitante.idTracker = 0;
        throw;
    } catch (const std::exception& e) {
        m_solicitante.idTracker = 0;
        throw ESistemaError(QStringLiteral("Não foi possível criar o usuário do solicitante (%1) no tracker: %2\r"
                                           "Será tentado de novo no próximo ticket.")
                                .arg(m_solicitante.email, QString::fromUtf8(e.what())));
    }
}

// Resets every per-ticket state. m_pronto is what Enviar requires, so a ticket cannot be sent
// before this.
void CadastroTicket::NovoTicket()
{
    m_anexos.clear();
    m_pronto = true;
    m_enviado = false;
    m_idCriado = 0;
    m_criando = false;
    m_encontrado = false;
    // The ticket's own mark, written in its description: a send whose answer never came
    // finds by it what the tracker holds before it creates anything.
    m_marca = V::NovaMarca();
}

QString CadastroTicket::LinhaMarca() const
{
    return V::LinhaMarca(m_marca);
}

void CadastroTicket::RetomarMarca(const QString& marca)
{
    // Ignored when empty or once sent. Setting m_criando makes the next Transmitir search the
    // tracker for this mark before creating.
    if (marca.isEmpty() || m_enviado) return;
    m_marca = marca;
    m_criando = true;
}

int CadastroTicket::ProcurarPelaMarca()
{
    const QJsonObject issue =
        PesquisaTickets::ProcurarPelaMarca(m_cliente, m_cliente.Configuracao().chaveCliente, m_marca, kProjeto);
    // An empty answer means no ticket with this mark exists in the project.
    if (issue.isEmpty()) return 0;
    m_tipoCriado = issue.value(QStringLiteral("tracker")).toObject().value(QStringLiteral("name")).toString();
    return issue.value(QStringLiteral("id")).toInt();
}

bool CadastroTicket::AdicionarAnexo(const QString& caminho)
{
    // A path already attached is refused with false, so a resend does not attach the screen image
    // twice.
    for (const Anexo& a : m_anexos)
        if (a.caminhoArquivo == caminho) return false;
    // An empty token marks the file as not yet uploaded; Transmitir fills it in.
    m_anexos.append({caminho, V::NomeArquivoLimpo(caminho), QString()});
    return true;
}

void CadastroTicket::RemoverAnexo(int indice)
{
    // Indexes out of range are ignored.
    if (indice >= 0 && indice < m_anexos.size()) m_anexos.removeAt(indice);
}

QString CadastroTicket::Descricao(const QString& digitada, bool enviarImagem) const
{
    // Lines appear in this order: requester, screen details when a screen path exists, the mark,
    // the typed text, then the image reference. The version line joins the executable's
    // modification time, as "dd/MM/yyyy - HH:mm", with its file version.
    QString texto = QStringLiteral("Solicitante: ") + m_solicitante.nomeCompleto + kQuebra + kQuebra;
    if (!m_caminhoTela.trimmed().isEmpty()) {
        const QString programa = LogAtualizacao::ArquivoExecutavel();
        const QDateTime data = QFileInfo(programa).lastModified();
        texto += QStringLiteral("Caminho da Tela: ") + m_caminhoTela + kQuebra +
                 QStringLiteral("Formulário: ") + m_formulario + kQuebra +
                 QStringLiteral("Versão Sistema: ") + data.toString(QStringLiteral("dd/MM/yyyy - HH:mm")) +
                 QStringLiteral(" - ") + ArquivoRotinas::VersaoArquivo(programa, false) + kQuebra + kQuebra;
    }
    if (!m_marca.isEmpty()) texto += LinhaMarca() + kQuebra + kQuebra;
    texto += digitada + kQuebra + kQuebra;
    if (enviarImagem)
        texto += QStringLiteral("Imagem da Tela:") + kQuebra + QStringLiteral("![](ImgForm.jpg)");
    return texto;
}

QJsonObject CadastroTicket::CorpoCriacao(const QString& titulo, const QString& descricao,
                                         bool enviarImagem) const
{
    QJsonObject issue;
    issue.insert(QStringLiteral("project_id"), kProjeto);
    issue.insert(QStringLiteral("tracker_id"), kTipo);
    issue.insert(QStringLiteral("status_id"), kSituacao);
    issue.insert(QStringLiteral("priority_id"), kPrioridade);
    issue.insert(QStringLiteral("subject"), titulo);
    issue.insert(QStringLiteral("description"), Descricao(descricao, enviarImagem));
    // The watcher list is left out when the requester has no tracker id.
    if (m_solicitante.idTracker > 0)
        issue.insert(QStringLiteral("watcher_user_ids"), QJsonArray{m_solicitante.idTracker});
    QJsonArray uploads;
    for (const Anexo& a : m_anexos)
        uploads.append(QJsonObject{{QStringLiteral("token"), a.token},
                                   {QStringLiteral("filename"), a.caminhoArquivo},
                                   {QStringLiteral("content_type"), QStringLiteral("image/png")}});
    // The uploads key is written even when there are no attachments.
    issue.insert(QStringLiteral("uploads"), uploads);
    auto cf = [](int id, const QString& valor) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("value"), valor}};
    };
    issue.insert(QStringLiteral("custom_fields"),
                 QJsonArray{cf(4, m_empresa), cf(5, m_usuario), cf(6, m_solicitante.email),
                            cf(7, QStringLiteral("QTX"))});
    return QJsonObject{{QStringLiteral("issue"), issue}};
}

QString CadastroTicket::ProblemaEnvio(const QString& titulo, const QString& descricao) const
{
    // Checks the stored requester rather than the typed fields, then the title and the
    // description.
    if (m_solicitante.nomeCompleto.isEmpty()) return QStringLiteral("Informe o Nome do Solicitante");
    if (m_solicitante.email.isEmpty()) return QStringLiteral("Informe o Email do Solicitante");
    if (titulo.trimmed().isEmpty()) return QStringLiteral("Informe o Título da Tarefa");
    if (descricao.trimmed().isEmpty()) return QStringLiteral("Informe a Descrição da Tarefa");
    return {};
}

void CadastroTicket::Transmitir(const QString& titulo, const QString& descricao, bool enviarImagem)
{
    using platform::TrabalhoSegundoPlano;
    // Cleared so an earlier send's warning is not shown again.
    m_avisoObservador.clear();
    if (m_criando) {
        // The last creation went out and its answer never came: the tracker is asked first.
        TrabalhoSegundoPlano::PararSeCancelado();
        TrabalhoSegundoPlano::Informar(QStringLiteral("Procurando no tracker o ticket do envio anterior..."));
        const int id = ProcurarPelaMarca();
        // The earlier creation went through. The ticket is marked sent as found and nothing new is
        // created.
        if (id > 0) {
            m_idCriado = id;
            m_criando = false;
            m_encontrado = true;
            m_enviado = true;
            return;
        }
        // Not found, so the creation below proceeds with the same mark.
        m_criando = false;
    }
    // A requester without a tracker user would not follow the ticket: the creation that
    // failed before is tried again, and a second failure is told, not passed over.
    if (m_solicitante.idTracker == 0) {
        TrabalhoSegundoPlano::PararSeCancelado();
        TrabalhoSegundoPlano::Informar(QStringLiteral("Procurando o solicitante no tracker..."));
        m_solicitante.idTracker = BuscarUsuarioTracker(m_solicitante.email);
        if (m_solicitante.idTracker == 0) {
            // "Ana Maria Souza" gives name "Ana" and surname "Maria Souza". "Ana" alone gives an
            // empty surname, and the name is then sent as both.
            const QString nome = m_solicitante.nomeCompleto.section(QLatin1Char(' '), 0, 0);
            const QString sobrenome = m_solicitante.nomeCompleto.section(QLatin1Char(' '), 1);
            TrabalhoSegundoPlano::PararSeCancelado();
            TrabalhoSegundoPlano::Informar(QStringLiteral("Criando o usuário do solicitante no tracker..."));
            try {
                CriarUsuarioTracker(nome, sobrenome.isEmpty() ? nome : sobrenome);
            } catch (const ESistemaError& e) {
                TrabalhoSegundoPlano::PararSeCancelado();
                m_avisoObservador = e.message();
            }
        }
    }
    // A picture that could not be taken is neither attached nor referred to.
    const bool comImagem = enviarImagem && QFileInfo::exists(ImagemTela::Caminho());
    if (comImagem) AdicionarAnexo(ImagemTela::Caminho());
    const QString chave = m_cliente.Configuracao().chaveCliente;
    for (int i = 0; i < m_anexos.size(); ++i) {
        Anexo& a = m_anexos[i];
        // Tokens survive failed attempts, so a resend uploads only the files still missing.
        if (!a.token.isEmpty()) continue;
        TrabalhoSegundoPlano::PararSeCancelado();
        TrabalhoSegundoPlano::Informar(
            QStringLiteral("Enviando o anexo %1 (%2 de %3)...").arg(a.nomeArq).arg(i + 1).arg(m_anexos.size()),
            m_anexos.size(), i);
        a.token = m_cliente.EnviarArquivoTracker(chave, a.caminhoArquivo, a.nomeArq);
    }
    const QJsonObject corpo = CorpoCriacao(titulo, descricao, comImagem);
    TrabalhoSegundoPlano::PararSeCancelado();
    TrabalhoSegundoPlano::Informar(QStringLiteral("Criando o ticket..."));
    // Set before the request, so an exception of unknown outcome leaves it true. MensagemErro and
    // MensagemCancelado then warn, and the next Transmitir searches by the mark.
    m_criando = true;
    QJsonObject resposta;
    try {
        resposta = m_cliente.EnviarTracker(
            m_cliente.UrlTracker(QStringLiteral("/issues.json?key=")) + V::CodificarValor(chave), corpo);
    } catch (const ErroHttp& e) {
        // A refusal (or a request that never left) created nothing; anything else may have.
        if (e.recusado()) m_criando = false;
        throw;
    }
    m_criando = false;
    const QJsonObject issue = resposta.value(QStringLiteral("issue")).toObject();
    const int id = issue.value(QStringLiteral("id")).toInt();
    // The flag is already clear here, so a missing id is reported as a plain error.
    if (id <= 0)
        throw ESistemaError(
            QStringLiteral("Erro na Requisição.\rO tracker não informou o número do ticket criado."));
    m_idCriado = id;
    m_tipoCriado = issue.value(QStringLiteral("tracker")).toObject().value(QStringLiteral("name")).toString();
    m_enviado = true;
}

QString CadastroTicket::MensagemCriado() const
{
    // With m_tipoCriado "Bug" and id 42 this reads "Bug #42 criado com Sucesso.".
    const QString criado = m_tipoCriado + QStringLiteral(" #%1 criado com Sucesso.").arg(m_idCriado);
    if (m_encontrado)
        return QStringLiteral("O envio anterior tinha criado o ticket no tracker (não foi criado outro).\r") + criado;
    return criado;
}

QString CadastroTicket::MensagemErro(const QString& erro) const
{
    // The uncertainty note is added only while a creation's outcome is unknown.
    if (!m_criando) return erro;
    return erro + QStringLiteral("\rO tracker não respondeu à criação do ticket: ele pode ter sido criado. "
                                 "Um novo envio procura-o no tracker antes de criar outro.");
}

QString CadastroTicket::MensagemCancelado() const
{
    if (m_criando)
        return QStringLiteral("Envio cancelado durante a criação do ticket: o tracker pode tê-lo criado.\r"
                              "Confira em \"Consultar Ticket\" antes de enviar de novo.");
    // With 2 of 3 attachments uploaded, the text adds "2 de 3 anexo(s) já enviado(s)…".
    int enviados = 0;
    for (const Anexo& a : m_anexos)
        if (!a.token.isEmpty()) ++enviados;
    QString texto = QStringLiteral("Envio cancelado: nenhum ticket foi criado.");
    if (enviados > 0)
        texto += QStringLiteral("\r%1 de %2 anexo(s) já enviado(s) não serão enviados de novo.")
                     .arg(enviados)
                     .arg(m_anexos.size());
    return texto;
}

bool CadastroTicket::Enviar(const QString& titulo, const QString& descricao, bool enviarImagem)
{
    // Returns false silently when NovoTicket has not run or the ticket was already sent.
    if (!m_pronto || m_enviado) return false;
    const QString problema = ProblemaEnvio(titulo, descricao);
    if (!problema.isEmpty()) {
        Alerta(problema);
        return false;
    }
    Transmitir(titulo, descricao, enviarImagem);
    // Shown before the success message when the requester could not be made a watcher.
    if (!m_avisoObservador.isEmpty())
        Alerta(m_avisoObservador + QStringLiteral("\rO ticket foi criado sem o solicitante como observador."));
    Informacao(MensagemCriado());
    return true;
}
