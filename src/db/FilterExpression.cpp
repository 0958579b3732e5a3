/*
 * Turns a filter text into a tree of Node values, resolves the tree's field names to column
 * indexes, and tests rows against it with three-valued logic. Parser splits the whole text into
 * tokens first, then builds the tree by recursive descent: OR binds loosest, then AND, then NOT,
 * then one comparison, LIKE, IN or IS per predicate. bind must run before matches, because a field
 * node starts at index -1 and evaluation reads row[field] with no check. Evaluation goes through
 * test and valueOf, which call each other; valueOf returns references to fields and literals and
 * writes computed values into scratch slots the caller provides.
 */
#include "FilterExpression.h"

#include "DatabaseError.h"

#include <QDate>
#include <cmath>
#include <utility>

namespace db {

// One tree node; which members matter depends on kind. Compare has two kids and an op; In has the
// tested value followed by every list item; Not, Negate, Upper, Lower and Trim have one kid; And
// and Or have two or more; Like, IsNull and In read negated.
struct FilterExpression::Node
{
    enum class Kind { Literal, Field, Not, And, Or, Compare, Like, IsNull, In, Upper, Lower, Trim, Negate };
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

    Kind kind = Kind::Literal;
    Op op = Op::Eq;
    bool negated = false; // NOT LIKE, IS NOT NULL, NOT IN
    Value literal;
    QString name;
    // Stays -1 until bindNode sets the column index; valueOf uses it to index the row directly.
    int field = -1;
    std::vector<std::unique_ptr<Node>> kids;
};

namespace {

using Node = FilterExpression::Node;

enum class Tok { End, Number, String, Ident, Op, LParen, RParen, Comma };

struct Token
{
    Tok kind = Tok::End;
    QString text;  // identifier or operator as written, string contents without quotes
    // Holds the parsed literal of a Number token; on an Ident it is set to true only for a quoted
    // name, which isWord and operand check so that such a name is never taken as a keyword.
    Value number;
    // Character index into the text; messages report position + 1, so the first character is
    // position 1.
    int position = 0;
};

// Never returns: every parse, bind and evaluation error goes through here, and the message carries
// the whole filter text.
[[noreturn]] void fail(const QString& filter, const QString& why)
{
    throw DatabaseError(QStringLiteral("Filtro inválido \"%1\": %2").arg(filter, why));
}

// Parentheses, NOTs and signs nest no deeper than this: the parser and the evaluation
// recurse once per level, and a typed filter must not exhaust the stack.
constexpr int kMaxDepth = 200;
// Decimal places a literal may have: what an exact decimal holds.
constexpr int kMaxDecimals = 18;

// The constructor tokenizes everything, so a lexical error throws before any parsing starts; the
// parse methods then move through m_tokens by advancing m_pos.
class Parser
{
public:
    explicit Parser(const QString& text) : m_text(text) { tokenize(); }

