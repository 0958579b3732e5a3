/*
 * Fetches a window's release history from the version-log service and turns its JSON answer into
 * entries. Carregar posts the product and window to the address EnderecoServidor builds from
 * Parametros.ini, then hands the body to LerResposta. LerResposta checks "success" and turns each
 * item of "result" into an Entrada, skipping entries for other companies unless the user is the
 * support user. The helpers in the anonymous namespace each read one key and throw through
 * respostaInvalida when it is absent or of the wrong type, so one malformed item fails the whole
 * load. LerData reads dates in the workstation's short-date order, and VersaoExecutavel reads the
 * release number of the file ArquivoExecutavel names, which tests can redirect.
 */
#include "LogAtualizacao.h"

#include "core/ESistemaError.h"
#include "core/TSistema.h"
#include "platform/FileVersion.h"
#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

const QString LogAtualizacao::kCaminhoServico = QStringLiteral("/index.php/aplicativolog/listar");
const QString LogAtualizacao::kSecaoIni = QStringLiteral("LogAtualizacao");
const QString LogAtualizacao::kChaveServidor = QStringLiteral("Servidor");
// Compared exactly, with letter case, against the user name passed to LerResposta.
const QString LogAtualizacao::kUsuarioSuporte = QStringLiteral("ZELVAR");

namespace {

// A function-local static, so the path set by tests lasts for the whole run and starts empty;
// empty means the running program's own file.
QString& arquivoParaTestes()
{
    static QString arquivo;
    return arquivo;
}

ESistemaError respostaInvalida(const QString& motivo)
{
    return ESistemaError(QStringLiteral("Resposta inválida do serviço de log de versões: %1").arg(motivo));
}

// Every key lookup goes through here, so an absent key fails with its name in the message instead
// of reading as null.
QJsonValue chave(const QJsonObject& objeto, const QString& nome)
{
    const auto it = objeto.constFind(nome);
    if (it == objeto.constEnd()) throw respostaInvalida(QStringLiteral("falta a chave \"%1\".").arg(nome));
    return it.value();
}

QString texto(const QJsonObject& objeto, const QString& nome)
{
    const QJsonValue v = chave(objeto, nome);
    if (!v.isString()) throw respostaInvalida(QStringLiteral("\"%1\" não é um texto.").arg(nome));
    return v.toString();
}

// Accepts a JSON boolean or the text "true" or "false" in any letter case and with surrounding
// blanks, so " True " gives true; numbers and other texts throw.
bool sucesso(const QJsonObject& resposta)
{
    const QJsonValue v = chave(resposta, QStringLiteral("success"));
    if (v.isBool()) return v.toBool();
    if (v.isString()) {
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true")) return true;
        if (t == QLatin1String("false")) return false;
    }
    throw respostaInvalida(QStringLiteral("\"success\" não é verdadeiro nem falso."));
}

// The version may be a number or a text with a decimal comma: "12,6" becomes 12.6 and rounds to
// 13, and "2,5" rounds away from zero to 3. NaN, infinities, magnitudes past 2147483647 and
// unparsable text throw, so the cast to int cannot overflow.
int versao(const QJsonObject& objeto)
{
    const QJsonValue v = chave(objeto, QStringLiteral("versao"));
    double numero = 0;
    bool ok = false;
    if (v.isDouble()) {
        numero = v.toDouble();
        ok = true;
    } else if (v.isString()) {
        QString t = v.toString().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        numero = t.toDouble(&ok);
    }
    if (!ok || !std::isfinite(numero) || std::abs(numero) > 2147483647.0)
        throw respostaInvalida(QStringLiteral("\"versao\" não é um número."));
    return static_cast<int>(std::lround(numero));
}

} // namespace

QString LogAtualizacao::EnderecoServidor()
{
    QString servidor = TSistema::LerIni(kSecaoIni, kChaveServidor).trimmed();
    // A blank setting and the text "ERRO" are both treated as not configured.
    if (servidor.isEmpty() || servidor == QLatin1String("ERRO"))
        throw ESistemaError(QStringLiteral("Servidor do log de versões não configurado: informe [%1] %2 em "
                                           "Parametros.ini.")
                                .arg(kSecaoIni, kChaveServidor));
    while (servidor.endsWith(QLatin1Char('/')))
        servidor.chop(1);
    if (!servidor.contains(QStringLiteral("://"))) servidor.prepend(QStringLiteral("http://"));
    return servidor;
}

QList<LogAtualizacao::Entrada> LogAtualizacao::Carregar(HttpClient& conexao, const QString& servidor,
                                                        const QString& programa, const QString& form,
                                                        const QString& usuario, const QString& empresa)
{
    // PostarFormulario throws on any status outside 2xx, so only a successful body reaches
    // LerResposta.
    const QString resposta = conexao.PostarFormulario(
        servidor + kCaminhoServico, {{QStringLiteral("programa"), programa}, {QStringLiteral("form"), form}});
    return LerResposta(resposta, usuario, empresa);
}

