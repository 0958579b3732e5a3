/*
 * Keeps the station's list of uncertain sends as a tab-separated text file. Lista parses it line
 * by line. Each change (Registrar and both Remover overloads) reads the whole list, edits it in
 * memory and hands it to Gravar, which rewrites the file in one piece. An entry is identified by
 * its kind, ticket and key together, and marca, resumo and quando ride along with it. The static
 * Anotar and Resolver open the default file on every call and turn a write failure into an error
 * message instead of an exception.
 */
#include "EnviosIncertos.h"

#include "core/ESistemaError.h"
#include "core/TSistema.h"
#include "db/Win1252.h"
#include "platform/PlatformInfo.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Gives the word stored in a line's first column for each kind. lerTipo walks the four kinds
// through this same function, so reading and writing always agree. The empty return is reached
// only for a value outside the enumeration.
QByteArray nomeTipo(EnviosIncertos::Tipo tipo)
{
    switch (tipo) {
    case EnviosIncertos::Tipo::Ticket: return "ticket";
    case EnviosIncertos::Tipo::Nota: return "nota";
    case EnviosIncertos::Tipo::Anexo: return "anexo";
    case EnviosIncertos::Tipo::Tarefa: return "tarefa";
    }
    return {};
}

bool lerTipo(const QByteArray& nome, EnviosIncertos::Tipo* tipo)
{
    for (auto t : {EnviosIncertos::Tipo::Ticket, EnviosIncertos::Tipo::Nota, EnviosIncertos::Tipo::Anexo,
                   EnviosIncertos::Tipo::Tarefa})
        if (nome == nomeTipo(t)) {
            *tipo = t;
            return true;
        }
    return false;
}

// A field holds no tab or line break, and the file keeps only what Windows-1252 can.
QByteArray campo(const QString& texto)
{
    QString limpo = texto;
    for (QChar& c : limpo)
        if (c.unicode() < 32) c = QLatin1Char(' ');
    return db::Win1252::encode(limpo);
}

} // namespace

EnviosIncertos::EnviosIncertos(const QString& caminho) : m_caminho(caminho) {}

QString EnviosIncertos::CaminhoPadrao()
{
    return QDir(platform::PlatformInfo::settingsDir()).filePath(QStringLiteral("EnviosIncertos.txt"));
}

QString EnviosIncertos::Chave(const QString& texto)
{
    // Trims before hashing, so "  abc " and "abc" share a key. The result is the 40-character
    // lowercase hex of the SHA-1 digest, which is plain ASCII and so passes unchanged through the
    // Latin-1 columns of the file.
    return QString::fromLatin1(
        QCryptographicHash::hash(texto.trimmed().toUtf8(), QCryptographicHash::Sha1).toHex());
}

QList<EnviosIncertos::Envio> EnviosIncertos::Lista() const
{
    QList<Envio> lista;
    QFile f(m_caminho);
    // A missing or unreadable file reads as an empty list, which is the state before the first
    // send is recorded.
    if (!f.open(QIODevice::ReadOnly)) return lista;
    // type<TAB>ticket<TAB>key<TAB>mark<TAB>when<TAB>summary; a line that does not read is skipped.
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const QList<QByteArray> c = linha.split('\t');
        // Example: "nota<TAB>42<TAB><40 hex><TAB><TAB><ISO time><TAB>Ola" splits into six fields
        // and becomes a note for ticket 42 with no mark. A line with fewer fields, such as the
        // empty piece after the final newline, is dropped.
        if (c.size() < 6) continue;
        Envio e;
        bool ok = false;
        if (!lerTipo(c[0], &e.tipo)) continue;
        e.ticket = c[1].toInt(&ok);
        // A ticket column that is not a number, or an empty key, rejects the line. Ticket 0 is
        // accepted, because new tickets use it.
        if (!ok || c[2].isEmpty()) continue;
        e.chave = QString::fromLatin1(c[2]);
        e.marca = QString::fromLatin1(c[3]);
        // A time that does not parse gives an invalid QDateTime; it does not reject the line.
        e.quando = QDateTime::fromString(QString::fromLatin1(c[4]), Qt::ISODate);
        // trimmed drops a trailing CR or spaces left after the last column before the summary is
        // decoded from Windows-1252.
        e.resumo = db::Win1252::decode(c[5].trimmed());
        lista.append(e);
    }
    return lista;
}

