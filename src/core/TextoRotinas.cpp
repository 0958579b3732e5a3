#include "TextoRotinas.h"

#include "db/Win1252.h"

#include <QCryptographicHash>
#include <array>
#include <utility>

namespace {

// The suite's accent table; letters outside it (such as è or ñ) are left as they are.
constexpr std::array<std::pair<char16_t, char16_t>, 26> kAcentos = {{
    {u'á', u'a'}, {u'Á', u'A'}, {u'â', u'a'}, {u'Â', u'A'}, {u'ã', u'a'}, {u'Ã', u'A'}, {u'à', u'a'},
    {u'À', u'A'}, {u'é', u'e'}, {u'É', u'E'}, {u'ê', u'e'}, {u'Ê', u'E'}, {u'í', u'i'}, {u'Í', u'I'},
    {u'ó', u'o'}, {u'Ó', u'O'}, {u'õ', u'o'}, {u'Õ', u'O'}, {u'ô', u'o'}, {u'Ô', u'O'}, {u'ú', u'u'},
    {u'Ú', u'U'}, {u'ü', u'u'}, {u'Ü', u'U'}, {u'ç', u'c'}, {u'Ç', u'C'},
}};

constexpr QChar kBlank = QLatin1Char(' ');

// Blanks and control characters both count as blank at the ends of a text.
bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

QString trimmed(const QString& texto)
{
    qsizetype begin = 0;
    qsizetype end = texto.size();
    while (begin < end && isBlankOrControl(texto.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(texto.at(end - 1)))
        --end;
    return texto.mid(begin, end - begin);
}

// The text trimmed, a carriage return after a word turned into a blank, other control
// characters dropped and blank runs shortened, so that a multi-line text reads as one line.
QString limparControles(const QString& texto)
{
    const QString t = trimmed(texto);
    QString out;
    out.reserve(t.size());
    QChar last = kBlank;
    for (const QChar c : t) {
        if (c == QLatin1Char('\r')) {
            if (last != kBlank) {
                out += kBlank;
                last = kBlank;
            }
        } else if (c.unicode() < 32 || (c == kBlank && last == kBlank)) {
            continue;
        } else {
            out += c;
            last = c;
        }
    }
    return out;
}

// Calls `replace` for each character above code 126 (a surrogate pair is one character)
// and copies the rest.
template <typename Replace> QString substituirAcimaDe126(const QString& texto, Replace replace)
{
    QString out;
    out.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.unicode() <= 126) {
            out += c;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            out += replace(QChar::surrogateToUcs4(c, texto.at(i + 1)));
            ++i;
        } else {
            out += replace(c.unicode());
        }
    }
    return out;
}

} // namespace

QString TextoRotinas::RemoverAcentos(const QString& texto)
{
    QString out = texto;
    for (QChar& c : out)
        for (const auto& [acentuada, simples] : kAcentos)
            if (c.unicode() == acentuada) {
                c = QChar(simples);
                break;
            }
    return out;
}

QString TextoRotinas::RemoverAcentosEspeciais(const QString& texto)
{
    return substituirAcimaDe126(RemoverAcentos(texto), [](char32_t) { return QString(kBlank); });
}

QString TextoRotinas::SubstituirSimbolos(const QString& texto)
{
    QString out = texto;
    out.replace(u'°', QLatin1Char('o'));
    out = RemoverAcentos(out);
    out.replace(u'º', QLatin1Char('o'));
    out.replace(u'ª', QLatin1Char('a'));
    out.replace(QChar(u'§'), QStringLiteral("Par."));
    out.remove(u'´');
    return out;
}

QString TextoRotinas::RemoverEspacosDuplos(const QString& texto)
{
    const QString t = trimmed(texto);
    QString out;
    out.reserve(t.size());
    for (const QChar c : t)
        if (c != kBlank || out.isEmpty() || out.back() != kBlank) out += c;
    return out;
}

QString TextoRotinas::LimparTexto(const QString& texto)
{
    return RemoverAcentosEspeciais(SubstituirSimbolos(limparControles(texto)));
}

QString TextoRotinas::TextoParaHtml(const QString& texto)
{
    QString out = RemoverAcentos(limparControles(texto));
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    // The codes are those of the suite's Windows-1252 texts; a character that code page
    // cannot hold is written by its Unicode code point, which a browser shows correctly
    // too, rather than as a question mark.
    return substituirAcimaDe126(out, [](char32_t codePoint) {
        uint code = codePoint;
        if (codePoint <= 0xFFFF) {
            const QByteArray byte = db::Win1252::encode(QString(QChar(static_cast<char16_t>(codePoint))));
            if (byte != "?") code = static_cast<uchar>(byte.at(0));
        }
        return QStringLiteral("&#%1;").arg(code);
    });
}

QString TextoRotinas::SomenteNumeros(const QString& texto)
{
    QString out;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    return out;
}

QString TextoRotinas::CompletarZeros(const QString& texto, int tamanho)
{
    return texto.size() >= tamanho ? texto : texto.rightJustified(tamanho, QLatin1Char('0'));
}

void TextoRotinas::SepararTexto(const QString& texto, QChar delimitador, QStringList& lista)
{
    for (const QString& parte : texto.split(delimitador)) {
        const QString peca = trimmed(parte);
        if (!peca.isEmpty()) lista.append(peca);
    }
}

QString TextoRotinas::ResumoHex(const QString& texto)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(db::Win1252::encode(texto), QCryptographicHash::Md5).toHex());
}

QString TextoRotinas::CodificarBase64(const QString& texto)
{
    return QString::fromLatin1(db::Win1252::encode(texto).toBase64());
}
