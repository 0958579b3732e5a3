/*
 * Queries the Redmine tracker through ClienteRedmine and keeps the tickets it reads in m_tickets,
 * merged by id. Pesquisar builds the list URL from the filters, pages through it to collect ids,
 * then reads each ticket in full with its notes and attachments. AdicionarNota and AdicionarAnexo
 * write through a PUT, then read the ticket again. They report in an Etapa value how far they got,
 * so a caller can tell a refused send from one whose outcome is unknown. ConferirEnvio and
 * ProcurarPelaMarca settle entries left in EnviosIncertos. Before each request the code checks
 * TrabalhoSegundoPlano for cancellation and posts progress text.
 */
#include "PesquisaTickets.h"

#include "framework/ErroHttp.h"

#include "ClienteRedmine.h"
#include "RotinasTicket.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QJsonArray>
#include <algorithm>

namespace {

using V = RotinasTicket;

TicketRedmine::Campo campo(const QJsonObject& o, const QString& nome)
{
    // Reads a nested {id, name} object. An absent key yields id 0 and an empty name.
    const QJsonObject c = o.value(nome).toObject();
    return {c.value(QStringLiteral("id")).toInt(), c.value(QStringLiteral("name")).toString()};
}

} // namespace

const QList<QPair<QString, QString>>& PesquisaTickets::Situacoes()
{
    // Each pair is a label and the status id sent as status_id. The empty id of "Todas" makes
    // UrlPesquisa send "*", which matches every status.
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("Todas"), QString()},
        {QStringLiteral("Nova"), QStringLiteral("1")},
        {QStringLiteral("Em andamento"), QStringLiteral("2")},
        {QStringLiteral("Pendente"), QStringLiteral("7")},
        {QStringLiteral("Resolvida"), QStringLiteral("3")},
        {QStringLiteral("Fechada"), QStringLiteral("5")},
        {QStringLiteral("Rejeitada"), QStringLiteral("6")},
        {QStringLiteral("Pausada"), QStringLiteral("8")}};
    return lista;
}

PesquisaTickets::PesquisaTickets(ClienteRedmine& cliente, const QString& empresa, const QString& usuario)
    : m_cliente(cliente), m_empresa(empresa), m_usuario(usuario)
{
}

QString PesquisaTickets::UrlPesquisa(const Filtros& f) const
{
    const QString chave = m_cliente.Configuracao().chaveCliente;
    // Every search is narrowed to project kProjeto and to custom fields 4 and 5, set to the
    // company and user given to the constructor. Each value is percent-encoded.
    QString url = m_cliente.UrlTracker(QStringLiteral("/issues.json?key=")) + V::CodificarValor(chave) +
                  QStringLiteral("&project_id=%1").arg(kProjeto) + QStringLiteral("&cf_4=") +
                  V::CodificarValor(m_empresa) + QStringLiteral("&cf_5=") + V::CodificarValor(m_usuario);
    // Zero or a negative number means no ticket filter.
    if (f.ticket > 0) url += QStringLiteral("&issue_id=%1").arg(f.ticket);
    const QString texto = f.texto.trimmed();
    // The leading "~" is Redmine's "contains" operator. The text matches anywhere in the title, or
    // anywhere in the description when naDescricao is set.
    if (!texto.isEmpty())
        url += (f.naDescricao ? QStringLiteral("&description=") : QStringLiteral("&subject=")) +
               V::CodificarValor(QLatin1Char('~') + texto);
    // Dates filter only when both are valid, and one date alone is ignored. Redmine's "><"
    // operator with "yyyy-MM-dd|yyyy-MM-dd" asks for tickets created between the two days.
    if (f.dataInicial.isValid() && f.dataFinal.isValid())
        url += QStringLiteral("&created_on=") +
               V::CodificarValor(QStringLiteral("><") + f.dataInicial.toString(QStringLiteral("yyyy-MM-dd")) +
                                 QLatin1Char('|') + f.dataFinal.toString(QStringLiteral("yyyy-MM-dd")));
    url += QStringLiteral("&status_id=") +
           (f.status.isEmpty() ? QStringLiteral("*") : V::CodificarValor(f.status));
    // Redmine pages its lists (25 by default, 100 at most); Pesquisar asks page after page.
    url += QStringLiteral("&limit=%1").arg(kPagina);
    return url;
}

