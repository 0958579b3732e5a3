// The named-parameter parser and the script splitter take SQL written by hand and by the
// suite's windows. Beyond not crashing, the parser must turn exactly the parameters it
// reports into '?' and leave every other character where it was.
#include "FuzzSupport.h"

#include "db/ScriptRunner.h"
#include "db/SqlParameterParser.h"

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// '?' outside literals, quoted identifiers and comments, scanned independently of the parser.
qsizetype interrogacoesForaDeLiterais(const QString& sql)
{
    qsizetype conta = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c)))
                j += sql[j] == c ? 2 : 1;
            i = j + 1;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else {
            if (c == QLatin1Char('?'))
                ++conta;
            ++i;
        }
    }
    return conta;
}

void verificarParametros(const QString& sql)
{
    const db::SqlParameterParser::Result r = db::SqlParameterParser::parse(sql);

    FUZZ_EXIGIR(interrogacoesForaDeLiterais(r.sql) == interrogacoesForaDeLiterais(sql) + r.positions.size(), sql);

    // Each ":NAME" became one '?': the text shrank by exactly the names' lengths.
    qsizetype removidos = 0;
    for (const QString& p : r.positions) {
        FUZZ_EXIGIR(!p.isEmpty() && isNameChar(p.front()), sql);
        FUZZ_EXIGIR(p == p.toUpper(), sql);
        removidos += p.size();
    }
    // Upper-casing may lengthen a name ("ß" is "SS"); the count is exact only without such letters.
    if (sql.toUpper().size() == sql.size())
        FUZZ_EXIGIR(r.sql.size() == sql.size() - removidos, sql);

    // Names are the distinct positions, in order of first appearance.
    QStringList distintas;
    for (const QString& p : r.positions)
        if (!distintas.contains(p))
            distintas.append(p);
    FUZZ_EXIGIR(r.names.size() == distintas.size(), sql);
    for (qsizetype i = 0; i < r.names.size(); ++i)
        FUZZ_EXIGIR(r.names[i].toUpper() == distintas[i], sql);
}

void verificarScript(const QString& script)
{
    const QStringList instrucoes = db::ScriptRunner::split(script);
    qsizetype total = 0;
    for (const QString& s : instrucoes) {
        // Empty statements and comment-only pieces are dropped, never passed on.
        FUZZ_EXIGIR(!s.trimmed().isEmpty(), script);
        total += s.size();
    }
    // Statements are pieces of the script: together they can never be longer than it.
    FUZZ_EXIGIR(total <= script.size(), script);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& texto : {fuzz::comoUtf8(data, size), fuzz::comoWin1252(data, size)}) {
        verificarParametros(texto);
        verificarScript(texto);
    }
    return 0;
}