    // The whole input must be used: for "a = 1 b" the tree is a = 1 and the leftover b fails at
    // position 7.
    std::unique_ptr<Node> parse()
    {
        auto root = orExpr();
        if (peek().kind != Tok::End)
            fail(m_text, QStringLiteral("texto inesperado na posição %1").arg(peek().position + 1));
        return root;
    }

private:
    void tokenize()
    {
        const int n = static_cast<int>(m_text.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_text.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.position = i;
            // Inside quotes, two quotes in a row stand for one: 'it''s' gives the text it's.
            if (c == QLatin1Char('\'')) {
                QString s;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (m_text.at(i) == QLatin1Char('\'')) {
                        if (i + 1 < n && m_text.at(i + 1) == QLatin1Char('\'')) {
                            s += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    s += m_text.at(i++);
                }
                if (!closed)
                    fail(m_text, QStringLiteral("texto sem aspa de fechamento na posição %1").arg(t.position + 1));
                t.kind = Tok::String;
                t.text = s;
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && m_text.at(i + 1).isDigit())) {
                int j = i;
                while (j < n && m_text.at(j).isDigit())
                    ++j;
                bool fraction = false;
                if (j < n && m_text.at(j) == QLatin1Char('.')) {
                    fraction = true;
                    ++j;
                    while (j < n && m_text.at(j).isDigit())
                        ++j;
                }
                const QString digits = m_text.mid(i, j - i);
                // A digit run followed at once by a letter or underscore is rejected, so "12abc"
                // is not read as 12 followed by a field abc.
                if (j < n && (m_text.at(j).isLetter() || m_text.at(j) == QLatin1Char('_')))
                    fail(m_text, QStringLiteral("número inválido na posição %1").arg(i + 1));
                bool ok = false;
                if (fraction) {
                    // Counts the digits after the dot: for "3.25" the size is 4 and the dot is at
                    // 1, so 4 - 1 - 1 = 2.
                    const int decimals = static_cast<int>(digits.size() - digits.indexOf(QLatin1Char('.')) - 1);
                    if (decimals > kMaxDecimals)
                        fail(m_text, QStringLiteral("número com mais de %1 casas decimais na posição %2")
                                         .arg(kMaxDecimals)
                                         .arg(i + 1));
                    // The digits without the dot become the units: "3.25" gives Decimal{325, 2}.
                    // If they overflow qint64, ok is false and the text is read as a double
                    // instead.
                    const qint64 units = QString(digits).remove(QLatin1Char('.')).toLongLong(&ok);
                    t.number = ok ? Value(Decimal{units, decimals}) : Value(digits.toDouble());
                } else {
                    const qint64 v = digits.toLongLong(&ok);
                    // An integer beyond the qint64 range falls back to a double in the same way.
                    t.number = ok ? Value(v) : Value(digits.toDouble());
                }
                t.kind = Tok::Number;
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                int j = i;
                while (j < n && (m_text.at(j).isLetterOrNumber() || m_text.at(j) == QLatin1Char('_') ||
                                 m_text.at(j) == QLatin1Char('$') || m_text.at(j) == QLatin1Char('.')))
                    ++j;
                t.kind = Tok::Ident;
                t.text = m_text.mid(i, j - i);
                i = j;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
                const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
                const int end = static_cast<int>(m_text.indexOf(close, i + 1));
                if (end < 0)
                    fail(m_text, QStringLiteral("nome de campo sem fechamento na posição %1").arg(i + 1));
                t.kind = Tok::Ident;
                t.text = m_text.mid(i + 1, end - i - 1);
                t.number = Value(true); // marks a quoted name, never a keyword
                i = end + 1;
            } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) {
                t.kind = c == QLatin1Char('(') ? Tok::LParen : (c == QLatin1Char(')') ? Tok::RParen : Tok::Comma);
                t.text = c;
                ++i;
            } else {
                // The two-character operators are listed before their one-character prefixes, so
                // "<=" is not read as "<" followed by "=". "-" is accepted only as a sign:
                // predicate refuses it as a comparison.
                static const char* const ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "-"};
                bool found = false;
                for (const char* op : ops) {
                    const QLatin1StringView v(op);
                    if (QStringView(m_text).mid(i).startsWith(v)) {
                        t.kind = Tok::Op;
                        t.text = v;
                        i += static_cast<int>(v.size());
                        found = true;
                        break;
                    }
                }
                if (!found)
                    fail(m_text, QStringLiteral("caractere inesperado '%1' na posição %2").arg(c).arg(i + 1));
            }
            m_tokens.push_back(std::move(t));
        }
        // The End token sits at position n, one past the last character, so an error found there
        // points just past the text.
        Token end;
        end.position = n;
        m_tokens.push_back(end);
    }

