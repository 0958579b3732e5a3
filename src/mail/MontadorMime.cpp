/*
 * Builds a whole SMTP-ready message as bytes from a MensagemEmail. Header texts pass through the
 * encoders here, and every part body goes as base64 in 76-character lines. Each multipart level is
 * wrapped around the one built before it: alternative, then related, then mixed. Montar reads each
 * picture and the attachment from disk as it goes, so an unreadable file throws ESistemaError and
 * no message is returned. Every multipart gets a fresh random boundary.
 */
#include "MontadorMime.h"

#include "core/ESistemaError.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QUuid>

namespace {

const QByteArray kCrlf("\r\n");

// Only 0x20 to 0x7e pass: a tab or any non-ASCII letter fails, and an empty text passes.
bool asciiImprimivel(const QString& texto)
{
    for (QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// A header value must never carry a line break of its own: it would start a header of its own.
QString semQuebras(QString texto)
{
    // CR, LF, other control characters and DEL each become one space, so the length stays the
    // same.
    for (QChar& c : texto)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char(' ');
    return texto;
}

QByteArray novoLimite()
{
    // Every part body here is base64, whose alphabet has neither '-' nor '_'. No body line can
    // therefore equal "--" plus this boundary, and each call differs, so nested levels never share
    // one.
    return "=_gavinet_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
}

QByteArray lerArquivo(const QString& caminho, const QString& oQue)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ESistemaError(
            QStringLiteral("Não foi possível ler %1 \"%2\": %3").arg(oQue, caminho, f.errorString()));
    return f.readAll();
}

QByteArray tipoDoArquivo(const QString& caminho)
{
    // Built once on first use and reused for every later file.
    static const QMimeDatabase banco;
    const QMimeType tipo = banco.mimeTypeForFile(caminho);
    // When no valid type comes back, the generic binary type is used.
    return tipo.isValid() ? tipo.name().toLatin1() : QByteArray("application/octet-stream");
}

QByteArray parteTexto(const QByteArray& subtipo, const QString& texto)
{
    // Text goes as UTF-8 in base64, so any character and any line length pass through SMTP
    // untouched.
    return "Content-Type: text/" + subtipo + "; charset=utf-8" + kCrlf + "Content-Transfer-Encoding: base64" +
           kCrlf + kCrlf + MontadorMime::Base64EmLinhas(texto.toUtf8());
}

QByteArray multiparte(const QByteArray& tipo, const QByteArray& parametros, const QList<QByteArray>& partes,
                      const QByteArray& cabecalhosExtras = {})
{
    // The boundary parameter sits on a folded continuation line. Extra parameters follow it, then
    // any extra headers, then the blank line that ends this part's headers.
    const QByteArray limite = novoLimite();
    QByteArray r = "Content-Type: multipart/" + tipo + ";" + kCrlf + " boundary=\"" + limite + "\"" +
                   parametros + kCrlf + cabecalhosExtras + kCrlf;
    for (const QByteArray& parte : partes)
        r += "--" + limite + kCrlf + parte + kCrlf;
    r += "--" + limite + "--" + kCrlf;
    return r;
}

QByteArray aspas(const QString& texto)
{
    QString t = semQuebras(texto);
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again. Every caller passes only printable ASCII, which toLatin1 keeps as is.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + t.toLatin1() + '"';
}

} // namespace

QByteArray MontadorMime::Base64EmLinhas(const QByteArray& dados)
{
    const QByteArray b = dados.toBase64();
    QByteArray r;
    // Reserves room for a CRLF per full line plus one. For 100 bytes the base64 has 136
    // characters, split into lines of 76 and 60 with 4 bytes of CRLF: 140 in all, as reserved.
    // Empty data gives an empty result.
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        r += b.mid(i, 76) + kCrlf;
    return r;
}

QByteArray MontadorMime::DataRfc5322(const QDateTime& data)
{
    // Day and month names are English whatever the machine's language.
    const QLocale c = QLocale::c();
    // The offset is in minutes. For example -10800 seconds becomes -180, written as "-0300":
    // 180/60 = 3 hours and 180%60 = 0 minutes.
    const int deslocamento = data.offsetFromUtc() / 60;
    const int absoluto = deslocamento < 0 ? -deslocamento : deslocamento;
    return (c.toString(data, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")) +
            QStringLiteral(" %1%2%3")
                .arg(deslocamento < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                .arg(absoluto / 60, 2, 10, QLatin1Char('0'))
                .arg(absoluto % 60, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

QByteArray MontadorMime::TextoCabecalho(const QString& texto)
{
    const QString t = semQuebras(texto);
    // Printable ASCII goes out as is when it holds no "=?" (which readers could take for the start
    // of an encoded word) and has at most 900 characters.
    if (asciiImprimivel(t) && !t.contains(QStringLiteral("=?")) && t.size() <= 900) return t.toLatin1();
    // Encoded words of at most 75 characters, never splitting a character.
    QList<QByteArray> palavras;
    QByteArray atual;
    for (qsizetype i = 0; i < t.size();) {
        // A surrogate pair is taken as one character, so a character outside the BMP is never
        // split between two words.
        const qsizetype n = (t.at(i).isHighSurrogate() && i + 1 < t.size()) ? 2 : 1;
        const QByteArray utf8 = t.mid(i, n).toUtf8();
        // 45 UTF-8 bytes make 60 base64 characters. With the 10-character "=?UTF-8?B?" and the
        // closing "?=", that is 72, within the 75 that an encoded word allows.
        if (atual.size() + utf8.size() > 45) {
            palavras.append(atual);
            atual.clear();
        }
        atual += utf8;
        i += n;
    }
    // Appends the last, partly filled word.
    if (!atual.isEmpty() || palavras.isEmpty()) palavras.append(atual);
    QByteArray r;
    for (const QByteArray& p : palavras) {
        // Words are folded onto new lines that start with a space; readers drop the whitespace
        // between adjacent encoded words.
        if (!r.isEmpty()) r += kCrlf + ' ';
        r += "=?UTF-8?B?" + p.toBase64() + "?=";
    }
    return r;
}

QByteArray MontadorMime::Endereco(const QString& nome, const QString& endereco)
{
    // An address with letters outside ASCII goes as UTF-8, as SMTPUTF8 servers take it.
    const QByteArray e = semQuebras(endereco).trimmed().toUtf8();
    const QString n = semQuebras(nome).trimmed();
    if (n.isEmpty()) return e;
    // The name stays bare only if it is printable ASCII and each character is a letter, a digit or
    // in this set (space included). Otherwise an ASCII name is quoted and any other is encoded.
    // "Loja Silva" stays bare, "Silva, Ltda." is quoted for its comma and dot, and "José" becomes
    // an encoded word.
    static const QString atext = QStringLiteral("!#$%&'*+-/=?^_`{|}~ ");
    bool simples = asciiImprimivel(n);
    for (QChar c : n)
        if (!c.isLetterOrNumber() && !atext.contains(c)) simples = false;
    const QByteArray exibido = simples ? n.toLatin1() : asciiImprimivel(n) ? aspas(n) : TextoCabecalho(n);
    return exibido + " <" + e + ">";
}

QByteArray MontadorMime::ParametroNome(const QString& nomeArquivo)
{
    const QString n = semQuebras(nomeArquivo);
    // Readers that know no RFC 2231 (Outlook among them) take the name from here.
    return ";" + kCrlf + " name=" +
           (asciiImprimivel(n) ? aspas(n) : '"' + TextoCabecalho(n).replace(kCrlf + ' ', " ") + '"');
}

QByteArray MontadorMime::ParametroNomeArquivo(const QString& nomeArquivo)
{
    const QString n = semQuebras(nomeArquivo);
    // Short printable ASCII names need no RFC 2231 form: a quoted filename is enough.
    if (asciiImprimivel(n) && n.size() <= 60) return ";" + kCrlf + " filename=" + aspas(n);
    // RFC 2231: charset, then the UTF-8 bytes percent-encoded, split in numbered sections so
    // that no line grows past what mail servers accept.
    const QByteArray seguros("!#$&+-.^_`|~");
    // The first section opens with the charset and an empty language, "UTF-8''".
    QList<QByteArray> pedacos{"UTF-8''"};
    for (char ch : n.toUtf8()) {
        const auto u = static_cast<unsigned char>(ch);
        QByteArray cod;
        // Letters, digits and the safe set stay as they are; every other byte becomes %XX in upper
        // case. "ç" is bytes C3 A7, so it becomes "%C3%A7".
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            seguros.contains(ch))
            cod = QByteArray(1, ch);
        else
            cod = '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        // A new section starts when the next piece would pass 60 characters, so a %XX triple is
        // never split across sections.
        if (pedacos.last().size() + cod.size() > 60) pedacos.append(QByteArray());
        pedacos.last() += cod;
    }
    // One section goes as an unnumbered filename*=. Several go as filename*0*=, filename*1*= and
    // so on, each marked as encoded by its trailing '*'.
    if (pedacos.size() == 1) return ";" + kCrlf + " filename*=" + pedacos.first();
    QByteArray r;
    for (int i = 0; i < pedacos.size(); ++i)
        r += ";" + kCrlf + " filename*" + QByteArray::number(i) + "*=" + pedacos[i];
    return r;
}

QByteArray MontadorMime::Montar(const MensagemEmail& m, const QDateTime& data)
{
    // The part of the sender address after the first '@' becomes the Message-ID domain; a fixed
    // local domain takes its place when it is empty.
    const QString dominio = m.Remetente.section(QLatin1Char('@'), 1).trimmed();
    QByteArray cab;
    cab += "Date: " + DataRfc5322(data) + kCrlf;
    cab += "From: " + Endereco(m.NomeRemetente, m.Remetente) + kCrlf;
    cab += "Reply-To: " + Endereco(m.NomeRemetente, m.Remetente) + kCrlf;
    // The recipient goes without a display name.
    cab += "To: " + Endereco(QString(), m.Destinatario) + kCrlf;
    cab += "Subject: " + TextoCabecalho(m.Assunto) + kCrlf;
    cab += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
           (dominio.isEmpty() ? QByteArray("gavinet.localdomain") : semQuebras(dominio).toLatin1()) + ">" +
           kCrlf;
    cab += "MIME-Version: 1.0" + kCrlf;

    // Plain text comes first and HTML last, since readers show the last alternative they can
    // display.
    QByteArray corpo =
        multiparte("alternative", {}, {parteTexto("plain", m.TextoSimples), parteTexto("html", m.Html)});
    if (!m.Imagens.isEmpty()) {
        // Gives the alternative part an id, so the related part's "start" parameter can name it.
        const QByteArray idCorpo =
            "<corpo." + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + "@gavinet>";
        QList<QByteArray> partes;
        for (const TImagemAnexo& img : m.Imagens) {
            // A picture that cannot be read throws here, and no message is produced.
            const QByteArray dados = lerArquivo(img.Caminho, QStringLiteral("a imagem"));
            const QString nome = QFileInfo(img.Caminho).fileName();
            // The Content-ID carries the same id that the HTML names as "cid:" + id, which is how
            // readers match each picture to its place in the page.
            partes.append("Content-Type: " + tipoDoArquivo(img.Caminho) + ParametroNome(nome) + kCrlf +
                          "Content-Transfer-Encoding: base64" + kCrlf + "Content-ID: <" +
                          img.ContentId.toLatin1() + ">" + kCrlf + "Content-Disposition: inline" +
                          ParametroNomeArquivo(nome) + kCrlf + kCrlf + Base64EmLinhas(dados));
        }
        // The pictures come before the page, as the sender has always ordered them; "start"
        // tells readers which part is the page.
        partes.append(
            corpo.replace("Content-Type: multipart/alternative;",
                          "Content-ID: " + idCorpo + kCrlf + "Content-Type: multipart/alternative;"));
        // The related part declares the alternative as its root type, with "start" pointing at the
        // id given to the alternative above.
        corpo = multiparte(
            "related",
            ";" + kCrlf + " type=\"multipart/alternative\";" + kCrlf + " start=\"" + idCorpo + "\"", partes);
    }
    // Only a message with an attached file gets the outer mixed level.
    if (!m.Anexo.isEmpty()) {
        const QByteArray dados = lerArquivo(m.Anexo, QStringLiteral("o arquivo anexo"));
        const QString nome = QFileInfo(m.Anexo).fileName();
        const QByteArray anexo = "Content-Type: " + tipoDoArquivo(m.Anexo) + ParametroNome(nome) + kCrlf +
                                 "Content-Transfer-Encoding: base64" + kCrlf +
                                 "Content-Disposition: attachment" + ParametroNomeArquivo(nome) + kCrlf +
                                 kCrlf + Base64EmLinhas(dados);
        // The attachment comes before the body part, as the header of the class lays out.
        corpo = multiparte("mixed", {}, {anexo, corpo});
    }
    // The header block ends with MIME-Version and the body starts with its own Content-Type line,
    // so together they make one header section before the first blank line.
    return cab + corpo;
}
