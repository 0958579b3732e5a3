#pragma once

#include "MensagemEmail.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Writes a message as RFC 5322 / MIME text, lines ended by CRLF, ready for SMTP:
//   multipart/mixed          (only with an attached file)
//     the attached file      (first, as the sender has always sent it)
//     multipart/related      (only with inline pictures; its root named by "start")
//       the pictures, in body order, each with its Content-ID
//       multipart/alternative
//         text/plain
//         text/html
// Non-ASCII texts go out in UTF-8: encoded words in headers, RFC 2231 for the file name.
class MontadorMime
{
public:
    // Throws ESistemaError when the attached file or a picture cannot be read.
    static QByteArray Montar(const MensagemEmail& mensagem, const QDateTime& data);

    // Pieces, public for their own tests.
    static QByteArray DataRfc5322(const QDateTime& data);
    // The text as is when it is plain ASCII, otherwise UTF-8 encoded words on folded lines.
    static QByteArray TextoCabecalho(const QString& texto);
    static QByteArray Endereco(const QString& nome, const QString& endereco);
    // ";" + parameters naming the file: name= for Content-Type, filename= for Content-Disposition.
    static QByteArray ParametroNome(const QString& nomeArquivo);
    static QByteArray ParametroNomeArquivo(const QString& nomeArquivo);
    static QByteArray Base64EmLinhas(const QByteArray& dados);
};