    const Token& peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[m_pos++]; }
    // Matches a keyword, ignoring case, only on a bare identifier: or, Or and OR are all OR, while
    // "OR" in quotes stays a field name.
    bool isWord(const char* word) const
    {
        const Token& t = peek();
        return t.kind == Tok::Ident && t.number.isNull() && t.text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
    }
    bool acceptWord(const char* word)
    {
        if (!isWord(word))
            return false;
        ++m_pos;
        return true;
    }
    void expect(Tok kind, const char* what)
    {
        if (peek().kind != kind)
            fail(m_text, QStringLiteral("esperado %1 na posição %2").arg(QLatin1StringView(what)).arg(peek().position + 1));
        ++m_pos;
    }

    static std::unique_ptr<Node> make(Node::Kind kind)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        return n;
    }

    // One more level of nesting while alive.
    struct Deeper
    {
        // Increments before checking, so level 201 throws. The destructor undoes the count even
        // when a fail deeper down unwinds the stack.
        explicit Deeper(Parser& p) : parser(p)
        {
            if (++parser.m_depth > kMaxDepth)
                fail(parser.m_text, QStringLiteral("expressão aninhada além de %1 níveis").arg(kMaxDepth));
        }
        ~Deeper() { --parser.m_depth; }
        Parser& parser;
    };

    // A run of ORs (or ANDs) is one node with every term: long lists do not nest.
    std::unique_ptr<Node> orExpr()
    {
        // Each call counts as a level, and orExpr is entered for the whole text, for each
        // parenthesised group and for each function argument.
        const Deeper d(*this);
        auto left = andExpr();
        // A single term comes back unwrapped, so "a = 1" gives a Compare root with no Or node
        // above it.
        if (!isWord("OR"))
            return left;
        auto n = make(Node::Kind::Or);
        n->kids.push_back(std::move(left));
        while (acceptWord("OR"))
            n->kids.push_back(andExpr());
        return n;
    }

    // AND binds tighter than OR: "a OR b AND c" becomes Or(a, And(b, c)).
    std::unique_ptr<Node> andExpr()
    {
        auto left = notExpr();
        if (!isWord("AND"))
            return left;
        auto n = make(Node::Kind::And);
        n->kids.push_back(std::move(left));
        while (acceptWord("AND"))
            n->kids.push_back(notExpr());
        return n;
    }

    // A leading NOT applies to a whole predicate: "NOT a = 1" negates the comparison. Each NOT in
    // "NOT NOT x" is one more nested node and one more level counted against kMaxDepth.
    std::unique_ptr<Node> notExpr()
    {
        if (isWord("NOT")) {
            const Deeper d(*this);
            ++m_pos;
            auto n = make(Node::Kind::Not);
            n->kids.push_back(notExpr());
            return n;
        }
        return predicate();
    }

    // Allows at most one operator per predicate: "a = b = c" leaves the second = unread, and parse
    // fails there.
    std::unique_ptr<Node> predicate()
    {
        auto left = operand();
        const Token& t = peek();
        if (t.kind == Tok::Op && t.text != QLatin1String("-")) {
            auto n = make(Node::Kind::Compare);
            const QString op = take().text;
            // <> and != give the same Ne. Ge is the fallback, and it can only be reached by ">=",
            // because "-" was excluded above.
            n->op = op == QLatin1String("=")                                        ? Node::Op::Eq
                    : (op == QLatin1String("<>") || op == QLatin1String("!="))     ? Node::Op::Ne
                    : op == QLatin1String("<")                                      ? Node::Op::Lt
                    : op == QLatin1String(">")                                      ? Node::Op::Gt
                    : op == QLatin1String("<=")                                     ? Node::Op::Le
                                                                                    : Node::Op::Ge;
            n->kids.push_back(std::move(left));
            n->kids.push_back(operand());
            return n;
        }
        bool negated = false;
        // After an operand, NOT may only come before LIKE or IN, so "a NOT NULL" fails at NULL.
        if (isWord("NOT")) {
            // NOT LIKE / NOT IN after an operand.
            ++m_pos;
            negated = true;
            if (!isWord("LIKE") && !isWord("IN"))
                fail(m_text, QStringLiteral("esperado LIKE ou IN após NOT na posição %1").arg(peek().position + 1));
        }
        if (acceptWord("LIKE")) {
            auto n = make(Node::Kind::Like);
            n->negated = negated;
            n->kids.push_back(std::move(left));
            n->kids.push_back(operand());
            return n;
        }
        if (acceptWord("IN")) {
            auto n = make(Node::Kind::In);
            n->negated = negated;
            n->kids.push_back(std::move(left));
            // The list needs at least one item, and each item is an operand rather than a full
            // expression: in "x IN (a = 1)" the = is neither a comma nor ")", so expect fails.
            expect(Tok::LParen, "(");
            n->kids.push_back(operand());
            while (peek().kind == Tok::Comma) {
                ++m_pos;
                n->kids.push_back(operand());
            }
            expect(Tok::RParen, ")");
            return n;
        }
        if (acceptWord("IS")) {
            auto n = make(Node::Kind::IsNull);
            // IS NOT NULL sets negated; the NOT has to come between IS and NULL.
            n->negated = acceptWord("NOT");
            if (!acceptWord("NULL"))
                fail(m_text, QStringLiteral("esperado NULL na posição %1").arg(peek().position + 1));
            n->kids.push_back(std::move(left));
            return n;
        }
        return left;
    }

    // Reads one value: a literal, a parenthesised expression, a signed operand, a function call or
    // a field name.
    std::unique_ptr<Node> operand()
    {
        const Token t = peek();
        switch (t.kind) {
        case Tok::Number: {
            ++m_pos;
            auto n = make(Node::Kind::Literal);
            n->literal = t.number;
            return n;
        }
        case Tok::String: {
            ++m_pos;
            auto n = make(Node::Kind::Literal);
            n->literal = Value(t.text);
            return n;
        }
        case Tok::LParen: {
            ++m_pos;
            auto inner = orExpr();
            expect(Tok::RParen, ")");
            return inner;
        }
        case Tok::Op:
            if (t.text == QLatin1String("-")) {
                const Deeper d(*this);
                ++m_pos;
                auto n = make(Node::Kind::Negate);
                n->kids.push_back(operand());
                return n;
            }
            break;
        case Tok::Ident: {
            ++m_pos;
            if (t.number.isNull()) {
                // A bare keyword where a value is expected, as in "a = AND", fails at the
                // keyword's position.
                static const char* const reserved[] = {"AND", "OR", "NOT", "LIKE", "IS", "IN"};
                for (const char* r : reserved)
                    if (t.text.compare(QLatin1StringView(r), Qt::CaseInsensitive) == 0)
                        fail(m_text, QStringLiteral("esperado um valor na posição %1").arg(t.position + 1));
                // NULL becomes a Literal holding a default Value, the same value valueOf uses for
                // a null result.
                if (t.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                    return make(Node::Kind::Literal);
                if (t.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                    t.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                    auto n = make(Node::Kind::Literal);
                    n->literal = Value(t.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
                    return n;
                }
                // A bare name followed by "(" is a function call. Only UPPER, LOWER and TRIM are
                // accepted, and the argument is a full expression.
                if (peek().kind == Tok::LParen) {
                    Node::Kind kind;
                    if (t.text.compare(QLatin1String("UPPER"), Qt::CaseInsensitive) == 0)
                        kind = Node::Kind::Upper;
                    else if (t.text.compare(QLatin1String("LOWER"), Qt::CaseInsensitive) == 0)
                        kind = Node::Kind::Lower;
                    else if (t.text.compare(QLatin1String("TRIM"), Qt::CaseInsensitive) == 0)
                        kind = Node::Kind::Trim;
                    else
                        fail(m_text, QStringLiteral("função desconhecida '%1'").arg(t.text));
                    ++m_pos;
                    auto n = make(kind);
                    n->kids.push_back(orExpr());
                    expect(Tok::RParen, ")");
                    return n;
                }
            }
            // Quoted names, and any other bare name, become Field nodes whose index bind fills in
            // later.
            auto n = make(Node::Kind::Field);
            n->name = t.text;
            return n;
        }
        default:
            break;
        }
        if (t.kind == Tok::End)
            fail(m_text, QStringLiteral("expressão incompleta"));
        fail(m_text, QStringLiteral("esperado um valor na posição %1").arg(t.position + 1));
    }

    // Kept for error messages, which quote the whole filter.
    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    // Current nesting depth, maintained only by Deeper.
    int m_depth = 0;
};

bool isNumber(const Value& v)
{
    return v.holds<qint64>() || v.holds<double>() || v.holds<Decimal>();
}

bool isTemporal(const Value& v)
{
    return v.holds<QDate>() || v.holds<QDateTime>() || v.holds<QTime>();
}

// A literal typed as text compared with a date or number field: read it as that type,
// the way the suite writes dates ('31/12/2024' or '2024-12-31') and codes ('12').
Value convertFor(const Value& text, const Value& other)
{
    // The text is trimmed first, so ' 12 ' converts the same as '12'.
    const QString s = text.asString().trimmed();
    if (isNumber(other)) {
        bool ok = false;
        // A comma is accepted as the decimal separator: '12,5' becomes the double 12.5. Text that
        // does not convert comes back unchanged, and Value::compare gets the original pair.
        const double d = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? Value(d) : text;
    }
    // For a time field, HH:mm:ss is tried before HH:mm, so '08:30' also converts.
    if (other.holds<QTime>()) {
        const QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss")).isValid()
                            ? QTime::fromString(s, QStringLiteral("HH:mm:ss"))
                            : QTime::fromString(s, QStringLiteral("HH:mm"));
        return t.isValid() ? Value(t) : text;
    }
    // Any other target (a date or date-time) tries date-time formats and then date-only ones, and
    // the first valid result wins: '31/12/2024' fails all four date-time formats and then becomes
    // a QDate through dd/MM/yyyy.
    for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1StringView(format));
        if (dt.isValid())
            return Value(dt);
    }
    for (const char* format : {"dd/MM/yyyy", "yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(s, QLatin1StringView(format));
        if (d.isValid())
            return Value(d);
    }
    return text;
}

