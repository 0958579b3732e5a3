#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Small routines the ticket client and windows share.
class RotinasTicket
{
public:
    // MD5 (32 lower-case hex digits) of year(4) + valor + month(2) + palavra + day(2) of `dia`.
    static QString TokenDiario(const QString& valor, const QString& palavra, const QDate& dia);
    // One query value percent-encoded as UTF-8, so "&", "+", "#" and blanks stay inside it.
    static QString CodificarValor(const QString& valor);
    // The whole URL made safe to send: blanks and characters a URL cannot hold become %XX;
    // separators and existing %XX stay.
    static QByteArray CodificarUrl(const QString& url);
    // The file-name part of a path made plain ASCII with no blanks, the name it is uploaded under.
    static QString NomeArquivoLimpo(const QString& caminho);
    // "yyyy-mm-dd" optionally followed by "Thh:mm:ss" and "Z", read by position, no time-zone change.
    static QDateTime LerDataTracker(const QString& texto);
    // "Imagem da Tela:\r\n![](ImgForm.jpg)" removed once, the rest trimmed.
    static QString RemoverReferenciaImagem(const QString& descricao);
    // A send's own mark, written in the new ticket's or task's description: a send whose
    // answer never came finds by it what the tracker holds before it creates anything.
    static QString NovaMarca();
    static QString LinhaMarca(const QString& marca);
};
