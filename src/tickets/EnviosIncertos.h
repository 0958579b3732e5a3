#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The station's record of sends to the tracker whose answer never came: a ticket, a note or a
// file the tracker may hold. A window that closed (or a program that ended) right after such a
// send forgets it; this file does not, so the next window that sends the same thing looks at
// the tracker first instead of sending it twice, and the search window lists what is still in
// doubt. Kept beside the station's settings, rewritten whole at each change.
class EnviosIncertos
{
public:
    enum class Tipo
    {
        Ticket,
        Nota,
        Anexo,
        Tarefa // the staff's internal task: looked up again only by "Criar Tarefa Redmine"
    };
    struct Envio
    {
        Tipo tipo = Tipo::Ticket;
        int ticket = 0;    // the ticket a note or file went to; 0 for a new ticket
        QString chave;     // Chave() of the ticket's title, the note's text or the file's path
        QString marca;     // a new ticket's mark, written in its description
        QString resumo;    // what the user is shown: the title, the note's start, the file's name
        QDateTime quando;
    };

    explicit EnviosIncertos(const QString& caminho = CaminhoPadrao());
    // "EnviosIncertos.txt" in the station's settings folder.
    static QString CaminhoPadrao();
    // What identifies a text in the file: its digest, so that any text compares whole,
    // whatever the file's character set can hold.
    static QString Chave(const QString& texto);

    QList<Envio> Lista() const;
    // The entry of this kind, ticket and key, if any (tipo Ticket: the newest with that title).
    bool Procurar(Tipo tipo, int ticket, const QString& chave, Envio* envio = nullptr) const;
    // Replaces an entry of the same kind, ticket and key.
    void Registrar(const Envio& envio);
    // The send was settled (found, confirmed, or refused): its entry goes.
    void Remover(Tipo tipo, int ticket, const QString& chave);
    // Those of the same kind, ticket and key as any of these.
    void Remover(const QList<Envio>& envios);
    // One line per ticket, note or file, as the search window shows them; empty when none is in doubt.
    QStringList Descricoes() const;

    // For windows, on the station's file: the send is kept while the tracker may hold it
    // (emDuvida), else it goes; Resolver takes several out at once. A file that cannot be
    // written is told as an error, and the window's own outcome goes on being shown.
    static void Anotar(const Envio& envio, bool emDuvida);
    static void Resolver(const QList<Envio>& envios);

private:
    void Gravar(const QList<Envio>& lista) const;
    QString m_caminho;
};
