/*
 * Wraps one SQL statement on a connection: it is prepared on first use, its output columns are
 * described as FieldDefs, and parameters and rows pass through message buffers laid out by the
 * client's metadata. A prepared handle belongs to the connection generation recorded when it was
 * prepared; when the generation changes, isPrepared turns false and the next execute or openCursor
 * prepares it again. Each call builds input metadata from the kinds of the Values given and reuses
 * it while the kinds and lengths stay the same, then encodeInputs fills m_inBuffer. execute runs
 * it once, and openCursor with fetch reads rows through the same m_outBuffer that decodeRow turns
 * into Values.
 */
#include "Statement.h"

#include "Connection.h"
#include "Win1252.h"

#include <cstring>
#include <ibase.h>

namespace db {

using namespace Firebird;

namespace {

// Character set numbers, compared against those the metadata reports for each column or parameter.
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetWin1252 = 53;
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;

// Text as the server sends it in the character set it names: UTF-8 on a connection that
// asked for it, Windows-1252 (the suite's databases) otherwise.
bool isUtf8(unsigned charSet)
{
    // UNICODE_FSS text is decoded as UTF-8 too.
    return charSet == kCharsetUtf8 || charSet == kCharsetUnicodeFss;
}

QString decodeText(const char* data, qsizetype len, unsigned charSet)
{
    return isUtf8(charSet) ? QString::fromUtf8(data, len) : Win1252::decode(data, len);
}

QByteArray encodeText(const QString& text, unsigned charSet)
{
    return isUtf8(charSet) ? text.toUtf8() : Win1252::encode(text);
}
constexpr qint64 kDateOffset = 2400001; // Julian day of 1858-11-17, day 0 of the server's dates

ISC_DATE encodeDate(const QDate& d)
{
    // Dates become a day count from the offset below, so 1858-11-18 encodes as 1.
    return static_cast<ISC_DATE>(d.toJulianDay() - kDateOffset);
}

ISC_TIME encodeTime(const QTime& t)
{
    // The server counts time in tenths of a millisecond: 00:00:01.5 is 1500 ms and goes in as
    // 15000; decodeTime divides by 10 and drops that last digit.
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

QDate decodeDate(ISC_DATE d)
{
    return QDate::fromJulianDay(static_cast<qint64>(d) + kDateOffset);
}

QTime decodeTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10));
}

} // namespace

FieldType Statement::fieldType(unsigned type, int subType, int scale, const QString& column)
{
    // Clearing the low bit removes the null-indicator flag, so a nullable VARCHAR matches
    // SQL_VARYING; a SMALLINT or INTEGER with a negative scale, such as NUMERIC(9,2), is reported
    // as Decimal.
    switch (type & ~1u) {
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldType::String;
    case SQL_SHORT:
    case SQL_LONG:
        return scale < 0 ? FieldType::Decimal : FieldType::Integer;
    case SQL_INT64:
        return scale < 0 ? FieldType::Decimal : FieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_BLOB:
        // Blob subtype 1 is text and becomes Memo; every other subtype is binary.
        return subType == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    case SQL_NULL: // a bare NULL: nothing to read
        return FieldType::Unknown;
    default:
        break;
    }
    // Types of newer servers this layer does not convert: refused by name, never read as
    // empty values. The codes are the client library's.
    QString name;
    // Reached only for types with no conversion, and always ends in the throw below; an unlisted
    // code is named by its number.
    switch (type & ~1u) {
    case 32748:
    case 32754:
        name = QStringLiteral("TIMESTAMP WITH TIME ZONE");
        break;
    case 32750:
    case 32756:
        name = QStringLiteral("TIME WITH TIME ZONE");
        break;
    case 32752:
        name = QStringLiteral("INT128");
        break;
    case 32760:
    case 32762:
        name = QStringLiteral("DECFLOAT");
        break;
    case SQL_ARRAY:
        name = QStringLiteral("ARRAY");
        break;
    default:
        name = QStringLiteral("de código %1").arg(type & ~1u);
        break;
    }
    throw DatabaseError(
        QStringLiteral("O campo %1 é do tipo %2, que este programa não lê; converta-o na consulta (cast)")
            .arg(column, name));
}

namespace {

template <typename T> void put(std::vector<unsigned char>& buf, unsigned offset, T value)
{
    // memcpy writes at any offset the metadata gives without needing alignment; take reads the
    // same way.
    std::memcpy(buf.data() + offset, &value, sizeof value);
}

template <typename T> T take(const std::vector<unsigned char>& buf, unsigned offset)
{
    T value;
    std::memcpy(&value, buf.data() + offset, sizeof value);
    return value;
}

} // namespace

