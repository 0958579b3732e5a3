/*
 * Sends one HTML message to each recipient over a single SMTP connection. Before connecting, it
 * checks that the attachment and every picture file exist, and it rewrites local pictures as cid
 * references. Each recipient then gets its own MIME build, dated by Relogio, and ends in exactly
 * one Resultado list, or none when the loop stops first. Progress goes both to the background
 * worker's status and to the log. Cancellation, uncertain delivery and fatal errors each stop the
 * loop; other failures only skip a recipient.
 */
#include "EnvioEmail.h"

#include "EnviadorSmtp.h"
#include "ErroSmtp.h"
#include "ImagensEmail.h"
#include "MontadorMime.h"
#include "core/ESistemaError.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>

// Defaults to the current local time; replacing it changes the date of every later message.
std::function<QDateTime()> EnvioEmail::Relogio = [] { return QDateTime::currentDateTime(); };

bool EnvioEmail::EnderecoValido(const QString& endereco)
{
    static const QRegularExpression forma(
        QStringLiteral("^[^@\\s<>()\\[\\],;:\"\\\\]+@[^@\\s<>()\\[\\],;:\"\\\\]+$"));
    // The pattern needs exactly one "@" with non-empty sides and no spaces, brackets, quotes,
    // commas or semicolons. Control characters are checked next because the pattern lets most of
    // them through.
    if (!forma.match(endereco).hasMatch()) return false;
    for (QChar c : endereco)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    const QString dominio = endereco.section(QLatin1Char('@'), 1);
    // The pattern has already ensured a single "@", so this is the whole domain. For example,
    // "ana@.com" and "ana@com." are rejected, while "ana@com" passes.
    return !dominio.startsWith(QLatin1Char('.')) && !dominio.endsWith(QLatin1Char('.'));
}

QString EnvioEmail::EnderecoEnvio(const QString& endereco)
{
    const qsizetype arroba = endereco.lastIndexOf(QLatin1Char('@'));
    if (arroba < 0) return endereco;
    const QString dominio = endereco.mid(arroba + 1);
    const QByteArray ace = QUrl::toAce(dominio);
    // An address with no "@", or a domain that toAce cannot convert, is returned unchanged.
    if (ace.isEmpty()) return endereco;
    return endereco.left(arroba + 1) + QString::fromLatin1(ace);
}

QString EnvioEmail::TextoSimples(const QString& html)
{
    // Pictures stand in the text as object marks, which mean nothing to a plain-text reader.
    QString texto = QTextDocumentFragment::fromHtml(html).toPlainText();
    texto.remove(QChar::ObjectReplacementCharacter).replace(QChar::Nbsp, QLatin1Char(' '));
    return texto;
}

QString EnvioEmail::CaminhoAnexo(const QString& texto)
{
    // Quotes are removed before trimming, so spaces that were inside the quotes go too: `" a.pdf
    // "` becomes `a.pdf`.
    return QString(texto).remove(QLatin1Char('"')).trimmed();
}