// Text is converted toward the type of the other side. A bool on either side turns both sides into
// 0 or 1 through asBoolean, so TRUE compared with 1 gives 0 (equal).
int compareValues(const Value& a, const Value& b)
{
    if (a.holds<QString>() && (isNumber(b) || isTemporal(b)))
        return Value::compare(convertFor(a, b), b);
    if (b.holds<QString>() && (isNumber(a) || isTemporal(a)))
        return Value::compare(a, convertFor(b, a));
    if (a.holds<bool>() || b.holds<bool>())
        return Value::compare(Value(a.asBoolean() ? qint64(1) : qint64(0)), Value(b.asBoolean() ? qint64(1) : qint64(0)));
    return Value::compare(a, b);
}

// The result of a condition: Unknown stands for a comparison involving a null.
enum class Tri : unsigned char { False, True, Unknown };

// Lies outside the -1, 0 and 1 that sameKindCompare otherwise reports, so testCompare can tell it
// apart.
constexpr int kUnknown = 2; // a comparison with a null

// Integers with integers and texts with texts, without the conversions of compareValues;
// false when the values are of other kinds.
bool sameKindCompare(const Value& a, const Value& b, int& c)
{
    // Reads the variant storage directly, so no Value is built or converted on this path.
    if (const auto* x = std::get_if<qint64>(&a.storage())) {
        const auto* y = std::get_if<qint64>(&b.storage());
        if (!y)
            return false;
        c = *x < *y ? -1 : (*x > *y ? 1 : 0);
        return true;
    }
    if (const auto* x = std::get_if<QString>(&a.storage())) {
        const auto* y = std::get_if<QString>(&b.storage());
        if (!y)
            return false;
        // Case-sensitive, unlike a filter written with upper(...) like.
        const int r = x->compare(*y, Qt::CaseSensitive);
        c = r < 0 ? -1 : (r > 0 ? 1 : 0);
        return true;
    }
    // A null field against a non-null literal gives Unknown here. Every other mix returns false
    // and goes down the general path, which also turns nulls into Unknown.
    if (a.isNull() && !b.isNull()) {
        c = kUnknown;
        return true;
    }
    return false;
}