// The SQL is kept as Windows-1252 bytes, and those bytes are what is prepared.
Statement::Statement(Connection& connection, const QString& sql)
    : m_connection(connection), m_sql(Win1252::encode(sql))
{
}

Statement::~Statement()
{
    release();
}

// The cursor is closed before the statement it belongs to is released; the cached input types are
// cleared, so the next inputMetadata builds its metadata again.
void Statement::release() noexcept
{
    closeCursor();
    for (IMessageMetadata** m : {&m_serverIn, &m_out, &m_in}) {
        if (*m) {
            (*m)->release();
            *m = nullptr;
        }
    }
    if (m_statement) {
        m_statement->release();
        m_statement = nullptr;
    }
    m_inTypes.clear();
    m_columns.clear();
}

bool Statement::isPrepared() const
{
    // A handle prepared under another generation of the connection does not count, and prepare
    // replaces it.
    return m_statement && m_generation == m_connection.generation();
}

IAttachment* Statement::attachment()
{
    return m_connection.attachment();
}

void Statement::prepare(ITransaction* tra)
{
    if (isPrepared())
        return;
    // Drops anything left from an earlier generation before preparing again.
    release();
    IAttachment* att = attachment();
    m_statement = m_connection.request([&](ThrowStatusWrapper* st) {
        return att->prepare(st, tra, static_cast<unsigned>(m_sql.size()), m_sql.constData(),
                            m_connection.dialect(), IStatement::PREPARE_PREFETCH_METADATA);
    });
    m_generation = m_connection.generation();
    m_connection.run([&](ThrowStatusWrapper* st) {
        m_type = m_statement->getType(st);
        m_serverIn = m_statement->getInputMetadata(st);
        m_out = m_statement->getOutputMetadata(st);
        m_inCount = m_serverIn->getCount(st);
    });
    // If describe throws, for instance for a column whose type fieldType refuses, everything is
    // released, so the next call prepares from scratch rather than using a half-described
    // statement.
    try {
        describe();
    } catch (...) {
        release();
        throw;
    }
}

void Statement::describe()
{
    m_columns.clear();
    m_connection.run([&](ThrowStatusWrapper* st) {
        const unsigned count = m_out->getCount(st);
        for (unsigned i = 0; i < count; ++i) {
            FieldDef f;
            const char* alias = m_out->getAlias(st, i);
            const char* field = m_out->getField(st, i);
            // The alias is used as the name when it is not empty; origin keeps the underlying
            // field name.
            f.name = QString::fromUtf8(alias && *alias ? alias : field);
            f.origin = QString::fromUtf8(field);
            f.table = QString::fromUtf8(m_out->getRelation(st, i));
            const unsigned type = m_out->getType(st, i);
            const int scale = m_out->getScale(st, i);
            f.type = fieldType(type, m_out->getSubType(st, i), scale, f.name);
            // Digits after the point: NUMERIC(9,2) has scale -2 and gets 2.
            f.scale = scale < 0 ? -scale : 0;
            if (f.type == FieldType::String) {
                // Bytes: one per character in Windows-1252, up to four (three) in UTF-8.
                const unsigned charSet = m_out->getCharSet(st, i);
                // Length comes in bytes, so a UTF-8 VARCHAR(10) reports 40 and 40 / 4 gives 10
                // characters.
                const unsigned perChar = charSet == kCharsetUtf8 ? 4 : charSet == kCharsetUnicodeFss ? 3 : 1;
                f.size = static_cast<int>(m_out->getLength(st, i) / perChar);
            }
            f.required = !m_out->isNullable(st, i);
            // Blob columns are left out of WHERE clauses.
            f.inWhere = !f.isBlob();
            m_columns.append(f);
        }
        // The output buffer is sized once per prepare and reused by every execute and fetch.
        m_outBuffer.assign(m_out->getMessageLength(st), 0);
    });
    const std::vector<QString> aliases = relationAliases();
    // Aliases are matched to columns by position; a column with no alias reported keeps an empty
    // one.
    for (qsizetype i = 0; i < m_columns.size() && static_cast<size_t>(i) < aliases.size(); ++i)
        m_columns[i].tableAlias = aliases[static_cast<size_t>(i)];
}