bool EnviosIncertos::Procurar(Tipo tipo, int ticket, const QString& chave, Envio* envio) const
{
    const QList<Envio> lista = Lista();
    // Scanning from the end returns the last appended match. Registrar appends at the end, so this
    // is the newest one.
    for (auto it = lista.crbegin(); it != lista.crend(); ++it)
        if (it->tipo == tipo && it->ticket == ticket && it->chave == chave) {
            if (envio) *envio = *it;
            return true;
        }
    return false;
}

void EnviosIncertos::Registrar(const Envio& envio)
{
    QList<Envio> lista = Lista();
    // Removing the old entry before appending leaves at most one entry per kind, ticket and key,
    // and moves a re-registered send to the end.
    lista.removeIf([&](const Envio& e) { return e.tipo == envio.tipo && e.ticket == envio.ticket && e.chave == envio.chave; });
    Envio novo = envio;
    // An entry without a time is stamped with the current local time, so Descricoes always has a
    // time to show for it.
    if (!novo.quando.isValid()) novo.quando = QDateTime::currentDateTime();
    lista.append(novo);
    Gravar(lista);
}

void EnviosIncertos::Remover(Tipo tipo, int ticket, const QString& chave)
{
    // Only kind, ticket and key are compared, so mark, summary and time are left empty.
    Remover(QList<Envio>{{tipo, ticket, chave, {}, {}, {}}});
}

void EnviosIncertos::Remover(const QList<Envio>& envios)
{
    QList<Envio> lista = Lista();
    const auto removidos = lista.removeIf([&](const Envio& e) {
        return std::any_of(envios.cbegin(), envios.cend(), [&](const Envio& r) {
            return e.tipo == r.tipo && e.ticket == r.ticket && e.chave == r.chave;
        });
    });
    // The file is rewritten only when something matched, so settling a send that was never
    // recorded neither touches nor creates the file.
    if (removidos > 0) Gravar(lista);
}

QStringList EnviosIncertos::Descricoes() const
{
    QStringList linhas;
    for (const Envio& e : Lista()) {
        const QString quando = e.quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        switch (e.tipo) {
        case Tipo::Ticket:
            linhas.append(QStringLiteral("%1: o ticket \"%2\" pode ter sido criado.").arg(quando, e.resumo));
            break;
        case Tipo::Nota:
            linhas.append(QStringLiteral("%1: a nota \"%2\" pode ter sido gravada no ticket #%3.")
                              .arg(quando, e.resumo)
                              .arg(e.ticket));
            break;
        case Tipo::Anexo:
            linhas.append(QStringLiteral("%1: o arquivo %2 pode ter sido anexado ao ticket #%3.")
                              .arg(quando, e.resumo)
                              .arg(e.ticket));
            break;
        // Internal tasks get no line here; a list holding only tasks gives an empty result.
        case Tipo::Tarefa:
            break;
        }
    }
    return linhas;
}

void EnviosIncertos::Anotar(const Envio& envio, bool emDuvida)
{
    try {
        if (emDuvida)
            EnviosIncertos().Registrar(envio);
        else
            EnviosIncertos().Remover(envio.tipo, envio.ticket, envio.chave);
    } catch (const ESistemaError& e) {
        // A write failure is reported through Erro instead of propagating, so the caller goes on
        // to show its own outcome.
        Erro(e.message());
    }
}

void EnviosIncertos::Resolver(const QList<Envio>& envios)
{
    try {
        EnviosIncertos().Remover(envios);
    } catch (const ESistemaError& e) {
        Erro(e.message());
    }
}

void EnviosIncertos::Gravar(const QList<Envio>& lista) const
{
    QByteArray conteudo;
    for (const Envio& e : lista)
        conteudo += nomeTipo(e.tipo) + '\t' + QByteArray::number(e.ticket) + '\t' + e.chave.toLatin1() + '\t' +
                    e.marca.toLatin1() + '\t' + e.quando.toString(Qt::ISODate).toLatin1() + '\t' + campo(e.resumo) +
                    '\n';
    // Written aside and put in place whole: a crash keeps the old list or the new one.
    QSaveFile f(m_caminho);
    // A failed open, a short write or a failed commit leaves the target as it was, and is thrown
    // as ESistemaError with the native path and Qt's error text.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw ESistemaError(QStringLiteral("Não foi possível gravar %1: %2")
                                .arg(QDir::toNativeSeparators(m_caminho), f.errorString()));
}
