#pragma once

#include "FieldDef.h"
#include "Value.h"

#include <QList>
#include <firebird/Interface.h>
#include <vector>

namespace db {

class Connection;

// A statement prepared on one attachment, with the conversion of values to and from the
// server's messages. Positional parameters (?) only; named ones are mapped by Query.
class Statement
{
public:
    Statement(Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares on first use, and again after the connection was replaced.
    void prepare(Firebird::ITransaction* tra);
    bool isPrepared() const;

    // The field type of a server type code; a code this layer cannot read is an error
    // naming the column and the type.
    static FieldType fieldType(unsigned sqlType, int subType, int scale, const QString& column);

    bool isSelect() const { return m_type == kStmtSelect || m_type == kStmtSelectForUpdate; }
    const QList<FieldDef>& columns() const { return m_columns; }
    unsigned inputCount() const { return m_inCount; }

    // Runs a statement without a cursor; output of a singleton (procedure, RETURNING) goes to row.
    void execute(Firebird::ITransaction* tra, const std::vector<Value>& inputs, std::vector<Value>* row = nullptr);
    void openCursor(Firebird::ITransaction* tra, const std::vector<Value>& inputs);
    bool fetch(Firebird::ITransaction* tra, std::vector<Value>& row);
    void closeCursor() noexcept;
    bool hasCursor() const { return m_cursor != nullptr; }
    // Rows the last execution changed. Asked of the server only when wanted: over the
    // network the question costs a round trip of its own.
    qint64 affectedRows();

private:
    void release() noexcept;
    void describe();
    std::vector<QString> relationAliases();
    Firebird::IMessageMetadata* inputMetadata(const std::vector<Value>& inputs);
    void encodeInputs(Firebird::ITransaction* tra, const std::vector<Value>& inputs);
    void decodeRow(Firebird::ITransaction* tra, std::vector<Value>& row);
    Firebird::IAttachment* attachment();

    enum { kStmtSelect = 1, kStmtSelectForUpdate = 12 };

    struct ParamType
    {
        unsigned type = 0;
        int subType = 0;
        unsigned length = 0;
        int scale = 0;
        unsigned charSet = 0;
        bool operator==(const ParamType&) const = default;
    };

    Connection& m_connection;
    QByteArray m_sql;
    quint64 m_generation = 0;
    Firebird::IStatement* m_statement = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    quint64 m_cursorTransactionSerial = 0;
    Firebird::IMessageMetadata* m_serverIn = nullptr;
    Firebird::IMessageMetadata* m_out = nullptr;
    Firebird::IMessageMetadata* m_in = nullptr; // as last built for the values given
    std::vector<ParamType> m_inTypes;
    std::vector<unsigned char> m_inBuffer;
    std::vector<unsigned char> m_outBuffer;
    QList<FieldDef> m_columns;
    unsigned m_inCount = 0;
    unsigned m_type = 0;
    qint64 m_affected = 0;
    bool m_affectedKnown = true;
};

} // namespace db