Tri tri(bool b)
{
    return b ? Tri::True : Tri::False;
}

// Declared ahead because valueOf and test call each other.
Tri test(const Node& n, const std::vector<Value>& row);

// A value node: fields and literals by reference, anything computed into `scratch`, so a
// row is tested without copying its values.
const Value& valueOf(const Node& n, const std::vector<Value>& row, Value& scratch)
{
    switch (n.kind) {
    case Node::Kind::Literal:
        return n.literal;
    case Node::Kind::Field:
        // No bounds check: bind must have run, and the row must have an entry at every bound
        // index.
        return row[static_cast<size_t>(n.field)];
    case Node::Kind::Negate: {
        // Each level has its own scratch slot, since the child may write its result into the one
        // it is given.
        Value inner;
        const Value& v = valueOf(*n.kids[0], row, inner);
        // Null stays null, and integers and decimals keep their type; any other value is negated
        // as a float through asFloat.
        if (v.isNull())
            scratch = Value();
        else if (v.holds<qint64>())
            scratch = Value(-v.get<qint64>());
        else if (v.holds<Decimal>())
            scratch = Value(Decimal{-v.get<Decimal>().units, v.get<Decimal>().scale});
        else
            scratch = Value(-v.asFloat());
        return scratch;
    }
    case Node::Kind::Upper:
    case Node::Kind::Lower:
    case Node::Kind::Trim: {
        Value inner;
        const Value& v = valueOf(*n.kids[0], row, inner);
        if (v.isNull()) {
            scratch = Value();
            return scratch;
        }
        // Non-text values go through asString, so upper() also works on the text form of a number.
        const QString s = v.asString();
        scratch = Value(n.kind == Node::Kind::Upper   ? s.toUpper()
                        : n.kind == Node::Kind::Lower ? s.toLower()
                                                      : s.trimmed());
        return scratch;
    }
    // A condition used as a value, as in a = (b > 1): Unknown becomes a default (null) Value, and
    // True or False becomes a bool.
    default: {
        const Tri t = test(n, row);
        scratch = t == Tri::Unknown ? Value() : Value(t == Tri::True);
        return scratch;
    }
    }
}

