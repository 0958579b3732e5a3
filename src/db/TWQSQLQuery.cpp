/*
 * Turns a template into the statement the inherited Query runs. setSQL stores the template, and
 * RegistrarParametros adds an empty placeholder for each bracketed name in the template and the
 * criteria; the caller then fills values and enables criteria. SqlMontado substitutes the values
 * while tracking literals, quoted names and comments, then splices the enabled criteria into the
 * WHERE clause. MontarSQL hands the result to setSql, so values and criteria must be set before it
 * runs.
 */
#include "TWQSQLQuery.h"

namespace db {

namespace {

// Marks where criteria go: they follow the line holding this word (WHERE between acute accents),
// and the marker itself becomes a plain WHERE.
const QString kMarcador = QStringLiteral("\u00B4WHERE\u00B4");

bool caractereDePalavra(QChar c)
{
    // Letters, digits, underscore and dollar extend a word, so MY$WHERE or WHERE_X never match
    // WHERE.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Position of `palavra` as a whole word, or -1.
qsizetype acharPalavra(const QString& texto, const QString& palavra, Qt::CaseSensitivity cs, qsizetype de = 0)
{
    // Tries each occurrence, searching again one past the last hit. Example: in "NOWHERE WHERE",
    // the hit at 2 fails because O precedes it, and 8 is returned.
    for (qsizetype p = texto.indexOf(palavra, de, cs); p >= 0; p = texto.indexOf(palavra, p + 1, cs)) {
        const qsizetype fim = p + palavra.size();
        if ((p == 0 || !caractereDePalavra(texto[p - 1])) && (fim >= texto.size() || !caractereDePalavra(texto[fim])))
            return p;
    }
    return -1;
}

// Makes the first occurrence of `oQue` start a line.
void iniciarLinha(QString& texto, const QString& oQue)
{
    // This match is case-sensitive and uses only the first hit, so a lower-case "order by" stays
    // put. Nothing is inserted when the text begins with the match or a newline already precedes
    // it.
    const qsizetype p = texto.indexOf(oQue, 0, Qt::CaseSensitive);
    if (p > 0 && texto[p - 1] != QLatin1Char('\n'))
        texto.insert(p, QLatin1Char('\n'));
}

int primeiraLinhaCom(const QStringList& linhas, const QString& oQue, bool palavra)
{
    for (int i = 0; i < linhas.size(); ++i) {
        // Matches ignoring case, as a whole word only when palavra is set; the result is -1 when
        // no line matches.
        const bool achou = palavra ? acharPalavra(linhas[i], oQue, Qt::CaseInsensitive) >= 0
                                   : linhas[i].contains(oQue, Qt::CaseInsensitive);
        if (achou)
            return i;
    }
    return -1;
}

} // namespace

TWQSQLQuery::TWQSQLQuery(QObject* parent) : Query(parent) {}

void TWQSQLQuery::setSQL(const QStringList& lines)
{
    // The names come back with empty values when RegistrarParametros runs below.
    m_stringParams.Clear();
    // The query is closed only when the text really changes, so setting the same template keeps an
    // open result.
    if (lines != m_template) {
        close();
        m_template = lines;
    }
    RegistrarParametros();
}

void TWQSQLQuery::RegistrarParametros()
{
    // The name is everything between a "[" and the next "]", so "[]" registers an empty name and
    // "[A [B]" registers "A [B".
    const auto registrar = [this](const QString& texto) {
        qsizetype de = 0;
        while (true) {
            const qsizetype abre = texto.indexOf(QLatin1Char('['), de);
            if (abre < 0)
                return;
            const qsizetype fecha = texto.indexOf(QLatin1Char(']'), abre + 1);
            // A "[" never closed: nothing after it is a placeholder.
            if (fecha < 0)
                return;
            const QString nome = texto.mid(abre + 1, fecha - abre - 1);
            // The comparison is exact, like the lookup the substitution uses, so "[Cod]" and
            // "[COD]" become two placeholders.
            if (!m_stringParams.Exato(nome))
                m_stringParams.Add(nome);
            de = fecha + 1;
        }
    };
    // Disabled criteria are scanned too, so their placeholders can be filled before they are
    // switched on.
    registrar(m_template.join(QLatin1Char('\n')));
    for (const TCriterionItem& c : m_criteria)
        registrar(c.Criterion);
}

QStringList TWQSQLQuery::SqlMontado()
{
    // Registering again here means criteria added since setSQL have their placeholders, empty,
    // before substitution looks them up.
    RegistrarParametros();
    QStringList ativos;
    for (const TCriterionItem& c : m_criteria)
        if (c.Enabled)
            ativos.append(c.Criterion);

    // One pass over the text: a value goes in once (text in it that looks like a placeholder
    // stays as it is), and inside a quoted literal its quotes are doubled, so typed text
    // stays text ('%[AGENCIA_PARAM]%' cannot be closed early by a quote in the value). The
    // pass knows comments and double-quoted names, so a quote in them starts no literal.
    const auto substituir = [this](const QString& texto) {
        // Records where the scan stands: plain code, inside a '...' literal, inside a "..." name,
        // or inside a line or block comment.
        enum class Em { Codigo, Literal, Nome, ComentarioLinha, ComentarioBloco };
        QString out;
        out.reserve(texto.size());
        Em em = Em::Codigo;
        // Returns a null QChar past the end, so a trailing "-" or "/" starts nothing.
        const auto seguinte = [&texto](qsizetype i) { return i + 1 < texto.size() ? texto[i + 1] : QChar(); };
        for (qsizetype i = 0; i < texto.size(); ++i) {
            const QChar c = texto[i];
            // Placeholders are checked before the state switch in every state, so values also go
            // into comments. A "[" with no "]" falls through and is copied as an ordinary
            // character.
            if (c == QLatin1Char('[')) {
                const qsizetype fecha = texto.indexOf(QLatin1Char(']'), i + 1);
                const TStringParam* p = fecha < 0 ? nullptr : m_stringParams.Exato(texto.mid(i + 1, fecha - i - 1));
                if (p) {
                    QString valor = p->Value;
                    // Example: the value O'Brien in '%[NOME]%' gives '%O''Brien%'; in code or in a
                    // comment the value goes in unchanged.
                    if (em == Em::Literal)
                        valor.replace(QLatin1Char('\''), QStringLiteral("''"));
                    else if (em == Em::Nome)
                        valor.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                    out += valor;
                    // The value never passes through the state switch, so a quote inside it cannot
                    // open or close a literal.
                    i = fecha;
                    continue;
                }
            }
            switch (em) {
            case Em::Codigo:
                if (c == QLatin1Char('\''))
                    em = Em::Literal;
                else if (c == QLatin1Char('"'))
                    em = Em::Nome;
                else if (c == QLatin1Char('-') && seguinte(i) == QLatin1Char('-'))
                    em = Em::ComentarioLinha;
                else if (c == QLatin1Char('/') && seguinte(i) == QLatin1Char('*')) {
                    em = Em::ComentarioBloco;
                    out += c;
                    out += texto[++i];
                    continue;
                }
                break;
            case Em::Literal:
                // A doubled quote inside a literal closes and reopens it: the state comes back.
                if (c == QLatin1Char('\''))
                    em = Em::Codigo;
                break;
            case Em::Nome:
                if (c == QLatin1Char('"'))
                    em = Em::Codigo;
                break;
            case Em::ComentarioLinha:
                // The newline ends the comment and is still copied below.
                if (c == QLatin1Char('\n'))
                    em = Em::Codigo;
                break;
            case Em::ComentarioBloco:
                if (c == QLatin1Char('*') && seguinte(i) == QLatin1Char('/')) {
                    em = Em::Codigo;
                    out += c;
                    out += texto[++i];
                    continue;
                }
                break;
            }
            out += c;
        }
        return out;
    };

    // The template is substituted as one text, so a literal or comment may span several lines.
    QString texto = substituir(m_template.join(QLatin1Char('\n')));
    // When nothing is enabled, no lines are moved and no WHERE is added.
    if (ativos.isEmpty())
        return texto.split(QLatin1Char('\n'));

    // These clauses get lines of their own, so criteria placed after a WHERE line, or a WHERE
    // added before them, land ahead of them.
    iniciarLinha(texto, QStringLiteral("GROUP BY"));
    iniciarLinha(texto, QStringLiteral("ORDER BY"));
    QStringList linhas;
    int insercao = 0;
    if (texto.contains(kMarcador)) {
        iniciarLinha(texto, kMarcador);
        linhas = texto.split(QLatin1Char('\n'));
        // Criteria follow the marker's line, and every marker is then replaced, ignoring case, by
        // a plain WHERE.
        insercao = primeiraLinhaCom(linhas, kMarcador, false) + 1;
        for (QString& l : linhas)
            l.replace(kMarcador, QStringLiteral("WHERE"), Qt::CaseInsensitive);
    } else if (acharPalavra(texto, QStringLiteral("WHERE"), Qt::CaseSensitive) >= 0) {
        // The upper-case whole word was found; its line is then looked for ignoring case, and
        // criteria follow the first such line.
        linhas = texto.split(QLatin1Char('\n'));
        insercao = primeiraLinhaCom(linhas, QStringLiteral("WHERE"), true) + 1;
    } else {
        linhas = texto.split(QLatin1Char('\n'));
        // With no WHERE at all, one is added on its own line before GROUP BY, else before ORDER
        // BY, else at the end. Example: "SELECT * FROM T ORDER BY B" with criteria "B > 0" and "C
        // < 5" gives SELECT * FROM T / WHERE / B > 0 AND / C < 5 / ORDER BY B.
        int antes = primeiraLinhaCom(linhas, QStringLiteral("GROUP BY"), false);
        if (antes < 0)
            antes = primeiraLinhaCom(linhas, QStringLiteral("ORDER BY"), false);
        if (antes < 0)
            antes = static_cast<int>(linhas.size());
        linhas.insert(antes, QStringLiteral("WHERE"));
        insercao = antes + 1;
    }
    // The template's placeholders are already replaced; the criteria get theirs now.
    for (qsizetype i = 0; i < ativos.size(); ++i)
        linhas.insert(insercao + i, QStringLiteral("       ") + substituir(ativos[i]) +
                                        (i + 1 < ativos.size() ? QStringLiteral(" AND") : QString()));
    return linhas;
}

void TWQSQLQuery::MontarSQL()
{
    const QStringList linhas = SqlMontado();
    // The query's text is set only when the build differs from it, so an unchanged statement is
    // left alone.
    if (linhas != sql())
        setSql(linhas);
}

void TWQSQLQuery::beforeOpen()
{
    if (m_criteria.Count() == 0)
        MontarSQL();
}

} // namespace db
