/*
 * Decides which table a query's edited rows are written to, which fields carry values there, and
 * how identifiers are quoted. decide groups the table columns by table and alias and narrows them
 * to tableName when one is given. It then picks the one group holding key fields, else the only
 * group, else the group whose whole primary key the query reads, as the primaryKey callback
 * reports. Any other outcome is a DatabaseError listing the groups.
 */
#include "UpdateTarget.h"

#include "DatabaseError.h"

#include <QRegularExpression>
#include <QSet>

namespace db {

namespace {

// One table as the statement reads it: its name and its alias there.
struct Source
{
    QString table;
    QString alias;
    // Indexes of the fields read through this table and alias, in field order.
    std::vector<qsizetype> fields;
    bool hasKey = false;

    QString describe(const QList<FieldDef>& defs) const
    {
        QStringList names;
        for (qsizetype i : fields)
            names.append(defs[i].name);
        // In error messages, the alias is shown only when it is set and differs from the table
        // name ignoring case.
        const QString where = alias.isEmpty() || alias.compare(table, Qt::CaseInsensitive) == 0
                                  ? table
                                  : QStringLiteral("%1 %2").arg(table, alias);
        return QStringLiteral("%1 (%2)").arg(where, names.join(QStringLiteral(", ")));
    }
};

const QSet<QString>& reservedWords()
{
    // The set is built once on first call. The lookup is case-sensitive, and quoted consults it
    // only for names already matching the upper-case pattern.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT",
              "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHAR_LENGTH", "CHARACTER",
              "CHARACTER_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT", "CONNECT", "CONSTRAINT", "CORR",
              "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE", "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE",
              "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR",
              "DATE", "DAY", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC",
              "DISCONNECT", "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL",
              "EXTRACT", "FALSE", "FETCH", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE",
              "GLOBAL", "GRANT", "GROUP", "HAVING", "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT",
              "INSERTING", "INT", "INTEGER", "INTO", "IS", "JOIN", "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX",
              "MERGE", "MIN", "MINUTE", "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC",
              "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER",
              "PLAN", "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE", "REAL", "RECORD_VERSION",
              "RECREATE", "RECURSIVE", "REFERENCES", "RELEASE", "RETURN", "RETURNING_VALUES", "RETURNS", "REVOKE",
              "RIGHT", "ROLLBACK", "ROW", "ROW_COUNT", "ROWS", "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE",
              "SET", "SIMILAR", "SMALLINT", "SOME", "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP",
              "SUM", "TABLE", "THEN", "TIME", "TIMESTAMP", "TO", "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION",
              "UNIQUE", "UNKNOWN", "UPDATE", "UPDATING", "UPPER", "USER", "USING", "VALUE", "VALUES", "VAR_POP",
              "VAR_SAMP", "VARCHAR", "VARIABLE", "VARYING", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

} // namespace

QString UpdateTarget::quoted(const QString& identifier, unsigned dialect)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    // Below dialect 3, every name stays bare. Otherwise only an upper-case name starting with a
    // letter and not in the word list stays bare: CUSTOMER stays bare, while Name, ORDER and 1X
    // are quoted.
    if (dialect < 3 || (plain.match(identifier).hasMatch() && !reservedWords().contains(identifier)))
        return identifier;
    QString q = identifier;
    // Example: MY"COL becomes "MY""COL".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

UpdateTarget UpdateTarget::decide(const QList<FieldDef>& fields, const QString& tableName, const PrimaryKey& primaryKey,
                                  unsigned dialect)
{
    // The real columns, by the table and alias they are read through: a subquery's column
    // names its own table and alias, an expression none.
    std::vector<Source> sources;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        const QString table = f.table.trimmed();
        // Expressions, columns without a table and nested datasets take no part in the choice.
        if (f.origin.isEmpty() || table.isEmpty() || f.type == FieldType::DataSet)
            continue;
        const QString alias = f.tableAlias.trimmed();
        // Groups match exactly after trimming, so one table read under two aliases forms two
        // groups.
        auto it = std::find_if(sources.begin(), sources.end(),
                               [&](const Source& s) { return s.table == table && s.alias == alias; });
        if (it == sources.end()) {
            sources.push_back({table, alias, {}, false});
            // push_back may reallocate, so the iterator is taken again from the new end.
            it = sources.end() - 1;
        }
        it->fields.push_back(i);
        it->hasKey = it->hasKey || f.inKey;
    }