Tri testCompare(const Node& n, const std::vector<Value>& row)
{
    const Node& left = *n.kids[0];
    const Node& right = *n.kids[1];
    int c = 0;
    // A field against a literal of its own kind, the usual filter: compared in place.
    if (left.kind == Node::Kind::Field && right.kind == Node::Kind::Literal &&
        sameKindCompare(row[static_cast<size_t>(left.field)], right.literal, c)) {
        // c is set
    } else {
        Value sa, sb;
        const Value& a = valueOf(left, row, sa);
        const Value& b = valueOf(right, row, sb);
        // A null on either side makes the comparison Unknown before any conversion is tried.
        if (a.isNull() || b.isNull())
            return Tri::Unknown;
        c = compareValues(a, b);
    }
    // Only sameKindCompare can set kUnknown.
    if (c == kUnknown)
        return Tri::Unknown;
    switch (n.op) {
    case Node::Op::Eq:
        return tri(c == 0);
    case Node::Op::Ne:
        return tri(c != 0);
    case Node::Op::Lt:
        return tri(c < 0);
    case Node::Op::Gt:
        return tri(c > 0);
    case Node::Op::Le:
        return tri(c <= 0);
    case Node::Op::Ge:
        return tri(c >= 0);
    }
    return Tri::Unknown;
}

// Three-valued, as in SQL: a comparison with a null is unknown.
Tri test(const Node& n, const std::vector<Value>& row)
{
    switch (n.kind) {
    case Node::Kind::Not: {
        const Tri t = test(*n.kids[0], row);
        // NOT Unknown stays Unknown, so neither "x = 1" nor "NOT x = 1" passes a row where x is
        // null.
        return t == Tri::Unknown ? t : tri(t == Tri::False);
    }
    // Stops at the first False. An Unknown makes the result Unknown unless a False follows: True
    // AND Unknown is Unknown, Unknown AND False is False. Compare children are tested directly,
    // without the extra dispatch through test.
    case Node::Kind::And: {
        Tri out = Tri::True;
        for (const auto& k : n.kids) {
            const Tri t = k->kind == Node::Kind::Compare ? testCompare(*k, row) : test(*k, row);
            if (t == Tri::False)
                return t;
            if (t == Tri::Unknown)
                out = t;
        }
        return out;
    }
    // The mirror of And: stops at the first True, and False OR Unknown is Unknown.
    case Node::Kind::Or: {
        Tri out = Tri::False;
        for (const auto& k : n.kids) {
            const Tri t = k->kind == Node::Kind::Compare ? testCompare(*k, row) : test(*k, row);
            if (t == Tri::True)
                return t;
            if (t == Tri::Unknown)
                out = t;
        }
        return out;
    }
    case Node::Kind::Compare:
        return testCompare(n, row);
    case Node::Kind::Like: {
        Value sa, sp;
        const Value& a = valueOf(*n.kids[0], row, sa);
        const Value& p = valueOf(*n.kids[1], row, sp);
        if (a.isNull() || p.isNull())
            return Tri::Unknown;
        // Comparing with negated flips the result for NOT LIKE; null operands give Unknown either
        // way.
        return tri(FilterExpression::like(a.asString(), p.asString()) != n.negated);
    }
    // A match returns at once. When nothing matches, a null item makes the result Unknown: 1 IN
    // (2, NULL) and 1 NOT IN (2, NULL) are both Unknown, so neither passes.
    case Node::Kind::In: {
        Value sa;
        const Value& a = valueOf(*n.kids[0], row, sa);
        if (a.isNull())
            return Tri::Unknown;
        bool unknown = false;
        for (size_t i = 1; i < n.kids.size(); ++i) {
            Value sb;
            const Value& b = valueOf(*n.kids[i], row, sb);
            if (b.isNull())
                unknown = true;
            else if (compareValues(a, b) == 0)
                return tri(!n.negated);
        }
        return unknown ? Tri::Unknown : tri(n.negated);
    }
    case Node::Kind::IsNull: {
        Value sa;
        // IS NULL is never Unknown; negated turns it into IS NOT NULL.
        return tri(valueOf(*n.kids[0], row, sa).isNull() != n.negated);
    }
    // A field, literal or computed value used as a whole condition: null is Unknown, otherwise its
    // asBoolean decides, so a filter that is just a field name tests that field's truth.
    default: {
        Value sv;
        const Value& v = valueOf(n, row, sv);
        return v.isNull() ? Tri::Unknown : tri(v.asBoolean());
    }
    }
}

