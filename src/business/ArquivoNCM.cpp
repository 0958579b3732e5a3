/*
 * Turns the raw bytes of the NCM table files into text and sorts each line into valid, skipped or
 * malformed. Decodificar picks the encoding and Linhas splits the text on any line-end convention.
 * Each line then goes to LerLinhaLista or LerLinhaUnidade, which fill their outputs and return the
 * verdict. Both readers use temControle to spot content that is not text at all.
 */
#include "ArquivoNCM.h"

#include "core/TextoRotinas.h"
#include "db/Win1252.h"

#include <QStringDecoder>

namespace {

// True for any character below 0x20 other than tab. After Linhas has split the text, no CR or LF
// is left, so a hit means binary or garbage content.
bool temControle(const QString& linha)
{
    for (QChar c : linha)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t')) return true;
    return false;
}

} // namespace

QString ArquivoNCM::Decodificar(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    // Pure ASCII skips the UTF-8 attempt, because its bytes read the same in Windows-1252.
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        // The decoder is stateless, so hasError covers this whole buffer. A single invalid
        // sequence, such as a lone accented Windows-1252 byte, sends the whole file to
        // Windows-1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texto = utf8.decode(bytes);
        if (!utf8.hasError()) return texto;
    }
    return db::Win1252::decode(bytes);
}

QStringList ArquivoNCM::Linhas(const QString& texto)
{
    QString t = texto;
    // CRLF is replaced first, then lone CR, so "a\r\nb\rc" gives three lines with no empty one
    // between a and b.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = t.split(QLatin1Char('\n'));
    // Only one trailing empty entry is dropped: "a\n\n" still yields "a" and an empty line, which
    // the readers return as Ignorada.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

ArquivoNCM::Linha ArquivoNCM::LerLinhaLista(const QString& linha, TRegNCM& reg, QString* motivo)
{
    // The record is reset first, so a caller never sees fields left from an earlier line when the
    // result is not Valida.
    reg = TRegNCM();
    if (linha.trimmed().isEmpty()) return Linha::Ignorada;
    if (temControle(linha)) {
        if (motivo) *motivo = QStringLiteral("caracteres inválidos");
        return Linha::Malformada;
    }
    const qsizetype sep = linha.indexOf(QLatin1Char(';'));
    if (sep < 0) {
        if (motivo) *motivo = QStringLiteral("falta o \";\" entre o código e a descrição");
        return Linha::Malformada;
    }
    const QString codigo = linha.left(sep);
    // A code holds digits with its dots (and perhaps quotes or blanks); letters there mean
    // the file is something else, e.g. an error page saved in its place.
    for (QChar c : codigo)
        if (c.isLetter()) {
            if (motivo) *motivo = QStringLiteral("código \"%1\" inválido").arg(codigo.trimmed());
            return Linha::Malformada;
        }
    reg.Codigo = TextoRotinas::SomenteNumeros(codigo);
    // Everything after the first ";" is the description, so any further semicolons stay in it.
    reg.DescricaoCompleta = linha.mid(sep + 1).remove(QLatin1Char('"'));
    reg.Descricao = reg.DescricaoCompleta.left(100);
    if (reg.Descricao.isEmpty()) return Linha::Ignorada;
    // The digit count decides the kind. "84.71" gives 4 digits, a section ("S"); "8471.30.12"
    // gives 8, an item ("I"); any other count is skipped.
    if (reg.Codigo.size() == 4)
        reg.Tipo = QStringLiteral("S");
    else if (reg.Codigo.size() == 8)
        reg.Tipo = QStringLiteral("I");
    else
        return Linha::Ignorada;
    return Linha::Valida;
}

ArquivoNCM::Linha ArquivoNCM::LerLinhaUnidade(const QString& linha, QString& ncm, QString& unidade,
                                              QString& descricao, QString* motivo)
{
    ncm.clear();
    unidade.clear();
    descricao.clear();
    if (linha.trimmed().isEmpty()) return Linha::Ignorada;
    if (temControle(linha) || !linha.contains(QLatin1Char(';'))) {
        if (motivo)
            *motivo = temControle(linha) ? QStringLiteral("caracteres inválidos")
                                         : QStringLiteral("falta o \";\" entre NCM, unidade e descrição");
        return Linha::Malformada;
    }
    QStringList partes;
    TextoRotinas::SepararTexto(linha, QLatin1Char(';'), partes);
    // "x;y" passes the ";" check above but yields only two pieces, so it is Ignorada rather than
    // Malformada.
    if (partes.size() <= 2) return Linha::Ignorada;
    ncm = partes.at(0);
    unidade = partes.at(1);
    descricao = partes.at(2);
    if (ncm.isEmpty() || ncm.size() > 8 || unidade.isEmpty()) return Linha::Ignorada;
    return Linha::Valida;
}