    std::vector<Source> candidates;
    for (const Source& s : sources)
        if (tableName.isEmpty() || s.table.compare(tableName.trimmed(), Qt::CaseInsensitive) == 0)
            candidates.push_back(s);
    const auto describeAll = [&](const std::vector<Source>& list) {
        QStringList parts;
        for (const Source& s : list)
            parts.append(s.describe(fields));
        return parts.join(QStringLiteral("; "));
    };
    // With a table named, the error lists every group; without one, no field comes from a table at
    // all.
    if (candidates.empty()) {
        if (!tableName.isEmpty())
            throw DatabaseError(QStringLiteral("Nenhum campo da consulta vem da tabela %1 (campos: %2)")
                                    .arg(tableName, describeAll(sources)));
        throw DatabaseError(QStringLiteral("Não foi possível determinar a tabela de atualização: nenhum campo da "
                                           "consulta vem de uma tabela"));
    }

    std::vector<Source> chosen;
    for (const Source& s : candidates)
        if (s.hasKey)
            chosen.push_back(s);
    // Key fields in two groups leave no single target, even where the later rules would pick one.
    if (chosen.size() > 1)
        throw DatabaseError(QStringLiteral("Os campos chave vêm de mais de uma tabela: %1").arg(describeAll(chosen)));
    if (chosen.empty() && candidates.size() == 1)
        chosen = candidates;
    if (chosen.empty() && primaryKey) {
        // The table whose rows the statement lists is the one whose whole primary key it
        // reads; a lookup joined in brings a description, not its key.
        for (const Source& s : candidates) {
            // Example: ORDERS O joined to CUSTOMERS C, reading O.ID, O.CUSTOMER_ID and C.NAME,
            // with ID as both keys, chooses ORDERS; CUSTOMERS reads no ID. A table the callback
            // gives no key for is never chosen.
            const QStringList key = primaryKey(s.table);
            if (key.isEmpty())
                continue;
            bool whole = true;
            for (const QString& k : key)
                whole = whole && std::any_of(s.fields.begin(), s.fields.end(),
                                             [&](qsizetype i) { return fields[i].origin == k; });
            if (whole)
                chosen.push_back(s);
        }
    }
    // The error lists the chosen groups when there are several, and all candidates when none was
    // chosen.
    if (chosen.size() != 1)
        throw DatabaseError(QStringLiteral("Não foi possível determinar a tabela de atualização entre %1; "
                                           "indique os campos chave")
                                .arg(describeAll(chosen.empty() ? candidates : chosen)));

    UpdateTarget target;
    target.m_table = chosen.front().table;
    target.m_dialect = dialect;
    // Fields of other groups, expressions and repeated columns keep false.
    target.m_writes.assign(static_cast<size_t>(fields.size()), false);
    // One field per column: the one named as the column, else the first read from it.
    QSet<QString> taken;
    // Example: with CODE read as C2 at index 1 and as CODE at index 3, this pass marks 3 and the
    // next one skips 1.
    for (qsizetype i : chosen.front().fields)
        if (fields[i].name == fields[i].origin && !taken.contains(fields[i].origin)) {
            taken.insert(fields[i].origin);
            target.m_writes[static_cast<size_t>(i)] = true;
        }
    // A column that no field names exactly is written by the first field read from it.
    for (qsizetype i : chosen.front().fields)
        if (!taken.contains(fields[i].origin)) {
            taken.insert(fields[i].origin);
            target.m_writes[static_cast<size_t>(i)] = true;
        }
    return target;
}

} // namespace db