QList<LogAtualizacao::Entrada> LogAtualizacao::LerResposta(const QString& resposta, const QString& usuario,
                                                           const QString& empresa)
{
    QJsonParseError erro;
    // The text is encoded back to UTF-8 for the parser; a parse error reports the parser's message
    // and the byte offset where it stopped.
    const QJsonDocument documento = QJsonDocument::fromJson(resposta.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError)
        throw respostaInvalida(QStringLiteral("%1 (posição %2).").arg(erro.errorString()).arg(erro.offset));
    if (!documento.isObject()) throw respostaInvalida(QStringLiteral("a resposta não é um objeto JSON."));
    const QJsonObject objeto = documento.object();

    // On a refusal, the service's own "message" is shown when it is a non-empty string; otherwise
    // a generic text is used.
    if (!sucesso(objeto)) {
        const QJsonValue mensagem = objeto.value(QStringLiteral("message"));
        throw ESistemaError(mensagem.isString() && !mensagem.toString().isEmpty()
                                ? mensagem.toString()
                                : QStringLiteral("O serviço de log de versões recusou a requisição."));
    }

    const QJsonValue resultado = chave(objeto, QStringLiteral("result"));
    if (!resultado.isArray()) throw respostaInvalida(QStringLiteral("\"result\" não é uma lista."));

    const bool todas = usuario == kUsuarioSuporte;
    QList<Entrada> entradas;
    for (const QJsonValue& item : resultado.toArray()) {
        if (!item.isObject())
            throw respostaInvalida(QStringLiteral("um item de \"result\" não é um objeto."));
        const QJsonObject o = item.toObject();
        Entrada e;
        // The company is read first, so an item for another company is skipped before its version,
        // date and description are checked; a bad value in a skipped item does not fail the load.
        e.empresa = texto(o, QStringLiteral("empresa"));
        // Exact comparison: a company code of one blank matches only entries for everyone.
        if (!todas && !e.empresa.isEmpty() && e.empresa != empresa) continue;
        e.versao = versao(o);
        // Only the date is kept, with the time set to midnight.
        e.data = QDateTime(LerData(texto(o, QStringLiteral("data"))), QTime(0, 0));
        e.descricao = texto(o, QStringLiteral("descricao"));
        // The company column holds 20 characters, as the suite's tables do.
        e.empresa.truncate(20);
        entradas.append(e);
    }
    return entradas;
}

QDate LogAtualizacao::LerData(const QString& texto)
{
    // Three groups of digits with one separator between them, in the order the workstation's
    // short date format puts day, month and year.
    static const QRegularExpression forma(QStringLiteral("^\\s*(\\d{1,4})\\D(\\d{1,4})\\D(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch m = forma.match(texto);
    // Which group is day, month or year is taken from the positions of the first 'd', 'M' and 'y'
    // in the current locale's short date format.
    const QString formato = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype posDia = formato.indexOf(QLatin1Char('d'));
    const qsizetype posMes = formato.indexOf(QLatin1Char('M'));
    const qsizetype posAno = formato.indexOf(QLatin1Char('y'));
    QDate data;
    if (m.hasMatch() && posDia >= 0 && posMes >= 0 && posAno >= 0) {
        // A field's capture group is one plus the number of the three fields that come before it
        // in the format. With "dd/MM/yyyy", the day is group 1, the month group 2 and the year
        // group 3, so "5/3/24" reads day 5, month 3, year 24.
        const auto parte = [&](qsizetype pos) {
            return m.captured(1 + static_cast<int>((pos > posDia) + (pos > posMes) + (pos > posAno)));
        };
        const QString textoAno = parte(posAno);
        int ano = textoAno.toInt();
        // Years of one or two digits below 50 go to the 2000s and the rest to the 1900s: "24"
        // gives 2024 and "87" gives 1987. "024" has three digits and stays year 24.
        if (textoAno.size() <= 2) ano += ano < 50 ? 2000 : 1900;
        data = QDate(ano, parte(posMes).toInt(), parte(posDia).toInt());
    }
    // An unmatched text, a format lacking any of the three letters, or an impossible day or month
    // all leave the date invalid and end here.
    if (!data.isValid()) throw ESistemaError(QStringLiteral("'%1' não é uma data válida").arg(texto));
    return data;
}

std::optional<int> LogAtualizacao::VersaoExecutavel(const QString& arquivo)
{
    // Only a PlatformError from reading the version record becomes "no value"; any other exception
    // passes through.
    try {
        return platform::FileVersion::read(arquivo).release;
    } catch (const platform::PlatformError&) {
        return std::nullopt;
    }
}

QString LogAtualizacao::ArquivoExecutavel()
{
    return arquivoParaTestes().isEmpty() ? QCoreApplication::applicationFilePath() : arquivoParaTestes();
}

void LogAtualizacao::setArquivoExecutavelParaTestes(const QString& arquivo)
{
    arquivoParaTestes() = arquivo;
}