QString PesquisaTickets::urlTicket(int id) const
{
    // include=journals,attachments brings the notes and files that Armazenar merges; the list
    // query does not carry them.
    return m_cliente.UrlTracker(QStringLiteral("/issues/%1.json?key=").arg(id)) +
           V::CodificarValor(m_cliente.Configuracao().chaveCliente) +
           QStringLiteral("&include=journals,attachments");
}

void PesquisaTickets::Pesquisar(const Filtros& filtros)
{
    using platform::TrabalhoSegundoPlano;
    // Earlier results are dropped, so the list holds only this search's tickets.
    m_tickets.clear();
    QList<int> ids;
    const QString url = UrlPesquisa(filtros);
    for (int inicio = 0;;) {
        TrabalhoSegundoPlano::PararSeCancelado();
        const QJsonObject resposta = m_cliente.ConsultarTracker(url + QStringLiteral("&offset=%1").arg(inicio),
                                                                QStringLiteral("Pesquisa Tickets"));
        const QJsonArray pagina = resposta.value(QStringLiteral("issues")).toArray();
        for (const QJsonValue& issue : pagina)
            ids.append(issue.toObject().value(QStringLiteral("id")).toInt());
        inicio += int(pagina.size());
        // A response without total_count counts as complete after this page. Example, with pages
        // of 100 and a total of 230: offsets 0, 100 and 200 are read, and the loop stops when
        // inicio reaches 230.
        const int total = resposta.value(QStringLiteral("total_count")).toInt(inicio);
        // An empty page also ends the loop, so a total larger than what the tracker returns cannot
        // make it run forever.
        if (pagina.isEmpty() || inicio >= total) break;
        TrabalhoSegundoPlano::Informar(QStringLiteral("Pesquisando tickets (%1 de %2)...").arg(inicio).arg(total));
    }
    for (int i = 0; i < ids.size(); ++i) {
        TrabalhoSegundoPlano::PararSeCancelado();
        TrabalhoSegundoPlano::Informar(QStringLiteral("Lendo o ticket #%1 (%2 de %3)...").arg(ids[i]).arg(i + 1).arg(ids.size()),
                                       ids.size(), i);
        // Each ticket costs one request of its own, because the list response lacks notes and
        // files.
        LerTicket(ids[i]);
    }
    OrdenarPorAtualizacao();
}

void PesquisaTickets::LerTicket(int id)
{
    const QJsonObject resposta =
        m_cliente.ConsultarTracker(urlTicket(id), QStringLiteral("Pesquisa Ticket \"%1\"").arg(id));
    Armazenar(resposta.value(QStringLiteral("issue")).toObject());
}

int PesquisaTickets::IndiceDe(int id) const
{
    for (int i = 0; i < m_tickets.size(); ++i)
        if (m_tickets[i].idRedmine == id) return i;
    return -1;
}