// Names match ignoring case, and the first matching field wins. Each index is reset first, so
// binding again against other fields starts fresh.
void bindNode(Node& n, const QList<FieldDef>& fields, const QString& filter)
{
    if (n.kind == Node::Kind::Field) {
        n.field = -1;
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(n.name, Qt::CaseInsensitive) == 0) {
                n.field = i;
                break;
            }
        if (n.field < 0)
            fail(filter, QStringLiteral("campo '%1' não encontrado").arg(n.name));
    }
    for (auto& k : n.kids)
        bindNode(*k, fields, filter);
}

} // namespace

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

// Blank or whitespace-only text leaves no root, so the expression passes every row. The text is
// kept in every case for messages.
FilterExpression FilterExpression::parse(const QString& text)
{
    FilterExpression e;
    e.m_text = text;
    if (!text.trimmed().isEmpty())
        e.m_root = Parser(text).parse();
    return e;
}

// Does nothing on an empty expression.
void FilterExpression::bind(const QList<FieldDef>& fields)
{
    if (m_root)
        bindNode(*m_root, fields, m_text);
}

// Only True passes a row; False and Unknown both reject it.
bool FilterExpression::matches(const std::vector<Value>& row) const
{
    if (!m_root)
        return true;
    try {
        // A DatabaseError raised while comparing is thrown again by fail, with the filter text
        // added to its message.
        return test(*m_root, row) == Tri::True;
    } catch (const DatabaseError& e) {
        // A value the filter cannot compare (a date with a number...): the filter is wrong.
        fail(m_text, e.message());
    }
}

// Doubles every quote and wraps the result: O'Neil gives 'O''Neil'.
QString FilterExpression::quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The field name goes in as written; the text is uppercased, wrapped in % and quoted. For field
// NAME and text ab the result is upper(NAME) like '%AB%'.
QString FilterExpression::containsFilter(const QString& field, const QString& text)
{
    return QStringLiteral("upper(%1) like %2").arg(field, quoted(QLatin1Char('%') + text.toUpper() + QLatin1Char('%')));
}

bool FilterExpression::like(const QString& text, const QString& pattern)
{
    // Greedy match with one backtrack point for the last %: linear for the suite's patterns.
    qsizetype t = 0, p = 0, star = -1, mark = 0;
    // t and p walk the text and pattern; star is the pattern index of the last % seen (-1 for
    // none), and mark is the text index that % has absorbed up to.
    const qsizetype tn = text.size(), pn = pattern.size();
    while (t < tn) {
        // _ matches any one character; every other character must match exactly, with case kept.
        if (p < pn && (pattern[p] == QLatin1Char('_') || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pn && pattern[p] == QLatin1Char('%')) {
            star = p++;
            mark = t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++mark;
        } else {
            // A mismatch with no % before it ends the match.
            return false;
        }
    }
    // Trailing % signs can match nothing, so "ab" matches "ab%%".
    while (p < pn && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pn;
}

} // namespace db
