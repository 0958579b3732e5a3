#pragma once

#include "Connection.h"
#include "FieldDef.h"
#include "Param.h"
#include "SqlParameterParser.h"
#include "Value.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <firebird/Interface.h>
#include <memory>
#include <vector>

namespace db {


class Statement;

// A query over a connection: SQL given line by line with named parameters, rows read
// one at a time as the caller moves on. The statement is prepared once and reused
// while its text and connection stay the same.
class Query : public QObject
{
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    Connection* connection() const { return m_connection; }
    void setConnection(Connection* connection);

    QStringList sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text);
    void addLine(const QString& line);
    void clearSql();
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    // With the check off the text goes to the server as written: for PSQL blocks, whose
    // :variables are not parameters.
    bool paramCheck() const { return m_paramCheck; }
    void setParamCheck(bool check)
    {
        setSql(m_sql);
        m_paramCheck = check;
    }

    // Values for the ? markers of a text sent with the check off, in order.
    void setPositionalValues(std::vector<Value> values) { m_positional = std::move(values); }

    Params& params();
    Param& paramByName(const QString& name) { return params().byName(name); }

    void prepare();
    void open();
    void close();
    bool active() const { return m_active; }
    void execSql();

    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_active && m_empty; }
    void next();
    void first();

    const QList<FieldDef>& fieldDefs() const;
    int fieldCount() const { return static_cast<int>(fieldDefs().size()); }
    int fieldIndex(const QString& name) const; // -1 when absent
    const Value& fieldByName(const QString& name) const;
    const Value& field(int index) const;
    const std::vector<Value>& currentRow() const { return m_row; }

    // Every row a select brought, kept after the statement is gone (and free to go to
    // another thread, where a dataset made of it would not).
    struct Rows
    {
        QList<FieldDef> fields;
        std::vector<std::vector<Value>> values;
        int column(const QString& name) const; // -1 when absent
    };
    // Opens, reads every row and closes.
    Rows readAll();
    // Rows the last execSql changed (asked of the server on the first call after it).
    qint64 rowsAffected();

protected:
    // Runs before every open, e.g. to build the executed text from a template.
    virtual void beforeOpen() {}

private:
    void parse();
    void dropStatement();
    Statement& statement();
    std::vector<Value> inputValues();
    void finishAutoTransaction(bool commit) noexcept;
    bool wantsWrite() const;

    QPointer<Connection> m_connection;
    QStringList m_sql;
    bool m_parsed = false;
    bool m_paramCheck = true;
    SqlParameterParser::Result m_parse;
    Params m_params;
    std::vector<Value> m_positional;
    std::unique_ptr<Statement> m_statement;
    Firebird::ITransaction* m_autoTransaction = nullptr;
    Firebird::ITransaction* m_cursorTransaction = nullptr;
    std::vector<Value> m_row;
    bool m_active = false;
    bool m_eof = true;
    bool m_empty = true;
    qint64 m_position = 0;
    qint64 m_rowsAffected = 0;
};

} // namespace db