std::vector<QString> Statement::relationAliases()
{
    // The message metadata names each column's table but not the alias it has in the
    // statement, which is what tells the two sides of a self-join apart; the statement's
    // description has it.
    const auto count = static_cast<size_t>(m_columns.size());
    std::vector<QString> aliases(count);
    if (count == 0)
        return aliases;
    // Asks for the select list's description: for each column its sequence number and the alias of
    // its relation.
    const unsigned char items[] = {isc_info_sql_select, isc_info_sql_describe_vars, isc_info_sql_sqlda_seq,
                                   isc_info_sql_relation_alias, isc_info_sql_describe_end};
    // Reads a little-endian number, low byte first: bytes 05 00 give 5.
    const auto word = [](const unsigned char* p, int n) {
        qint64 v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = (v << 8) | p[k];
        return v;
    };
    // The first buffer grows with the column count; a truncated reply makes it four times larger,
    // with three tries in all, and after the last one the aliases read so far are returned.
    std::vector<unsigned char> buf(8192 + 300 * count);
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_connection.request([&](ThrowStatusWrapper* st) {
            m_statement->getInfo(st, sizeof items, items, static_cast<unsigned>(buf.size()), buf.data());
        });
        bool truncated = false;
        size_t seq = 0;
        // Each item is a code, a two-byte length and that many bytes, except the select and
        // describe-end markers, which carry no length.
        for (size_t p = 0; p < buf.size();) {
            const unsigned char item = buf[p++];
            if (item == isc_info_end)
                break;
            if (item == isc_info_truncated) {
                truncated = true;
                break;
            }
            if (item == isc_info_sql_select || item == isc_info_sql_describe_end)
                continue;
            // A length that runs past the buffer ends the parse, and the aliases found so far
            // stand.
            if (p + 2 > buf.size())
                break;
            const auto len = static_cast<size_t>(word(&buf[p], 2));
            p += 2;
            if (p + len > buf.size())
                break;
            if (item == isc_info_sql_sqlda_seq || item == isc_info_sql_describe_vars) {
                if (item == isc_info_sql_sqlda_seq)
                    seq = static_cast<size_t>(word(&buf[p], static_cast<int>(len)));
            } else if (item == isc_info_sql_relation_alias && seq >= 1 && seq <= count) {
                // Sequence numbers start at 1, and an alias goes to the column of the most recent
                // one; a number outside the column count is ignored.
                aliases[seq - 1] = QString::fromUtf8(reinterpret_cast<const char*>(&buf[p]), static_cast<qsizetype>(len));
            }
            p += len;
        }
        if (!truncated)
            break;
        buf.resize(buf.size() * 4);
    }
    return aliases;
}

// Each parameter starts from the server's own description; a non-null, non-blob value then takes
// the type of what the Value holds, and the server converts it. The result is cached and compared
// with the last types: "abc" gives VARYING of length 3 in WIN1252, and a later "abcd" changes the
// length and rebuilds the metadata.
IMessageMetadata* Statement::inputMetadata(const std::vector<Value>& inputs)
{
    std::vector<ParamType> types(m_inCount);
    m_connection.run([&](ThrowStatusWrapper* st) {
        for (unsigned i = 0; i < m_inCount; ++i) {
            ParamType& t = types[i];
            t.type = m_serverIn->getType(st, i);
            t.subType = m_serverIn->getSubType(st, i);
            t.length = m_serverIn->getLength(st, i);
            t.scale = m_serverIn->getScale(st, i);
            t.charSet = m_serverIn->getCharSet(st, i);
            // Inputs missing at the end count as null.
            const Value& v = i < inputs.size() ? inputs[i] : Value();
            if (v.isNull() || t.type == SQL_BLOB)
                continue;
            // The server converts from the type of the value we hold, exactly.
            t.subType = 0;
            // Subtype, scale and character set are cleared first, so only the kinds below set
            // them.
            t.scale = 0;
            t.charSet = 0;
            if (v.holds<bool>()) {
                t.type = SQL_BOOLEAN;
                t.length = 1;
            } else if (v.holds<qint64>()) {
                t.type = SQL_INT64;
                t.length = 8;
            } else if (v.holds<double>()) {
                t.type = SQL_DOUBLE;
                t.length = 8;
            } else if (v.holds<Decimal>()) {
                t.type = SQL_INT64;
                t.length = 8;
                // A Decimal goes as scaled INT64: one with two digits after the point declares
                // scale -2, and its units are sent unchanged.
                t.scale = -v.get<Decimal>().scale;
            } else if (v.holds<QDate>()) {
                t.type = SQL_TYPE_DATE;
                t.length = 4;
            } else if (v.holds<QTime>()) {
                t.type = SQL_TYPE_TIME;
                t.length = 4;
            } else if (v.holds<QDateTime>()) {
                t.type = SQL_TIMESTAMP;
                t.length = 8;
            } else if (v.holds<QByteArray>()) {
                t.type = SQL_VARYING;
                // An empty value still declares a length of 1.
                t.length = std::max<unsigned>(1, static_cast<unsigned>(v.get<QByteArray>().size()));
                t.charSet = kCharsetOctets;
            } else {
                t.type = SQL_VARYING;
                t.length = std::max<unsigned>(1, static_cast<unsigned>(v.get<QString>().size()));
                t.charSet = kCharsetWin1252;
            }
        }
    });
    // The same types as last time reuse the metadata already built.
    if (m_in && types == m_inTypes)
        return m_in;
    IMessageMetadata* built = m_connection.run([&](ThrowStatusWrapper* st) {
        IMetadataBuilder* b = m_serverIn->getBuilder(st);
        // The builder is released on every way out of the lambda, thrown errors included.
        struct Release
        {
            IMetadataBuilder* b;
            ~Release() { b->release(); }
        } rel{b};
        for (unsigned i = 0; i < m_inCount; ++i) {
            const ParamType& t = types[i];
            b->setType(st, i, t.type | 1); // odd type codes carry a null indicator
            b->setSubType(st, i, t.subType);
            b->setLength(st, i, t.length);
            b->setScale(st, i, t.scale);
            b->setCharSet(st, i, t.charSet);
        }
        return b->getMetadata(st);
    });
    // The old metadata is released only once the new one exists, so a failed build leaves m_in and
    // m_inTypes as they were.
    if (m_in)
        m_in->release();
    m_in = built;
    m_inTypes = std::move(types);
    return m_in;
}

