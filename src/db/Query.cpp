/*
 * Runs SQL text through a Statement on a Connection, either reading rows forward one at a time or
 * executing without a cursor. Changing the SQL or the connection closes any cursor and drops the
 * statement. The statement is created again on next use, and parameter names are parsed again from
 * the text. Without an explicit transaction on the connection, open starts an automatic one and
 * keeps it until the last row is read, the query closes, or a failure rolls it back. execSql
 * starts and ends its own.
 */
#include "Query.h"

#include "Connection.h"
#include "Statement.h"

#include <QRegularExpression>

namespace db {

Query::Query(QObject* parent) : QObject(parent) {}

Query::~Query()
{
    close();
    dropStatement();
}

void Query::setConnection(Connection* connection)
{
    if (connection == m_connection)
        return;
    close();
    dropStatement();
    if (m_connection)
        disconnect(m_connection, nullptr, this, nullptr);
    m_connection = connection;
    if (m_connection)
        connect(m_connection, &Connection::aboutToBeDestroyed, this, [this] {
            close();
            dropStatement();
        });
}

void Query::setSql(const QStringList& lines)
{
    close();
    dropStatement();
    m_sql = lines;
    // Forces the parameter list to be parsed again at the next use.
    m_parsed = false;
}

void Query::setSql(const QString& text)
{
    setSql(text.split(QLatin1Char('\n')));
}

void Query::addLine(const QString& line)
{
    // Goes through setSql, so adding a line also closes the cursor and drops the statement.
    QStringList lines = m_sql;
    lines.append(line);
    setSql(lines);
}

void Query::clearSql()
{
    setSql(QStringList());
}

void Query::parse()
{
    if (m_parsed)
        return;
    // With checking off, the SQL is sent as written with no names, so rebuild empties the list and
    // inputValues sends m_positional instead.
    if (m_paramCheck) {
        m_parse = SqlParameterParser::parse(sqlText());
    } else {
        m_parse = SqlParameterParser::Result{sqlText(), {}, {}};
    }
    m_params.rebuild(m_parse.names);
    m_parsed = true;
}

Params& Query::params()
{
    parse();
    return m_params;
}

void Query::dropStatement()
{
    m_statement.reset();
}

Statement& Query::statement()
{
    if (!m_connection)
        throw DatabaseError(QStringLiteral("Conexão não atribuída à consulta %1").arg(objectName()));
    parse();
    // Created once for the current SQL and connection; setSql and setConnection drop it so it is
    // made again.
    if (!m_statement)
        m_statement = std::make_unique<Statement>(*m_connection, m_parse.sql);
    return *m_statement;
}

std::vector<Value> Query::inputValues()
{
    if (!m_paramCheck)
        return m_positional;
    std::vector<Value> values;
    values.reserve(static_cast<size_t>(m_parse.positions.size()));
    // One value per entry of positions, in order; byName throws when a position names a parameter
    // that is missing.
    for (const QString& name : std::as_const(m_parse.positions))
        values.push_back(m_params.byName(name).value());
    return values;
}

bool Query::wantsWrite() const
{
    // Selects run in a read-only transaction, which holds back nothing on the server;
    // anything that writes or locks needs a read-write one.
    static const QRegularExpression select(QStringLiteral("^\\s*select\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression locking(QStringLiteral("\\bwith\\s+lock\\b|\\bfor\\s+update\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString text = sqlText();
    // "update t ..." or "select ... for update" needs a read-write transaction, while " SELECT *
    // FROM t" is read-only.
    return !select.match(text).hasMatch() || locking.match(text).hasMatch();
}

void Query::prepare()
{
    Statement& st = statement();
    if (st.isPrepared())
        return;
    if (Firebird::ITransaction* tra = m_connection->explicitTransaction()) {
        st.prepare(tra);
        return;
    }
    // Without an explicit transaction, preparing runs in a read-only automatic one that is
    // committed afterwards, or rolled back when prepare throws.
    Firebird::ITransaction* tra = m_connection->startAutoTransaction(true);
    try {
        st.prepare(tra);
    } catch (...) {
        m_connection->rollbackAuto(tra);
        throw;
    }
    m_connection->commitAuto(tra);
}

void Query::finishAutoTransaction(bool commit) noexcept
{
    if (!m_autoTransaction || !m_connection)
        return;
    // A commit that fails falls through to a rollback; nothing escapes, as noexcept requires.
    if (commit) {
        try {
            m_connection->commitAuto(m_autoTransaction);
            return;
        } catch (const DatabaseError&) {
        }
    }
    m_connection->rollbackAuto(m_autoTransaction);
}

void Query::open()
{
    // Releases any earlier cursor and its automatic transaction before the new run.
    close();
    beforeOpen();
    Statement& st = statement();
    prepare();
    std::vector<Value> values = inputValues();
    Firebird::ITransaction* tra = m_connection->explicitTransaction();
    if (!tra) {
        m_autoTransaction = m_connection->startAutoTransaction(!wantsWrite());
        tra = m_autoTransaction;
    }
    try {
        st.openCursor(tra, values);
        m_cursorTransaction = tra;
        m_active = true;
        m_position = 0;
        m_rowsAffected = 0;
        // The first row is fetched at once, so eof and isEmpty are known right after open;
        // position 0 is that first row.
        m_eof = !st.fetch(tra, m_row);
        m_empty = m_eof;
        if (m_eof) {
            // For an empty result the row gets one default Value per column, so field(i) still
            // returns a value, and the cursor and transaction are released at once.
            m_row.assign(static_cast<size_t>(st.columns().size()), Value());
            st.closeCursor();
            finishAutoTransaction(true);
        }
    } catch (...) {
        st.closeCursor();
        finishAutoTransaction(false);
        m_active = false;
        throw;
    }
}

void Query::next()
{
    // Does nothing when closed or already past the last row.
    if (!m_active || m_eof)
        return;
    try {
        std::vector<Value> row;
        if (m_statement->fetch(m_cursorTransaction, row)) {
            m_row = std::move(row);
            ++m_position;
            return;
        }
    } catch (...) {
        m_statement->closeCursor();
        finishAutoTransaction(false);
        m_eof = true;
        throw;
    }
    // All rows read: let the transaction go now rather than at close.
    m_eof = true;
    m_statement->closeCursor();
    finishAutoTransaction(true);
}

// An open query still at position 0 is left as it is; otherwise the query runs again with the
// current parameter values.
void Query::first()
{
    // Rows are fetched forward only: going back means running the query again.
    if (!m_active || m_position > 0)
        open();
}

// Commits any automatic transaction of a cursor, and marks the query inactive, at end and empty.
void Query::close()
{
    if (m_statement)
        m_statement->closeCursor();
    finishAutoTransaction(true);
    m_cursorTransaction = nullptr;
    m_active = false;
    m_eof = true;
    m_empty = true;
}

void Query::execSql()
{
    close();
    Statement& st = statement();
    Firebird::ITransaction* tra = m_connection->explicitTransaction();
    Firebird::ITransaction* own = nullptr;
    // own stays null when the connection's explicit transaction is used.
    if (!tra)
        tra = own = m_connection->startAutoTransaction(false);
    try {
        st.execute(tra, inputValues(), &m_row);
        // -1 marks the count as not yet read; rowsAffected asks the statement on its first call
        // after this.
        m_rowsAffected = -1;
    } catch (...) {
        m_connection->rollbackAuto(own);
        throw;
    }
    m_connection->commitAuto(own);
}

qint64 Query::rowsAffected()
{
    if (m_rowsAffected < 0)
        m_rowsAffected = m_statement ? m_statement->affectedRows() : 0;
    return m_rowsAffected;
}

const QList<FieldDef>& Query::fieldDefs() const
{
    static const QList<FieldDef> none;
    // An empty list until the statement is prepared.
    return m_statement && m_statement->isPrepared() ? m_statement->columns() : none;
}

namespace {

int indexOfField(const QList<FieldDef>& defs, const QString& name)
{
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

int Query::fieldIndex(const QString& name) const
{
    return indexOfField(fieldDefs(), name);
}

const Value& Query::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
    return field(i);
}

const Value& Query::field(int index) const
{
    static const Value null;
    // An index out of range gets a shared default Value instead of an exception.
    if (index < 0 || static_cast<size_t>(index) >= m_row.size())
        return null;
    return m_row[static_cast<size_t>(index)];
}

int Query::Rows::column(const QString& name) const
{
    return indexOfField(fields, name);
}

// Opens, copies every row through currentRow, then closes. The field definitions are copied after
// open, so they come from the prepared statement.
Query::Rows Query::readAll()
{
    open();
    Rows r;
    r.fields = fieldDefs();
    for (; !eof(); next())
        r.values.push_back(currentRow());
    close();
    return r;
}

} // namespace db
