// Parametros.ini and Gavinet.Ini are edited by hand on every station. Reading them may
// refuse a value with the settings' own errors, but must never crash or hang.
#include "FuzzSupport.h"

#include "core/ConfiguracaoIni.h"
#include "core/ESistemaError.h"
#include "core/IniFile.h"
#include "db/DatabaseError.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace {

// Plain decimal text must read as QString::toInt reads it, and out of range as nothing.
void verificarInteiro(const QString& texto)
{
    const std::optional<int> v = IniFile::parseInteger(texto);
    if (v)
        FUZZ_EXIGIR(IniFile::parseInteger(QString::number(*v)) == v, texto);
    static const QRegularExpression decimal(QStringLiteral("^[ \\t]*[+-]?[0-9]+[ \\t]*$"));
    if (decimal.match(texto).hasMatch()) {
        bool ok = false;
        const int esperado = texto.trimmed().toInt(&ok);
        FUZZ_EXIGIR(ok ? v == esperado : !v, texto);
    }
}

void lerGavinetIni(const IniFile& ini, const QString& texto)
{
    // What the main window and the scanning windows read from it.
    ini.readString(QStringLiteral("TELA_MOVTO_PADRAO"), QStringLiteral("TELA_PADRAO"), QString());
    ini.readInteger(QStringLiteral("GAVINET"), QStringLiteral("FILIAL_ESTOQUE"), 0);
    ini.sectionExists(QStringLiteral("GAVINET"));
    ini.keyExists(QStringLiteral("GAVINET"), QStringLiteral("FILIAL_ESTOQUE"));
    FUZZ_EXIGIR(std::isfinite(ini.readFloat(QStringLiteral("Diferenca"), QStringLiteral("Maxima"))), texto);
    ini.readSection(QStringLiteral("TiposNSai"));
}

void lerParametrosIni(const IniFile& ini)
{
    try {
        ConfiguracaoIni::ler(ini, QStringLiteral("/opt/gavinet"));
    } catch (const ESistemaError&) {
        // Refusing a bad value at start is the documented answer.
    } catch (const db::DatabaseError&) {
    } catch (const std::invalid_argument&) {
    }
}

// Also read through the section and key names the file itself holds, so lookups meet
// the odd names (blanks, brackets, non-ASCII letters) the fuzzer puts there.
void lerNomesDoTexto(const IniFile& ini, const QString& texto)
{
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    QString secao;
    int linhas = 0;
    for (const QString& linha : texto.split(quebra)) {
        if (++linhas > 64)
            break;
        verificarInteiro(linha);
        if (linha.trimmed().startsWith(QLatin1Char('['))) {
            secao = linha.trimmed().mid(1).section(QLatin1Char(']'), 0, 0);
            ini.readSection(secao);
            continue;
        }
        const QString chave = linha.section(QLatin1Char('='), 0, 0);
        if (ini.keyExists(secao, chave)) {
            ini.readInteger(secao, chave, -1);
            FUZZ_EXIGIR(std::isfinite(ini.readFloat(secao, chave)), texto);
        }
        ini.readString(secao, chave, QString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The files are read as Windows-1252; UTF-8 text arrives when an editor saved it so.
    for (const QString& texto : {fuzz::comoWin1252(data, size), fuzz::comoUtf8(data, size)}) {
        const IniFile ini = IniFile::fromText(texto);
        lerGavinetIni(ini, texto);
        lerParametrosIni(ini);
        lerNomesDoTexto(ini, texto);
        const QString primeira = texto.left(texto.indexOf(QLatin1Char('\n')));
        verificarInteiro(primeira);
        ConfiguracaoIni::resolverCaminhoMono(primeira, QStringLiteral("/"));
    }
    return 0;
}
