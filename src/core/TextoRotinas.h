#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Small text routines the windows share. Where bytes matter (the HTML character codes,
// the digest and Base64), a text is taken in Windows-1252, the suite's stored character set.
class TextoRotinas
{
public:
    // Accented letters of the suite's accent table by their plain letter; others stay.
    static QString RemoverAcentos(const QString& texto);
    // RemoverAcentos, then every character above code 126 that is left becomes a blank.
    static QString RemoverAcentosEspeciais(const QString& texto);
    // Ordinal, section and degree signs as plain letters, accents removed, acute accent dropped.
    static QString SubstituirSimbolos(const QString& texto);
    // Trimmed, and every run of blanks shortened to one blank.
    static QString RemoverEspacosDuplos(const QString& texto);
    // A text fit for systems that take plain ASCII: no control characters, no blank runs,
    // no accents, symbols spelled out, and nothing above code 126.
    static QString LimparTexto(const QString& texto);
    static QString TextoParaHtml(const QString& texto);
    static QString SomenteNumeros(const QString& texto);
    // Left-padded with "0" to `tamanho` characters; a longer text is returned unchanged.
    static QString CompletarZeros(const QString& texto, int tamanho);
    // Appends to `lista` the trimmed, non-empty pieces of the text between delimiters.
    static void SepararTexto(const QString& texto, QChar delimitador, QStringList& lista);
    // MD5 of the text's Windows-1252 bytes, as 32 lower-case hexadecimal digits.
    static QString ResumoHex(const QString& texto);
    // Base64 (MIME, no line breaks) of the text's Windows-1252 bytes.
    static QString CodificarBase64(const QString& texto);
};