void Statement::encodeInputs(ITransaction* tra, const std::vector<Value>& inputs)
{
    // With no parameters there is nothing to encode; execute and openCursor then pass the server's
    // metadata and no buffer.
    if (m_inCount == 0) {
        m_inBuffer.clear();
        return;
    }
    IMessageMetadata* meta = inputMetadata(inputs);
    m_connection.run([&](ThrowStatusWrapper* st) {
        m_inBuffer.assign(meta->getMessageLength(st), 0);
        for (unsigned i = 0; i < m_inCount; ++i) {
            const Value& v = i < inputs.size() ? inputs[i] : Value();
            const unsigned off = meta->getOffset(st, i);
            // Every parameter gets its null indicator, -1 for null and 0 otherwise; a null value
            // writes nothing else.
            put<short>(m_inBuffer, meta->getNullOffset(st, i), v.isNull() ? -1 : 0);
            if (v.isNull())
                continue;
            const ParamType& t = m_inTypes[i];
            switch (t.type) {
            case SQL_BOOLEAN:
                put<unsigned char>(m_inBuffer, off, v.asBoolean() ? 1 : 0);
                break;
            case SQL_INT64:
                // INT64 with a negative scale takes the Decimal's units at that scale; otherwise
                // the value is taken as a whole number.
                put<qint64>(m_inBuffer, off, t.scale < 0 ? v.asDecimal(-t.scale).units : v.asLargeInt());
                break;
            case SQL_DOUBLE:
                put<double>(m_inBuffer, off, v.asFloat());
                break;
            case SQL_TYPE_DATE:
                put<ISC_DATE>(m_inBuffer, off, encodeDate(v.asDate()));
                break;
            case SQL_TYPE_TIME:
                put<ISC_TIME>(m_inBuffer, off, encodeTime(v.asTime()));
                break;
            case SQL_TIMESTAMP: {
                const QDateTime dt = v.asDateTime();
                put<ISC_DATE>(m_inBuffer, off, encodeDate(dt.date()));
                // A timestamp is the date at the offset followed by the time four bytes later.
                put<ISC_TIME>(m_inBuffer, off + 4, encodeTime(dt.time()));
                break;
            }
            case SQL_VARYING: {
                const QByteArray bytes = v.holds<QByteArray>() ? v.get<QByteArray>() : Win1252::encode(v.asString());
                // VARYING is a two-byte length followed by the bytes; the declared length from
                // inputMetadata matches this value.
                put<unsigned short>(m_inBuffer, off, static_cast<unsigned short>(bytes.size()));
                std::memcpy(m_inBuffer.data() + off + 2, bytes.constData(), static_cast<size_t>(bytes.size()));
                break;
            }
            case SQL_BLOB: {
                // A text blob is written in the character set the server expects of this
                // connection; it converts it to the column's.
                const QByteArray bytes = v.holds<QByteArray>() ? v.get<QByteArray>() : encodeText(v.asString(), t.charSet);
                // A blob parameter is first created in the transaction and written, then only its
                // id goes into the message.
                ISC_QUAD id{};
                IBlob* blob = attachment()->createBlob(st, tra, &id, 0, nullptr);
                // Written in segments of at most 32768 bytes: 70000 bytes go as 32768, 32768 and
                // 4464.
                for (qsizetype pos = 0; pos < bytes.size(); pos += 32768) {
                    const auto len = static_cast<unsigned>(std::min<qsizetype>(32768, bytes.size() - pos));
                    blob->putSegment(st, len, bytes.constData() + pos);
                }
                blob->close(st);
                put<ISC_QUAD>(m_inBuffer, off, id);
                break;
            }
            default:
                // Types outside the list above are refused.
                throw DatabaseError(QStringLiteral("Tipo de parâmetro não suportado"));
            }
        }
    });
}