EnvioEmail::Resultado EnvioEmail::EnviarSmtp(const ConfiguracaoSmtp& cfg, const QStringList& destinatarios,
                                             const QString& assunto, const QString& html,
                                             const QString& anexo, const Log& log)
{
    const QString caminhoAnexo = CaminhoAnexo(anexo);
    // An empty path means no attachment and is not checked.
    if (!caminhoAnexo.isEmpty() && !QFileInfo(caminhoAnexo).isFile())
        throw ESistemaError(QStringLiteral("O arquivo anexo não existe: ") + caminhoAnexo);
    const ImagensEmail::Resultado corpo = ImagensEmail::Reescrever(html);
    for (const TImagemAnexo& img : corpo.imagens)
        if (!QFileInfo(img.Caminho).isFile())
            throw ESistemaError(QStringLiteral("A imagem da mensagem não existe: ") + img.Caminho);

    MensagemEmail mensagem;
    mensagem.Remetente = cfg.EmailRemetente;
    mensagem.NomeRemetente = cfg.NomeRemetente;
    mensagem.Assunto = assunto;
    mensagem.Html = corpo.html;
    // Built from the editor's HTML, not the rewritten one; pictures drop out of the text either
    // way.
    mensagem.TextoSimples = TextoSimples(html);
    mensagem.Anexo = caminhoAnexo;
    mensagem.Imagens = corpo.imagens;

    using platform::TrabalhoSegundoPlano;
    Resultado r;
    // Lists every recipient from index i on as not sent. An uncertain one is left out by passing
    // the next index.
    const auto cancelar = [&](qsizetype i) {
        r.cancelado = true;
        r.naoEnviados = destinatarios.mid(i);
        log(QStringLiteral("Envio cancelado pelo usuário.") +
            (r.naoEnviados.isEmpty() ? QString()
                                     : QStringLiteral(" Não enviados: ") + r.naoEnviados.join(QStringLiteral(", "))));
    };
    const qsizetype total = destinatarios.size();
    TrabalhoSegundoPlano::Informar(QStringLiteral("Conectando ao servidor %1...").arg(cfg.Url()), total, 0);
    log(QStringLiteral("Conectando ao servidor %1...").arg(cfg.Url()));
    // The one connection for the whole loop. A failure to create it throws out of this method,
    // before any Resultado exists.
    EnviadorSmtp enviador(cfg);
    // From here on, the sender has its domain in ASCII form, both for the envelope and for the
    // built message.
    mensagem.Remetente = EnderecoEnvio(cfg.EmailRemetente);
    for (qsizetype i = 0; i < destinatarios.size(); ++i) {
        if (TrabalhoSegundoPlano::CanceladoAqui()) {
            cancelar(i);
            break;
        }
        const QString& para = destinatarios[i];
        TrabalhoSegundoPlano::Informar(
            QStringLiteral("Enviando email para %1 (%2 de %3)...").arg(para).arg(i + 1).arg(total), total, i);
        log(QStringLiteral("   Enviando email para ") + para);
        QString falha;
        bool parar = false;
        // An invalid address fails without touching the connection, and the loop goes on.
        if (!EnderecoValido(para)) {
            falha = QStringLiteral("Endereço de email inválido: ") + para;
        } else {
            try {
                mensagem.Destinatario = EnderecoEnvio(para);
                // The message is built again for each recipient because Destinatario and the date
                // change.
                enviador.Enviar(mensagem.Remetente, mensagem.Destinatario, MontadorMime::Montar(mensagem, Relogio()));
                r.enviados.append(para);
                log(QStringLiteral("   Email enviado com sucesso para ") + para);
                // Skips the failure bookkeeping below.
                continue;
            } catch (const platform::ErroCancelado&) {
                cancelar(i);
                break;
            } catch (const EnviadorSmtp::ErroEnvioIncerto&) {
                r.talvezEnviados.append(para);
                log(QStringLiteral("   Email para %1 pode ter sido enviado: a mensagem saiu inteira e o envio foi "
                                   "cancelado antes da resposta do servidor.")
                        .arg(para));
                // The current recipient is already in talvezEnviados, so only the ones after it
                // are listed as not sent.
                cancelar(i + 1);
                break;
            } catch (const ErroSmtp& e) {
                // An uncertain delivery stops the whole sending whatever fatal() says, so a resend
                // is never tried without being asked.
                if (e.incerto()) {
                    r.talvezEnviados.append(para);
                    log(QStringLiteral("   Email para %1 pode ter sido enviado: a mensagem saiu inteira e o servidor "
                                       "não confirmou (%2).")
                            .arg(para, e.message()));
                    r.naoEnviados = destinatarios.mid(i + 1);
                    r.erroGeral = QStringLiteral("O servidor não confirmou o email para %1, que pode ter sido enviado: %2")
                                      .arg(para, e.message());
                    log(QStringLiteral("Envio interrompido.") +
                        (r.naoEnviados.isEmpty() ? QString()
                                                 : QStringLiteral(" Não enviados: ") + r.naoEnviados.join(QStringLiteral(", "))));
                    break;
                }
                falha = e.message();
                parar = e.fatal();
            } catch (const ESistemaError& e) {
                falha = e.message();
            }
        }
        r.falhas.append(para);
        log(QStringLiteral("   Falha no envio para ") + para);
        log(QStringLiteral("   ERRO: ") + falha);
        if (parar) {
            r.naoEnviados = destinatarios.mid(i + 1);
            r.erroGeral = falha;
            if (!r.naoEnviados.isEmpty())
                log(QStringLiteral("Envio interrompido. Não enviados: ") +
                    r.naoEnviados.join(QStringLiteral(", ")));
            else
                log(QStringLiteral("Envio interrompido."));
            break;
        }
    }
    // The uncertain part appears only when there is one. For example: "3 enviado(s), 1 pode(m) ter
    // sido enviado(s), 0 com falha, 2 não enviado(s)".
    log(QStringLiteral("Envio concluído: %1 enviado(s), %2%3 com falha, %4 não enviado(s).")
            .arg(r.enviados.size())
            .arg(r.talvezEnviados.isEmpty() ? QString()
                                            : QStringLiteral("%1 pode(m) ter sido enviado(s), ").arg(r.talvezEnviados.size()))
            .arg(r.falhas.size())
            .arg(r.naoEnviados.size()));
    return r;
}
