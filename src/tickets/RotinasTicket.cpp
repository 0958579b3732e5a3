/*
 * Stateless helpers the ticket code shares: a daily MD5 token, query and URL encoding, the name a
 * file is uploaded under, the tracker's date text, removal of the screen-picture reference from a
 * description, and a send's unique mark with its description line.
 */
#include "RotinasTicket.h"

#include <QUuid>

#include "core/TextoRotinas.h"

#include <QFileInfo>
#include <QUrl>

QString RotinasTicket::TokenDiario(const QString& valor, const QString& palavra, const QDate& dia)
{
    // Each date part is zero-padded, so month 3 gives "03" and day 5 gives "05", and the digest
    // input always has the same width around valor and palavra.
    const QString texto = QString::number(dia.year()).rightJustified(4, QLatin1Char('0')) + valor +
                          QString::number(dia.month()).rightJustified(2, QLatin1Char('0')) + palavra +
                          QString::number(dia.day()).rightJustified(2, QLatin1Char('0'));
    return TextoRotinas::ResumoHex(texto);
}

QString RotinasTicket::CodificarValor(const QString& valor)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

QByteArray RotinasTicket::CodificarUrl(const QString& url)
{
    return QUrl(url, QUrl::TolerantMode).toEncoded();
}

QString RotinasTicket::NomeArquivoLimpo(const QString& caminho)
{
    QString nome =
        TextoRotinas::RemoverEspacosDuplos(TextoRotinas::LimparTexto(QFileInfo(caminho).fileName()));
    nome.remove(QLatin1Char(' '));
    return nome;
}

QDateTime RotinasTicket::LerDataTracker(const QString& texto)
{
    // Fewer than 10 characters cannot hold the date and give a null QDateTime; a date with no time
    // part gets midnight.
    if (texto.size() < 10) return {};
    const QDate dia(texto.mid(0, 4).toInt(), texto.mid(5, 2).toInt(), texto.mid(8, 2).toInt());
    QTime hora(0, 0);
    if (texto.size() > 10)
        hora = QTime(texto.mid(11, 2).toInt(), texto.mid(14, 2).toInt(), texto.mid(17, 2).toInt());
    return QDateTime(dia, hora);
}

QString RotinasTicket::RemoverReferenciaImagem(const QString& descricao)
{
    static const QString referencia = QStringLiteral("Imagem da Tela:\r\n![](ImgForm.jpg)");
    QString texto = descricao;
    const qsizetype pos = texto.indexOf(referencia);
    // Only the first occurrence is removed.
    if (pos >= 0) texto.remove(pos, referencia.size());
    return texto.trimmed();
}

QString RotinasTicket::NovaMarca()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString RotinasTicket::LinhaMarca(const QString& marca)
{
    return QStringLiteral("Código do envio: ") + marca;
}