void Statement::decodeRow(ITransaction* tra, std::vector<Value>& row)
{
    const auto count = static_cast<unsigned>(m_columns.size());
    row.resize(count);
    m_connection.run([&](ThrowStatusWrapper* st) {
        for (unsigned i = 0; i < count; ++i) {
            // A nonzero null indicator gives a null Value whatever the buffer holds at the offset.
            if (take<short>(m_outBuffer, m_out->getNullOffset(st, i)) != 0) {
                row[i] = Value();
                continue;
            }
            const unsigned off = m_out->getOffset(st, i);
            const unsigned type = m_out->getType(st, i);
            const int scale = m_out->getScale(st, i);
            const unsigned charSet = m_out->getCharSet(st, i);
            const bool octets = charSet == kCharsetOctets;
            const auto* data = reinterpret_cast<const char*>(m_outBuffer.data() + off);
            switch (type) {
            case SQL_TEXT: {
                // CHAR values arrive padded to their full length in bytes; trailing spaces are
                // trimmed unless the column is OCTETS, so CHAR(5) "ab   " reads as "ab".
                qsizetype len = m_out->getLength(st, i);
                if (!octets) {
                    // CHAR columns come padded; the suite reads them without the padding.
                    while (len > 0 && data[len - 1] == ' ')
                        --len;
                }
                row[i] = octets ? Value(QByteArray(data, len)) : Value(decodeText(data, len, charSet));
                break;
            }
            case SQL_VARYING: {
                // VARCHAR data is a two-byte length followed by the bytes.
                const auto len = take<unsigned short>(m_outBuffer, off);
                row[i] = octets ? Value(QByteArray(data + 2, len)) : Value(decodeText(data + 2, len, charSet));
                break;
            }
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                const qint64 v = type == SQL_SHORT ? take<short>(m_outBuffer, off)
                                 : type == SQL_LONG ? take<qint32>(m_outBuffer, off)
                                                    : take<qint64>(m_outBuffer, off);
                // A scaled integer becomes a Decimal of units and digits: 12345 with scale -2
                // gives Decimal{12345, 2}, that is 123.45.
                row[i] = scale < 0 ? Value(Decimal{v, -scale}) : Value(v);
                break;
            }
            case SQL_FLOAT:
                row[i] = Value(static_cast<double>(take<float>(m_outBuffer, off)));
                break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                row[i] = Value(take<double>(m_outBuffer, off));
                break;
            case SQL_TYPE_DATE:
                row[i] = Value(decodeDate(take<ISC_DATE>(m_outBuffer, off)));
                break;
            case SQL_TYPE_TIME:
                row[i] = Value(decodeTime(take<ISC_TIME>(m_outBuffer, off)));
                break;
            case SQL_TIMESTAMP:
                row[i] = Value(QDateTime(decodeDate(take<ISC_DATE>(m_outBuffer, off)),
                                         decodeTime(take<ISC_TIME>(m_outBuffer, off + 4))));
                break;
            case SQL_BOOLEAN:
                row[i] = Value(take<unsigned char>(m_outBuffer, off) != 0);
                break;
            case SQL_BLOB: {
                // Blobs are read whole, whatever their size.
                ISC_QUAD id = take<ISC_QUAD>(m_outBuffer, off);
                // The blob is opened in the caller's transaction, so tra has to be the one the row
                // was read in.
                IBlob* blob = attachment()->openBlob(st, tra, &id, 0, nullptr);
                QByteArray bytes;
                char chunk[32768];
                for (;;) {
                    unsigned got = 0;
                    // Segments are appended until the blob reports no more data.
                    const int r = blob->getSegment(st, sizeof chunk, chunk, &got);
                    if (r == IStatus::RESULT_NO_DATA)
                        break;
                    bytes.append(chunk, got);
                }
                blob->close(st);
                // Only subtype 1 outside OCTETS is decoded as text; other blobs stay bytes.
                const bool text = m_out->getSubType(st, i) == 1 && !octets;
                row[i] = text ? Value(decodeText(bytes.constData(), bytes.size(), charSet)) : Value(bytes);
                break;
            }
            default:
                // An unhandled type throws through fieldType with its name; only SQL_NULL becomes
                // a null value.
                if ((type & ~1u) != SQL_NULL)
                    fieldType(type, 0, scale, m_columns[static_cast<int>(i)].name); // throws, naming the type
                row[i] = Value();
            }
        }
    });
}