void PesquisaTickets::Armazenar(const QJsonObject& issue)
{
    const int id = issue.value(QStringLiteral("id")).toInt();
    // Re-reading a ticket updates its existing entry in place instead of adding a second one.
    int indice = IndiceDe(id);
    if (indice < 0) {
        m_tickets.append(TicketRedmine{});
        indice = int(m_tickets.size()) - 1;
    }
    TicketRedmine& t = m_tickets[indice];
    t.idRedmine = id;
    t.titulo = issue.value(QStringLiteral("subject")).toString();
    t.descricao = V::RemoverReferenciaImagem(issue.value(QStringLiteral("description")).toString());
    t.dataInicio = V::LerDataTracker(issue.value(QStringLiteral("start_date")).toString()).date();
    t.dataCriacao = V::LerDataTracker(issue.value(QStringLiteral("created_on")).toString());
    t.dataAtualizacao = V::LerDataTracker(issue.value(QStringLiteral("updated_on")).toString());
    t.projeto = campo(issue, QStringLiteral("project"));
    t.tipo = campo(issue, QStringLiteral("tracker"));
    t.status = campo(issue, QStringLiteral("status"));
    t.prioridade = campo(issue, QStringLiteral("priority"));
    t.autor = issue.contains(QStringLiteral("author")) ? campo(issue, QStringLiteral("author"))
                                                       : TicketRedmine::Campo{};
    t.atribuido = issue.contains(QStringLiteral("assigned_to")) ? campo(issue, QStringLiteral("assigned_to"))
                                                                : TicketRedmine::Campo{};
    // Only custom fields 4 to 7 are kept, and other ids are ignored. A field absent from this
    // response keeps the value from an earlier read.
    for (const QJsonValue& v : issue.value(QStringLiteral("custom_fields")).toArray()) {
        const QJsonObject cf = v.toObject();
        const int cfId = cf.value(QStringLiteral("id")).toInt();
        const TicketRedmine::Campo c{cfId, cf.value(QStringLiteral("value")).toString()};
        if (cfId == 4)
            t.cfChave = c;
        else if (cfId == 5)
            t.cfUsuario = c;
        else if (cfId == 6)
            t.cfEmail = c;
        else if (cfId == 7)
            t.cfSistema = c;
    }
    for (const QJsonValue& v : issue.value(QStringLiteral("journals")).toArray()) {
        const QJsonObject j = v.toObject();
        const int notaId = j.value(QStringLiteral("id")).toInt();
        const QString texto = j.value(QStringLiteral("notes")).toString();
        // Journals without note text (field changes only) are skipped, and a note id already held
        // is not appended again. Armazenar never removes a note, even one the tracker no longer
        // returns.
        if (texto.trimmed().isEmpty() ||
            std::any_of(t.notas.cbegin(), t.notas.cend(), [&](const auto& n) { return n.id == notaId; }))
            continue;
        const QJsonObject user = j.value(QStringLiteral("user")).toObject();
        t.notas.append({notaId, user.value(QStringLiteral("id")).toInt(),
                        user.value(QStringLiteral("name")).toString(), texto,
                        V::LerDataTracker(j.value(QStringLiteral("created_on")).toString())});
    }
    for (const QJsonValue& v : issue.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject a = v.toObject();
        const int anexoId = a.value(QStringLiteral("id")).toInt();
        const QString nome = a.value(QStringLiteral("filename")).toString();
        // The screen picture each ticket carries is not listed among its files.
        if (nome == QLatin1String("ImgForm.jpg") ||
            std::any_of(t.anexos.cbegin(), t.anexos.cend(), [&](const auto& x) { return x.id == anexoId; }))
            continue;
        t.anexos.append({anexoId, nome, a.value(QStringLiteral("content_url")).toString()});
    }
    // New notes and files are appended during the merge; sorting restores ascending id order.
    std::sort(t.notas.begin(), t.notas.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    std::sort(t.anexos.begin(), t.anexos.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
}

void PesquisaTickets::OrdenarPorAtualizacao()
{
    // Ascending order puts the most recently updated ticket last.
    std::stable_sort(m_tickets.begin(), m_tickets.end(), [](const TicketRedmine& a, const TicketRedmine& b) {
        return a.dataAtualizacao < b.dataAtualizacao;
    });
}

bool PesquisaTickets::TemNota(int id, const QString& nota) const
{
    // Only what m_tickets already holds is searched. Texts match when they are equal after both
    // are trimmed.
    const int indice = IndiceDe(id);
    if (indice < 0) return false;
    for (const TicketRedmine::Nota& n : m_tickets[indice].notas)
        if (n.descNota.trimmed() == nota.trimmed()) return true;
    return false;
}

QString PesquisaTickets::AdicionarNota(int id, const QString& nota, EtapaNota* etapa, bool procurarAntes)
{
    using platform::TrabalhoSegundoPlano;
    EtapaNota local = EtapaNota::NaoEnviada;
    // A null etapa is replaced by a local, so the code below can always write the step.
    EtapaNota& e = etapa ? *etapa : local;
    e = EtapaNota::NaoEnviada;
    if (procurarAntes) {
        TrabalhoSegundoPlano::PararSeCancelado();
        TrabalhoSegundoPlano::Informar(QStringLiteral("Procurando a nota no ticket #%1...").arg(id));
        // If LerTicket throws here, the caller's etapa stays Conferindo, which tells it nothing
        // was sent.
        e = EtapaNota::Conferindo;
        LerTicket(id);
        e = EtapaNota::NaoEnviada;
        if (TemNota(id, nota)) {
            e = EtapaNota::Gravada;
            OrdenarPorAtualizacao();
            return QStringLiteral("A nota já estava gravada no ticket #%1 (a gravação anterior chegou ao tracker); "
                                  "não foi enviada de novo.")
                .arg(id);
        }
    }
    QJsonObject issue;
    issue.insert(QStringLiteral("notes"), nota);
    TrabalhoSegundoPlano::PararSeCancelado();
    TrabalhoSegundoPlano::Informar(QStringLiteral("Gravando a nota no ticket #%1...").arg(id));
    // From here on, any failure other than a refusal leaves Enviando: the tracker may or may not
    // hold the note.
    e = EtapaNota::Enviando;
    try {
        m_cliente.AtualizarTracker(m_cliente.UrlTracker(QStringLiteral("/issues/%1.json?key=").arg(id)) +
                                       V::CodificarValor(m_cliente.Configuracao().chaveCliente),
                                   QJsonObject{{QStringLiteral("issue"), issue}});
    } catch (const ErroHttp& erro) {
        // Refused (or never sent): no note; anything else leaves it unknown.
        if (erro.recusado()) e = EtapaNota::NaoEnviada;
        throw;
    }
    e = EtapaNota::Gravada;
    // The note is stored from here on: a failed reading must not invite a second PUT.
    try {
        TrabalhoSegundoPlano::PararSeCancelado();
        TrabalhoSegundoPlano::Informar(QStringLiteral("Lendo o ticket #%1...").arg(id));
        LerTicket(id);
    } catch (const std::exception& erro) {
        // After the PUT, a failed or cancelled re-read returns a message instead of throwing.
        // CanceladoAqui tells the two cases apart.
        if (TrabalhoSegundoPlano::CanceladoAqui())
            return QStringLiteral("A nota foi gravada no ticket #%1; a nova leitura do ticket foi cancelada.").arg(id);
        return QStringLiteral("A nota foi gravada no ticket #%1, mas o ticket não pôde ser lido novamente:\r%2")
            .arg(id)
            .arg(QString::fromUtf8(erro.what()));
    }
    OrdenarPorAtualizacao();
    // An empty string means the note was sent and the ticket read back.
    return {};
}

bool PesquisaTickets::AdicionarAnexo(int id, const QString& caminho, EtapaAnexo* etapa, QString* leitura,
                                     bool procurarAntes)
{
    using platform::TrabalhoSegundoPlano;
    EtapaAnexo local = EtapaAnexo::NaoEnviado;
    EtapaAnexo& e = etapa ? *etapa : local;
    e = EtapaAnexo::NaoEnviado;
    // Cleared first, so text left from an earlier call is not taken as this call's result.
    if (leitura) leitura->clear();
    const QString nome = V::NomeArquivoLimpo(caminho);
    if (procurarAntes) {
        TrabalhoSegundoPlano::PararSeCancelado();
        TrabalhoSegundoPlano::Informar(QStringLiteral("Procurando o arquivo no ticket #%1...").arg(id));
        e = EtapaAnexo::Conferindo;
        LerTicket(id);
        e = EtapaAnexo::NaoEnviado;
    }
    const int indice = IndiceDe(id);
    // Without procurarAntes, the check uses whatever m_tickets already holds for the ticket, which
    // may be nothing.
    if (indice >= 0)
        // The tracker keeps the name the upload entry gave (from the local path), so both
        // sides are compared cleaned.
        for (const auto& a : m_tickets[indice].anexos)
            if (a.nomeArq == nome || V::NomeArquivoLimpo(a.nomeArq) == nome) return false;
    const QString chave = m_cliente.Configuracao().chaveCliente;
    TrabalhoSegundoPlano::PararSeCancelado();
    TrabalhoSegundoPlano::Informar(QStringLiteral("Enviando o arquivo %1...").arg(nome));
    e = EtapaAnexo::Enviando;
    // The upload is one request that returns a token, and the PUT below attaches that token to the
    // ticket. If the upload fails, etapa stays at Enviando.
    const QString token = m_cliente.EnviarArquivoTracker(chave, caminho, nome);
    const QJsonObject upload{{QStringLiteral("token"), token},
                             {QStringLiteral("filename"), caminho},
                             {QStringLiteral("content_type"), QStringLiteral("image/png")}};
    QJsonObject issue;
    issue.insert(QStringLiteral("uploads"), QJsonArray{upload});
    TrabalhoSegundoPlano::PararSeCancelado();
    TrabalhoSegundoPlano::Informar(QStringLiteral("Anexando o arquivo %1 ao ticket #%2...").arg(nome).arg(id));
    e = EtapaAnexo::Anexando;
    try {
        m_cliente.AtualizarTracker(m_cliente.UrlTracker(QStringLiteral("/issues/%1.json?key=").arg(id)) +
                                       V::CodificarValor(chave),
                                   QJsonObject{{QStringLiteral("issue"), issue}});
    } catch (const ErroHttp& erro) {
        // Refused (or never sent): nothing attached; anything else: unknown.
        if (erro.recusado()) e = EtapaAnexo::NaoEnviado;
        throw;
    }
    e = EtapaAnexo::Anexado;
    try {
        TrabalhoSegundoPlano::PararSeCancelado();
        TrabalhoSegundoPlano::Informar(QStringLiteral("Lendo o ticket #%1...").arg(id));
        LerTicket(id);
    } catch (const std::exception& erro) {
        const QString texto =
            TrabalhoSegundoPlano::CanceladoAqui()
                ? QStringLiteral("O arquivo foi anexado ao ticket #%1; a nova leitura do ticket foi cancelada.").arg(id)
                : QStringLiteral("O arquivo foi anexado ao ticket #%1, mas o ticket não pôde ser lido novamente:\r%2")
                      .arg(id)
                      .arg(QString::fromUtf8(erro.what()));
        // A failed re-read is handed back through leitura, not thrown, and the method still
        // returns true.
        if (leitura) *leitura = texto;
    }
    return true;
}

QJsonObject PesquisaTickets::ProcurarPelaMarca(ClienteRedmine& cliente, const QString& chave, const QString& marca,
                                               int projeto)
{
    const QString linha = V::LinhaMarca(marca);
    // status_id=* includes closed tickets, and a projeto of 0 or less searches every project.
    const QJsonObject lista = cliente.ConsultarTracker(
        cliente.UrlTracker(QStringLiteral("/issues.json?key=")) + V::CodificarValor(chave) +
            (projeto > 0 ? QStringLiteral("&project_id=%1").arg(projeto) : QString()) +
            QStringLiteral("&status_id=*&description=") + V::CodificarValor(QLatin1Char('~') + marca),
        QStringLiteral("Procurar o envio anterior"));
    // The first issue whose description holds the full line from LinhaMarca is returned. An empty
    // object means no issue did.
    for (const QJsonValue& v : lista.value(QStringLiteral("issues")).toArray()) {
        const QJsonObject issue = v.toObject();
        // The tracker's "contains" is a hint; the mark itself decides.
        if (issue.value(QStringLiteral("description")).toString().contains(linha)) return issue;
    }
    return {};
}

PesquisaTickets::Conferencia PesquisaTickets::ConferirEnvio(const EnviosIncertos::Envio& envio)
{
    using platform::TrabalhoSegundoPlano;
    using T = EnviosIncertos::Tipo;
    TrabalhoSegundoPlano::PararSeCancelado();
    Conferencia c;
    // Tasks are not checked here; c is returned with resolvido as Conferencia leaves it by
    // default.
    if (envio.tipo == T::Tarefa) {
        c.texto = QStringLiteral("A tarefa interna \"%1\" é conferida ao enviá-la de novo em \"Criar Tarefa Redmine\".")
                      .arg(envio.resumo);
        return c;
    }
    try {
        if (envio.tipo == T::Ticket) {
            TrabalhoSegundoPlano::Informar(QStringLiteral("Procurando o ticket \"%1\"...").arg(envio.resumo));
            const QJsonObject issue =
                ProcurarPelaMarca(m_cliente, m_cliente.Configuracao().chaveCliente, envio.marca, kProjeto);
            // Finding the ticket and not finding it both settle the entry, so resolvido is true
            // either way. A found ticket is named by its tracker type and id.
            c.resolvido = true;
            c.texto = issue.isEmpty()
                          ? QStringLiteral("O ticket \"%1\" não chegou ao tracker.").arg(envio.resumo)
                          : QStringLiteral("O ticket \"%1\" está no tracker: %2 #%3.")
                                .arg(envio.resumo,
                                     issue.value(QStringLiteral("tracker")).toObject().value(QStringLiteral("name")).toString())
                                .arg(issue.value(QStringLiteral("id")).toInt());
            return c;
        }
        TrabalhoSegundoPlano::Informar(QStringLiteral("Lendo o ticket #%1...").arg(envio.ticket));
        LerTicket(envio.ticket);
    } catch (const platform::ErroCancelado&) {
        throw;
    } catch (const std::exception& e) {
        c.texto = QStringLiteral("Não foi possível conferir (%1): %2")
                      .arg(envio.tipo == T::Ticket ? QStringLiteral("ticket \"%1\"").arg(envio.resumo)
                                                   : QStringLiteral("ticket #%1").arg(envio.ticket),
                           QString::fromUtf8(e.what()));
        return c;
    }
    const int indice = IndiceDe(envio.ticket);
    bool presente = false;
    // If the read stored no such ticket, presente stays false.
    if (indice >= 0 && envio.tipo == T::Nota) {
        for (const TicketRedmine::Nota& n : m_tickets[indice].notas)
            if (EnviosIncertos::Chave(n.descNota) == envio.chave) presente = true;
    } else if (indice >= 0) {
        for (const TicketRedmine::Anexo& a : m_tickets[indice].anexos)
            if (a.nomeArq == envio.resumo || V::NomeArquivoLimpo(a.nomeArq) == envio.resumo) presente = true;
    }
    c.resolvido = true;
    if (envio.tipo == T::Nota)
        c.texto = presente ? QStringLiteral("A nota \"%1\" está gravada no ticket #%2.").arg(envio.resumo).arg(envio.ticket)
                           : QStringLiteral("A nota \"%1\" não foi gravada no ticket #%2.").arg(envio.resumo).arg(envio.ticket);
    else
        c.texto = presente ? QStringLiteral("O arquivo %1 está anexado ao ticket #%2.").arg(envio.resumo).arg(envio.ticket)
                           : QStringLiteral("O arquivo %1 não foi anexado ao ticket #%2.").arg(envio.resumo).arg(envio.ticket);
    return c;
}

QByteArray PesquisaTickets::UrlAnexo(const TicketRedmine::Anexo& anexo) const
{
    // Appends the client key as a query to the tracker's content_url, then passes the whole URL
    // through CodificarUrl to get the bytes a request uses.
    return V::CodificarUrl(anexo.urlImg + QStringLiteral("?key=") +
                           V::CodificarValor(m_cliente.Configuracao().chaveCliente));
}
