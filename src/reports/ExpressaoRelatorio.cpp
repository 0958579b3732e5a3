/*
 * Parses the expression texts of reports into trees of NoExpressao, evaluates those trees, and
 * splits object texts into literal parts and [expression] parts. Analisador reads the text once
 * with a cursor. Each precedence level calls the next tighter one, and primario loops back to ou
 * for parentheses and arguments. avaliar recurses over the finished tree and hands fields,
 * variables, aggregates and functions it does not know to the ContextoExpressao.
 * TextoCompilado::compilar parses each bracketed part once, so each later avaliar only evaluates
 * and applies the mask.
 */
#include "ExpressaoRelatorio.h"

#include "ErroRelatorio.h"
#include "core/FormatoRelatorio.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace relatorio {

namespace {

bool ehNumero(const QVariant& v)
{
    return FormatoRelatorio::ehNumero(v);
}

// Anything that does not read as a number counts as 0 in arithmetic, null and plain text included,
// so 'abc' * 2 gives 0.0.
double comoNumero(const QVariant& v)
{
    return ExpressaoRelatorio::numero(v).value_or(0);
}

// Booleans keep their value and numbers are true when nonzero. Anything else is true when its text
// is non-empty, so a null is false.
bool comoLogico(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (ehNumero(v))
        return v.toDouble() != 0;
    return !v.toString().isEmpty();
}

// A date, or a text holding one in the suite's day-first format (or ISO).
std::optional<QDateTime> comoData(const QVariant& v)
{
    // A bare date becomes midnight of that day, so it can be ordered against date-times.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (FormatoRelatorio::ehData(v))
        return v.toDateTime();
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString s = v.toString().trimmed();
    // Formats are tried in this order and the first valid result wins. Day comes before month, so
    // 05/03 is the fifth day of the third month.
    for (const char* f : {"dd/MM/yyyy", "dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "d/M/yyyy", "yyyy-MM-dd", "yyyy-MM-ddThh:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return std::nullopt;
}

// Three-way order built from operator< alone, giving -1, 0 or 1 for any type that has it.
template <typename T>
int ordem(const T& x, const T& y)
{
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Recursive-descent parser. From lowest to highest precedence the levels are OR, AND, one
// comparison, + -, * /, prefix - NOT, and primary. The binary levels loop, so they associate to
// the left: 1-2-3 is (1-2)-3.
class Analisador
{
public:
    explicit Analisador(const QString& t) : m_t(t) {}

    // Only spaces may follow a complete expression. For "1 2", the 1 is parsed, the cursor stops
    // on the 2, and the error reports position 3.
    std::unique_ptr<NoExpressao> tudo()
    {
        auto no = ou();
        espacos();
        if (m_p < m_t.size())
            falhar(QStringLiteral("texto inesperado"));
        return no;
    }

private:
    // The position is reported 1-based, from the cursor at the moment of failure.
    [[noreturn]] void falhar(const QString& motivo) const
    {
        throw ErroRelatorio(QStringLiteral("Expressão \"%1\": %2 na posição %3").arg(m_t, motivo).arg(m_p + 1));
    }
    void espacos()
    {
        while (m_p < m_t.size() && m_t[m_p].isSpace())
            ++m_p;
    }
    // Skips spaces, then matches case-insensitively and consumes only on a match, so "and" and
    // "And" both work.
    bool aceitar(const QString& s)
    {
        espacos();
        if (m_t.mid(m_p, s.size()).compare(s, Qt::CaseInsensitive) != 0)
            return false;
        // Word operators must end at a word boundary.
        if (s[0].isLetter() && m_p + s.size() < m_t.size() && (m_t[m_p + s.size()].isLetterOrNumber() || m_t[m_p + s.size()] == QLatin1Char('_')))
            return false;
        m_p += s.size();
        return true;
    }
    // A long chain of operators builds a deep tree as surely as nested parentheses do;
    // evaluating or freeing a tree recurses once per level, so the height is limited.
    void medir(NoExpressao& n) const
    {
        // Height is one more than the tallest child. Nodes are built bottom-up, so the children's
        // heights are final: in 1+2+3 the inner + has height 2 and the outer has 3.
        for (const auto& f : n.filhos)
            n.altura = std::max(n.altura, f->altura + 1);
        if (n.altura > ExpressaoRelatorio::kAlturaMaxima)
            falhar(QStringLiteral("expressão com mais de %1 níveis de operadores").arg(ExpressaoRelatorio::kAlturaMaxima));
    }
    // Takes ownership of both operands. The height check may throw after the node is built.
    std::unique_ptr<NoExpressao> binario(const QString& op, std::unique_ptr<NoExpressao> a, std::unique_ptr<NoExpressao> b) const
    {
        auto n = std::make_unique<NoExpressao>();
        n->tipo = NoExpressao::Tipo::Binario;
        n->nome = op;
        n->filhos.push_back(std::move(a));
        n->filhos.push_back(std::move(b));
        medir(*n);
        return n;
    }
    std::unique_ptr<NoExpressao> ou()
    {
        auto a = e();
        while (aceitar(QStringLiteral("OR")))
            a = binario(QStringLiteral("OR"), std::move(a), e());
        return a;
    }
    std::unique_ptr<NoExpressao> e()
    {
        auto a = comparacao();
        while (aceitar(QStringLiteral("AND")))
            a = binario(QStringLiteral("AND"), std::move(a), comparacao());
        return a;
    }
    std::unique_ptr<NoExpressao> comparacao()
    {
        auto a = soma();
        // Two-character operators are tried first so "<=" is not read as "<" followed by "=". Only
        // one comparison is taken, so "a = b = c" leaves "= c" for tudo to refuse.
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"})
            if (aceitar(QLatin1String(op)))
                return binario(QLatin1String(op), std::move(a), soma());
        return a;
    }
    std::unique_ptr<NoExpressao> soma()
    {
        auto a = produto();
        for (;;) {
            // A minus here is subtraction. A leading minus is read by unario.
            if (aceitar(QStringLiteral("+")))
                a = binario(QStringLiteral("+"), std::move(a), produto());
            else if (aceitar(QStringLiteral("-")))
                a = binario(QStringLiteral("-"), std::move(a), produto());
            else
                return a;
        }
    }
    std::unique_ptr<NoExpressao> produto()
    {
        auto a = unario();
        for (;;) {
            if (aceitar(QStringLiteral("*")))
                a = binario(QStringLiteral("*"), std::move(a), unario());
            else if (aceitar(QStringLiteral("/")))
                a = binario(QStringLiteral("/"), std::move(a), unario());
            else
                return a;
        }
    }
    std::unique_ptr<NoExpressao> unario()
    {
        // Prefix operators nest through recursion. m_profundidade caps the parser's own recursion
        // at 200 nested prefixes, parentheses or calls, apart from the tree-height limit.
        for (const char* op : {"-", "NOT"})
            if (aceitar(QLatin1String(op))) {
                if (++m_profundidade > 200)
                    falhar(QStringLiteral("expressão profunda demais"));
                auto n = std::make_unique<NoExpressao>();
                n->tipo = NoExpressao::Tipo::Unario;
                n->nome = QLatin1String(op);
                n->filhos.push_back(unario());
                --m_profundidade;
                medir(*n);
                return n;
            }
        return primario();
    }
    // Used for both 'text' literals and "FIELD" names. For example 'it''s' yields it's, with the
    // cursor left just past the closing quote.
    QString citado(QChar aspas)
    {
        // m_p is on the opening quote; a doubled quote stands for one.
        QString r;
        ++m_p;
        for (;;) {
            if (m_p >= m_t.size())
                falhar(QStringLiteral("texto sem fim"));
            if (m_t[m_p] == aspas) {
                if (m_p + 1 < m_t.size() && m_t[m_p + 1] == aspas) {
                    r += aspas;
                    m_p += 2;
                    continue;
                }
                ++m_p;
                return r;
            }
            r += m_t[m_p++];
        }
    }
    // Cases are checked in order: parenthesis, single-quoted text, digit, then a name.
    std::unique_ptr<NoExpressao> primario()
    {
        espacos();
        if (m_p >= m_t.size())
            falhar(QStringLiteral("expressão incompleta"));
        auto n = std::make_unique<NoExpressao>();
        const QChar c = m_t[m_p];
        // Parentheses create no node: "(1)" returns the literal 1 itself.
        if (c == QLatin1Char('(')) {
            if (++m_profundidade > 200)
                falhar(QStringLiteral("expressão profunda demais"));
            ++m_p;
            auto dentro = ou();
            if (!aceitar(QStringLiteral(")")))
                falhar(QStringLiteral("falta \")\""));
            --m_profundidade;
            return dentro;
        }
        // Only a single quote starts a text literal. A double quote here reaches the name check
        // and fails with "esperado um valor".
        if (c == QLatin1Char('\'')) {
            n->valor = citado(c);
            return n;
        }
        // Digits and dots are taken greedily. A dot makes a double and none makes a qint64, so
        // "1.2.3", or an integer beyond qint64, fails with "número inválido". Negative numbers
        // come from the prefix minus.
        if (c.isDigit()) {
            const int ini = m_p;
            while (m_p < m_t.size() && (m_t[m_p].isDigit() || m_t[m_p] == QLatin1Char('.')))
                ++m_p;
            const QString s = m_t.mid(ini, m_p - ini);
            bool ok = false;
            if (s.contains(QLatin1Char('.')))
                n->valor = s.toDouble(&ok);
            else
                n->valor = s.toLongLong(&ok);
            if (!ok)
                falhar(QStringLiteral("número inválido"));
            return n;
        }
        // The angle-bracket form <DS."F"> must be a field reference and must close with ">".
        const bool angular = c == QLatin1Char('<');
        if (angular)
            ++m_p;
        if (m_p >= m_t.size() || !(m_t[m_p].isLetter() || m_t[m_p] == QLatin1Char('_')))
            falhar(QStringLiteral("esperado um valor"));
        const int ini = m_p;
        while (m_p < m_t.size() && (m_t[m_p].isLetterOrNumber() || m_t[m_p] == QLatin1Char('_') || m_t[m_p] == QLatin1Char('#')))
            ++m_p;
        const QString nome = m_t.mid(ini, m_p - ini);
        // A name followed directly by ." is a field: in DS."NOME" the node's nome is DS and campo
        // is NOME. No space is allowed before the dot.
        if (m_p + 1 < m_t.size() && m_t[m_p] == QLatin1Char('.') && m_t[m_p + 1] == QLatin1Char('"')) {
            ++m_p;
            n->tipo = NoExpressao::Tipo::Campo;
            n->nome = nome;
            n->campo = citado(QLatin1Char('"'));
            if (angular && !aceitar(QStringLiteral(">")))
                falhar(QStringLiteral("falta \">\""));
            return n;
        }
        if (angular)
            falhar(QStringLiteral("esperado um campo"));
        // A name followed by "(" is a call. The name is upper-cased, so sum(x) is the aggregate
        // SUM.
        if (aceitar(QStringLiteral("("))) {
            const QString maiusculo = nome.toUpper();
            const bool agregado = maiusculo == QLatin1String("SUM") || maiusculo == QLatin1String("COUNT") ||
                                  maiusculo == QLatin1String("AVG") || maiusculo == QLatin1String("MIN") ||
                                  maiusculo == QLatin1String("MAX");
            n->tipo = agregado ? NoExpressao::Tipo::Agregado : NoExpressao::Tipo::Funcao;
            n->nome = maiusculo;
            if (++m_profundidade > 200)
                falhar(QStringLiteral("expressão profunda demais"));
            // Empty parentheses give no arguments, as in COUNT(). Otherwise the arguments are full
            // expressions separated by commas.
            if (!aceitar(QStringLiteral(")"))) {
                do
                    n->filhos.push_back(ou());
                while (aceitar(QStringLiteral(",")));
                if (!aceitar(QStringLiteral(")")))
                    falhar(QStringLiteral("falta \")\""));
            }
            --m_profundidade;
            medir(*n);
            // SUM, AVG, MIN and MAX must have exactly one argument, while COUNT takes any number.
            // Other functions are checked only when evaluated.
            if (agregado && maiusculo != QLatin1String("COUNT") && n->filhos.size() != 1)
                falhar(QStringLiteral("%1 pede um argumento").arg(maiusculo));
            return n;
        }
        // A plain name is a variable, kept in its written case. usaVariavel compares it
        // upper-cased.
        n->tipo = NoExpressao::Tipo::Variavel;
        n->nome = nome;
        return n;
    }

    // A reference to the caller's text, which lives through the whole analisar call.
    const QString& m_t;
    int m_p = 0;
    int m_profundidade = 0;
};

// Built-in functions. conhecida is set false for any other name so that avaliar asks the context.
// A missing argument reads as a null QVariant.
QVariant funcaoPropria(const QString& nome, const QVariantList& a, bool& conhecida)
{
    conhecida = true;
    const auto arg = [&](int i) { return i < a.size() ? a[i] : QVariant(); };
    // FORMATFLOAT and FORMATDATETIME take the mask first and the value second.
    if (nome == QLatin1String("FORMATFLOAT"))
        return FormatoRelatorio::numero(comoNumero(arg(1)), arg(0).toString());
    if (nome == QLatin1String("FORMATDATETIME")) {
        const QVariant v = arg(1);
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        return FormatoRelatorio::dataHora(dt, arg(0).toString());
    }
    if (nome == QLatin1String("UPPERCASE"))
        return FormatoRelatorio::texto(arg(0)).toUpper();
    if (nome == QLatin1String("LOWERCASE"))
        return FormatoRelatorio::texto(arg(0)).toLower();
    if (nome == QLatin1String("TRIM"))
        return FormatoRelatorio::texto(arg(0)).trimmed();
    if (nome == QLatin1String("LENGTH"))
        return static_cast<qint64>(FormatoRelatorio::texto(arg(0)).size());
    if (nome == QLatin1String("COPY")) {
        // COPY(text, start, count) counts start from 1: COPY('abcdef', 2, 3) gives "bcd". A start
        // below 1 acts as 1 and a negative count as 0.
        const qint64 ini = arg(1).toLongLong(), qt = arg(2).toLongLong();
        return FormatoRelatorio::texto(arg(0)).mid(std::max<qint64>(ini - 1, 0), std::max<qint64>(qt, 0));
    }
    // These conversions all just render the first argument as text.
    if (nome == QLatin1String("INTTOSTR") || nome == QLatin1String("FLOATTOSTR") || nome == QLatin1String("DATETOSTR") ||
        nome == QLatin1String("VARTOSTR"))
        return FormatoRelatorio::texto(arg(0));
    // DATE and NOW read the clock on every evaluation, so repeated evaluations can differ.
    if (nome == QLatin1String("DATE"))
        return QDate::currentDate();
    if (nome == QLatin1String("NOW"))
        return QDateTime::currentDateTime();
    conhecida = false;
    return {};
}

} // namespace

std::unique_ptr<NoExpressao> ExpressaoRelatorio::analisar(const QString& texto)
{
    return Analisador(texto).tudo();
}

QVariant ExpressaoRelatorio::avaliar(const NoExpressao& no, ContextoExpressao& ctx)
{
    switch (no.tipo) {
    case NoExpressao::Tipo::Literal:
        return no.valor;
    case NoExpressao::Tipo::Campo:
        return ctx.campo(no);
    case NoExpressao::Tipo::Variavel:
        return ctx.variavel(no.nome);
    case NoExpressao::Tipo::Agregado:
        return ctx.agregado(no);
    // NOT follows comoLogico's rules. Minus keeps a qint64 as an integer and turns anything else
    // into a double, so -'5' gives -5.0.
    case NoExpressao::Tipo::Unario: {
        const QVariant v = avaliar(*no.filhos[0], ctx);
        if (no.nome == QLatin1String("NOT"))
            return !comoLogico(v);
        if (v.typeId() == QMetaType::LongLong)
            return -v.toLongLong();
        return -comoNumero(v);
    }
    case NoExpressao::Tipo::Binario: {
        const QString& op = no.nome;
        // AND and OR stop early: the right side is not evaluated when the left one decides the
        // result.
        if (op == QLatin1String("AND"))
            return comoLogico(avaliar(*no.filhos[0], ctx)) && comoLogico(avaliar(*no.filhos[1], ctx));
        if (op == QLatin1String("OR"))
            return comoLogico(avaliar(*no.filhos[0], ctx)) || comoLogico(avaliar(*no.filhos[1], ctx));
        const QVariant a = avaliar(*no.filhos[0], ctx), b = avaliar(*no.filhos[1], ctx);
        if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") || op == QLatin1String(">") ||
            op == QLatin1String("<=") || op == QLatin1String(">=")) {
            // A null is neither equal, nor different, nor on either side of anything.
            const std::optional<int> c = comparar(a, b);
            if (!c)
                return false;
            if (op == QLatin1String("="))
                return *c == 0;
            if (op == QLatin1String("<>"))
                return *c != 0;
            if (op == QLatin1String("<"))
                return *c < 0;
            if (op == QLatin1String(">"))
                return *c > 0;
            if (op == QLatin1String("<="))
                return *c <= 0;
            return *c >= 0;
        }
        if (op == QLatin1String("+")) {
            // Text joins text; a number added to a text that reads as a number is a sum ('5' + 1 is 6).
            const bool textoA = a.typeId() == QMetaType::QString, textoB = b.typeId() == QMetaType::QString;
            // Two texts join, so '5' + '1' is "51". A text that is not a number also joins, so 'a'
            // + 1 is "a1". '5' + 1 goes on to the sum and gives 6.0.
            if ((textoA && textoB) || (textoA && !numero(a)) || (textoB && !numero(b)))
                return FormatoRelatorio::texto(a) + FormatoRelatorio::texto(b);
        }
        // Integer arithmetic is kept only when both sides are int or qint64: 7 - 2 gives 5, while
        // 7 - 2.0 gives 5.0.
        const bool inteiros = (a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int) &&
                              (b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Int);
        if (op == QLatin1String("+"))
            return inteiros ? QVariant(a.toLongLong() + b.toLongLong()) : QVariant(comoNumero(a) + comoNumero(b));
        if (op == QLatin1String("-"))
            return inteiros ? QVariant(a.toLongLong() - b.toLongLong()) : QVariant(comoNumero(a) - comoNumero(b));
        if (op == QLatin1String("*"))
            return inteiros ? QVariant(a.toLongLong() * b.toLongLong()) : QVariant(comoNumero(a) * comoNumero(b));
        // Division by zero shows as empty rather than stopping the report.
        const double d = comoNumero(b);
        return d == 0 ? QVariant() : QVariant(comoNumero(a) / d);
    }
    case NoExpressao::Tipo::Funcao: {
        // IIF evaluates only the chosen branch, while every other function has all its arguments
        // evaluated first. Its argument count is checked here, not when parsed.
        if (no.nome == QLatin1String("IIF")) {
            if (no.filhos.size() != 3)
                throw ErroRelatorio(QStringLiteral("IIF pede três argumentos"));
            return avaliar(*no.filhos[comoLogico(avaliar(*no.filhos[0], ctx)) ? 1 : 2], ctx);
        }
        QVariantList args;
        args.reserve(static_cast<int>(no.filhos.size()));
        for (const auto& f : no.filhos)
            args.append(avaliar(*f, ctx));
        bool conhecida = false;
        // A built-in takes precedence over a context function of the same name.
        QVariant r = funcaoPropria(no.nome, args, conhecida);
        return conhecida ? r : ctx.funcao(no.nome, args);
    }
    }
    // Reached only for a tipo outside the listed values, and yields null.
    return {};
}

// Searches depth-first, left to right: A."X" + B."Y" gives A.
QString ExpressaoRelatorio::dataset(const NoExpressao& no)
{
    if (no.tipo == NoExpressao::Tipo::Campo)
        return no.nome;
    for (const auto& f : no.filhos) {
        const QString d = dataset(*f);
        if (!d.isEmpty())
            return d;
    }
    return {};
}

// Pre-order, so an aggregate nested in another's argument is listed after the outer one.
void ExpressaoRelatorio::agregados(const NoExpressao& no, std::vector<const NoExpressao*>& saida)
{
    if (no.tipo == NoExpressao::Tipo::Agregado)
        saida.push_back(&no);
    for (const auto& f : no.filhos)
        agregados(*f, saida);
}

// Only the node's name is upper-cased, so the caller must pass the name already in upper case.
bool ExpressaoRelatorio::usaVariavel(const NoExpressao& no, const QString& nomeMaiusculo)
{
    if (no.tipo == NoExpressao::Tipo::Variavel && no.nome.toUpper() == nomeMaiusculo)
        return true;
    for (const auto& f : no.filhos)
        if (usaVariavel(*f, nomeMaiusculo))
            return true;
    return false;
}

// Numeric types come first, then booleans, then text. Text is first read in the plain form
// ("1234.5"). If that fails, dots are dropped and the comma becomes the decimal point: "1.234,56"
// gives 1234.56. Empty text and non-finite results give no number.
std::optional<double> ExpressaoRelatorio::numero(const QVariant& v)
{
    if (ehNumero(v))
        return v.toDouble();
    // A boolean field adds and sums as 1 and 0, as it always did.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    QString s = v.toString().trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    double d = s.toDouble(&ok);
    if (!ok)
        d = s.replace(QLatin1Char('.'), QString()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Numbers are compared when either side is numeric and both read as numbers, so 10 against '9'
// gives 1, not the text order. Dates work the same way. Everything else compares as rendered text,
// case-sensitively.
std::optional<int> ExpressaoRelatorio::comparar(const QVariant& a, const QVariant& b)
{
    if (nulo(a) || nulo(b))
        return std::nullopt;
    if (ehNumero(a) || ehNumero(b)) {
        const auto x = numero(a), y = numero(b);
        if (x && y)
            return ordem(*x, *y);
    }
    if (FormatoRelatorio::ehData(a) || FormatoRelatorio::ehData(b)) {
        const auto x = comoData(a), y = comoData(b);
        if (x && y)
            return ordem(*x, *y);
    }
    // ordem against 0 turns QString::compare's result into -1, 0 or 1.
    return ordem(QString::compare(FormatoRelatorio::texto(a), FormatoRelatorio::texto(b)), 0);
}

// The inverse of citado: it's becomes 'it''s'.
QString ExpressaoRelatorio::constanteTexto(const QString& texto)
{
    QString r = texto;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// "Total: [SUM(x)] un" gives the literal "Total: ", the parsed SUM(x) and the literal " un". Text
// outside brackets collects into a single literal, and empty literals are never stored.
TextoCompilado TextoCompilado::compilar(const QString& texto)
{
    TextoCompilado r;
    QString literal;
    int i = 0;
    while (i < texto.size()) {
        if (texto[i] != QLatin1Char('[')) {
            literal += texto[i++];
            continue;
        }
        // The expression ends at the matching "]", skipping brackets inside quotes.
        int j = i + 1, nivel = 1;
        QChar aspas;
        // Brackets nest, and any bracket inside single or double quotes is skipped, so in [IIF(a,
        // ']', b)] the quoted ] does not end the expression.
        for (; j < texto.size(); ++j) {
            const QChar c = texto[j];
            if (!aspas.isNull()) {
                if (c == aspas)
                    aspas = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                aspas = c;
            } else if (c == QLatin1Char('[')) {
                ++nivel;
            } else if (c == QLatin1Char(']') && --nivel == 0) {
                break;
            }
        }
        // An unclosed "[" throws with the whole text.
        if (j >= texto.size())
            throw ErroRelatorio(QStringLiteral("Texto \"%1\": falta \"]\"").arg(texto));
        if (!literal.isEmpty())
            r.m_partes.push_back({literal, nullptr});
        literal.clear();
        // The inner text goes to analisar, so "[]" fails there with "expressão incompleta".
        r.m_partes.push_back({QString(), ExpressaoRelatorio::analisar(texto.mid(i + 1, j - i - 1))});
        i = j + 1;
    }
    if (!literal.isEmpty())
        r.m_partes.push_back({literal, nullptr});
    return r;
}

QString TextoCompilado::avaliar(ContextoExpressao& ctx, const QString& mascara) const
{
    // A text made of one literal is returned as is. With no parts at all the loop below gives an
    // empty text.
    if (m_partes.size() == 1 && !m_partes[0].expressao)
        return m_partes[0].literal;
    QString r;
    for (const auto& p : m_partes)
        r += p.expressao ? FormatoRelatorio::comMascara(ExpressaoRelatorio::avaliar(*p.expressao, ctx), mascara) : p.literal;
    return r;
}

// Also true for an empty text, which has no parts.
bool TextoCompilado::constante() const
{
    for (const auto& p : m_partes)
        if (p.expressao)
            return false;
    return true;
}

} // namespace relatorio
