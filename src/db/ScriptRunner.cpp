/*
 * Splits an isql-style script into statements and runs them one by one on the connection. split
 * walks the text one character at a time and copies quoted strings and comments whole, so a
 * terminator inside them never ends a statement; a SET TERM statement changes the terminator and
 * is not output. run skips isql-only settings and runs each other statement in an automatic
 * transaction of its own, except that consecutive INSERT, UPDATE, DELETE and MERGE statements
 * share one data transaction, which is committed before the next other statement and at the end.
 * runFile decodes a file as Windows-1252 and passes it to run.
 */
#include "ScriptRunner.h"

#include "Connection.h"
#include "Statement.h"
#include "Win1252.h"

#include <QFile>
#include <QRegularExpression>

namespace db {

namespace {

// Matches a whole SET TERM statement and captures the new terminator; "SET TERM ^ ;" ends at the
// old ";" and makes "^" the terminator, so the next one has to be written "SET TERM ; ^".
const QRegularExpression& setTerm()
{
    static const QRegularExpression re(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// isql settings that mean nothing to the server.
bool isClientCommand(const QString& statement)
{
    // COMMIT is skipped as well, because run commits each statement itself.
    static const QRegularExpression re(
        QStringLiteral("^(SET\\s+(NAMES|SQL\\s+DIALECT|AUTODDL|ECHO|LIST|COUNT|STATS|PLAN|TIME|WARNINGS|HEADING|BAIL|BLOB)\\b|COMMIT\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

// Statements matched here share one transaction in run instead of each getting its own.
bool isDataStatement(const QString& statement)
{
    static const QRegularExpression re(QStringLiteral("^(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

// The statement without leading comments, to recognise what it is.
QString head(const QString& statement)
{
    // Leading comments are stripped again and again; an unclosed one leaves an empty string, and
    // finish then drops the statement.
    QString s = statement.trimmed();
    for (;;) {
        if (s.startsWith(QLatin1String("--"))) {
            const qsizetype nl = s.indexOf(QLatin1Char('\n'));
            s = nl < 0 ? QString() : s.mid(nl + 1).trimmed();
        } else if (s.startsWith(QLatin1String("/*"))) {
            const qsizetype end = s.indexOf(QLatin1String("*/"));
            s = end < 0 ? QString() : s.mid(end + 2).trimmed();
        } else {
            return s;
        }
    }
}

} // namespace

QStringList ScriptRunner::split(const QString& script)
{
    QStringList out;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    // Called at each terminator and once at the end; an empty piece, such as one between ";;" or
    // one holding only comments, adds nothing.
    const auto finish = [&] {
        const QString statement = head(current);
        current.clear();
        if (statement.isEmpty())
            return;
        const QRegularExpressionMatch m = setTerm().match(statement);
        if (m.hasMatch())
            terminator = m.captured(1);
        else
            out.append(statement);
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            // A doubled quote is skipped as a pair and the scan stops at a lone quote; in 'it''s'
            // the '' at "t" is stepped over. The closing quote is copied too, and an unclosed
            // literal runs to the end of the script.
            while (j < n && !(script[j] == c && !(j + 1 < n && script[j + 1] == c)))
                j += script[j] == c ? 2 : 1;
            j = std::min(j + 1, n);
            current.append(QStringView(script).mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            // The comment is copied up to the newline, which the next pass then copies as an
            // ordinary character.
            qsizetype j = script.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            current.append(QStringView(script).mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            current.append(QStringView(script).mid(i, j - i));
            i = j;
        } else if (QStringView(script).mid(i).startsWith(terminator)) {
            finish();
            i += terminator.size();
        } else {
            current.append(c);
            ++i;
        }
    }
    // A last statement with no terminator after it is still kept.
    finish();
    return out;
}

QList<ScriptRunner::Failure> ScriptRunner::run(const QString& script, bool stopOnError)
{
    QList<Failure> failures;
    Firebird::ITransaction* dataTransaction = nullptr;
    // Commits the data statements gathered so far.
    const auto flush = [&] { m_connection.commitAuto(dataTransaction); };
    try {
        for (const QString& statement : split(script)) {
            if (isClientCommand(statement))
                continue;
            // A statement of another kind first commits the pending data rows, so it sees them and
            // runs after them in its own transaction.
            const bool data = isDataStatement(statement);
            if (!data)
                flush();
            Firebird::ITransaction* tra = data ? dataTransaction : nullptr;
            if (!tra) {
                // The first data statement in a row starts the shared transaction and the ones
                // after it reuse it; any other statement always gets a fresh one.
                tra = m_connection.startAutoTransaction(false);
                if (data)
                    dataTransaction = tra;
            }
            try {
                Statement st(m_connection, statement);
                st.execute(tra, {});
                // A statement that is not data is committed at once, so each DDL statement is
                // committed before the next one runs.
                if (!data)
                    m_connection.commitAuto(tra);
            } catch (const DatabaseError& e) {
                // A failed statement leaves nothing behind: the data rows gathered so far are kept.
                if (!data)
                    m_connection.rollbackAuto(tra);
                // With stopOnError the error goes on to the outer handler, which also rolls back
                // the data rows that have not been committed.
                if (stopOnError)
                    throw;
                failures.append({statement, e.message()});
            }
        }
        flush();
    } catch (...) {
        m_connection.rollbackAuto(dataTransaction);
        throw;
    }
    return failures;
}

QList<ScriptRunner::Failure> ScriptRunner::runFile(const QString& path, bool stopOnError)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Não foi possível abrir o script %1: %2").arg(path, file.errorString()));
    // The file bytes are decoded as Windows-1252 whatever the file's real encoding.
    return run(Win1252::decode(file.readAll()), stopOnError);
}

} // namespace db
