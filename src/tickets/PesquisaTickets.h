#pragma once

#include "EnviosIncertos.h"
#include "TicketRedmine.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

class ClienteRedmine;

// The ticket search of a company's user: the filters become one tracker query, every ticket
// found is read with its notes and attachments, and notes and attachments are added.
class PesquisaTickets
{
public:
    static constexpr int kProjeto = 124;
    // Tickets asked for per request (the tracker's largest page).
    static constexpr int kPagina = 100;

    struct Filtros
    {
        int ticket = 0;
        QString texto;
        bool naDescricao = false;
        QDate dataInicial;
        QDate dataFinal;
        // Empty: every status ("*").
        QString status;
    };
    // The status list: shown text and value sent.
    static const QList<QPair<QString, QString>>& Situacoes();

    PesquisaTickets(ClienteRedmine& cliente, const QString& empresa, const QString& usuario);

    QString UrlPesquisa(const Filtros& filtros) const;
    // Empties the list, then reads every ticket found, page after page; a failure leaves the
    // list as far as it was filled. The list ends in order of last update. On a background
    // worker it tells its progress and stops at the next request when cancelled.
    void Pesquisar(const Filtros& filtros);
    // Reads one ticket again and stores it.
    void LerTicket(int id);
    // Updates the ticket with that id or appends it.
    void Armazenar(const QJsonObject& issue);
    void OrdenarPorAtualizacao();

    // How far a note's request went, for a send that was cut.
    enum class EtapaNota
    {
        NaoEnviada,
        Conferindo, // an earlier PUT of this text got no answer and the ticket is not read yet
        Enviando, // the PUT went out and no answer was read: the tracker may hold the note
        Gravada
    };
    // PUT of a note (its failure throws: nothing was stored), then the ticket is read again.
    // Returns empty, or what went wrong reading it back once the note was stored (also its
    // reading cancelled). `etapa`, when given, follows the requests.
    // With `procurarAntes` (an earlier PUT of this text got no answer) the ticket is read first,
    // and a note of that text already there counts as stored: it is not sent again.
    QString AdicionarNota(int id, const QString& nota, EtapaNota* etapa = nullptr, bool procurarAntes = false);
    // Whether the ticket as last read holds a note of that text.
    bool TemNota(int id, const QString& nota) const;
    // How far a file's attaching went, for a send that was cut.
    enum class EtapaAnexo
    {
        NaoEnviado,
        Conferindo, // an earlier update of this file got no answer and the ticket is not read yet
        Enviando,  // the upload is out: nothing is attached yet
        Anexando,  // the update went out and no answer was read: the tracker may hold it
        Anexado
    };
    // Uploads the file under its cleaned name and attaches it, then reads the ticket again.
    // False when an attachment of that cleaned name is already listed (nothing is sent). Once
    // attached, a failed or cancelled reading goes to `leitura`, not up: the file must not be
    // sent twice. `etapa`, when given, follows the requests.
    // With `procurarAntes` (an earlier update of this file got no answer) the ticket is read
    // first, so a file it already holds is not attached twice.
    bool AdicionarAnexo(int id, const QString& caminho, EtapaAnexo* etapa = nullptr, QString* leitura = nullptr,
                        bool procurarAntes = false);
    // The issue whose description carries this send's mark, as the tracker lists it to that
    // key, in that project (0: any); empty when there is none.
    static QJsonObject ProcurarPelaMarca(ClienteRedmine& cliente, const QString& chave, const QString& marca,
                                         int projeto);
    // Reads the tracker for a send of this station whose answer never came. `texto` says what
    // was found; `resolvido` is false when the tracker could not be read (it stays in doubt).
    struct Conferencia
    {
        bool resolvido = false;
        QString texto;
    };
    Conferencia ConferirEnvio(const EnviosIncertos::Envio& envio);

    // The address that opens an attachment, with the key.
    QByteArray UrlAnexo(const TicketRedmine::Anexo& anexo) const;

    const QList<TicketRedmine>& Tickets() const { return m_tickets; }
    int IndiceDe(int id) const;

private:
    QString urlTicket(int id) const;

    ClienteRedmine& m_cliente;
    QString m_empresa;
    QString m_usuario;
    QList<TicketRedmine> m_tickets;
};