void Statement::execute(ITransaction* tra, const std::vector<Value>& inputs, std::vector<Value>* row)
{
    prepare(tra);
    encodeInputs(tra, inputs);
    // A select run this way is a singleton: its one row comes back with the call itself.
    const bool hasOutput = !m_columns.isEmpty() && (row || !isSelect());
    // Output goes to m_outBuffer only when there are columns and either a row was asked for or the
    // statement is not a select.
    m_connection.request([&](ThrowStatusWrapper* st) {
        // With no parameters the server's own input metadata and a null buffer are passed.
        m_statement->execute(st, tra, m_inCount ? m_in : m_serverIn, m_inCount ? m_inBuffer.data() : nullptr,
                             hasOutput ? m_out : nullptr, hasOutput ? m_outBuffer.data() : nullptr);
    });
    // The affected count is cleared, so affectedRows asks the server afresh after each execute.
    m_affected = 0;
    m_affectedKnown = false;
    // The row is decoded only when the caller passed one and the call returned output.
    if (hasOutput && row)
        decodeRow(tra, *row);
}

qint64 Statement::affectedRows()
{
    // Asked once per execute and cached after that; before any prepare it stays 0.
    if (!m_affectedKnown && m_statement) {
        m_affected = m_connection.run(
            [&](ThrowStatusWrapper* st) { return static_cast<qint64>(m_statement->getAffectedRecords(st)); });
        m_affectedKnown = true;
    }
    return m_affected;
}

void Statement::openCursor(ITransaction* tra, const std::vector<Value>& inputs)
{
    prepare(tra);
    // A cursor still open from an earlier call is closed before the new one opens.
    closeCursor();
    encodeInputs(tra, inputs);
    m_cursor = m_connection.request([&](ThrowStatusWrapper* st) {
        return m_statement->openCursor(st, tra, m_inCount ? m_in : m_serverIn,
                                       m_inCount ? m_inBuffer.data() : nullptr, m_out, 0);
    });
    // The transaction serial is recorded so closeCursor can tell later whether the cursor's
    // transaction is still the current one.
    m_cursorTransactionSerial = m_connection.transactionSerial();
}

bool Statement::fetch(ITransaction* tra, std::vector<Value>& row)
{
    if (!m_cursor)
        return false;
    const int r = m_connection.request(
        [&](ThrowStatusWrapper* st) { return m_cursor->fetchNext(st, m_outBuffer.data()); });
    // Any result other than a row, the end of the data included, returns false; the cursor stays
    // open until closeCursor or release.
    if (r != IStatus::RESULT_OK)
        return false;
    decodeRow(tra, row);
    return true;
}

void Statement::closeCursor() noexcept
{
    if (!m_cursor)
        return;
    // m_cursor is cleared first, so a second call does nothing even if the close below throws.
    IResultSet* cursor = m_cursor;
    m_cursor = nullptr;
    // A cursor whose transaction or attachment has gone is already closed on the server.
    if (m_generation == m_connection.generation() && m_cursorTransactionSerial == m_connection.transactionSerial()) {
        try {
            // Not a round trip of its own: the client sends it with the next request.
            FbClient::call([&](ThrowStatusWrapper* st) { cursor->close(st); });
            // A successful close ends here and skips the release.
            return;
        } catch (const DatabaseError&) {
        }
    }
    // Reached when the cursor's attachment or transaction has changed or close threw; only the
    // client handle is dropped.
    cursor->release();
}

} // namespace db
