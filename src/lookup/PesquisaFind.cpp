/*
 * Parses the generic search window's column layout into TArrFields entries and builds each search
 * statement from the configuration's base lines. ConfigurarPesquisa must run first, because it
 * stores the configuration and the parsed columns that Conjuncao and MontarSQL read. MontarSQL
 * picks a condition by the chosen column's Tipo and places it before any GROUP BY line. It then
 * appends an ORDER BY for the column whose title the list shows.
 */
#include "PesquisaFind.h"

#include "TextoSql.h"

#include <QDate>
#include <QRegularExpression>

const QString PesquisaFind::kMensagemNumerica = QStringLiteral("Você deve fornecer valores numéricos.");
const QString PesquisaFind::kMensagemData = QStringLiteral("A data fornecida não é válida.");

namespace {

// Delphi's Copy: out-of-range starts and negative counts give what is there, or nothing.
QString copia(const QString& s, qsizetype inicio, qsizetype quantidade)
{
    if (inicio < 0) inicio = 0;
    if (quantidade <= 0 || inicio >= s.size()) return QString();
    return s.mid(inicio, quantidade);
}

bool temWhere(const QString& linha)
{
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return where.match(linha).hasMatch();
}

bool ehGroupBy(const QString& linha)
{
    static const QRegularExpression group(QStringLiteral("^\\s*GROUP\\s+BY\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return group.match(linha).hasMatch();
}

} // namespace

// The delimiter positions drive every piece. For "Nome[NOME:STR|200/1]=", "[" is at 4, ":" at 9,
// "|" at 13, "/" at 17 and "]" at 19, giving Titulo "Nome", Campo "NOME", Tipo "STR", Largura
// "200" and Ordem "1". Without a "|" the width is "0", and without a "/" the order is "0".
TArrFields PesquisaFind::InterpretarEntrada(const QString& entrada)
{
    TArrFields f;
    const qsizetype colchete = entrada.indexOf(QLatin1Char('['));
    const qsizetype doisPontos = entrada.indexOf(QLatin1Char(':'));
    const qsizetype barra = entrada.indexOf(QLatin1Char('|'));
    const qsizetype traco = entrada.indexOf(QLatin1Char('/'));
    const qsizetype fecha = entrada.indexOf(QLatin1Char(']'));
    f.Titulo = colchete < 0 ? QString() : entrada.left(colchete);
    if (barra >= 0)
        f.Campo = copia(entrada, colchete + 1, doisPontos - colchete - 1);
    else
        f.Campo = copia(entrada, colchete + 1, entrada.size() - colchete - 1 - 6);
    f.Tipo = doisPontos < 0 ? QString() : copia(entrada, doisPontos + 1, 3);
    if (barra >= 0)
        f.Largura = copia(entrada, barra + 1, (traco >= 0 ? traco : fecha) - barra - 1);
    else
        f.Largura = QStringLiteral("0");
    f.Ordem = traco < 0 ? QStringLiteral("0") : copia(entrada, traco + 1, fecha - traco - 1);
    return f;
}

QList<TArrFields> PesquisaFind::InterpretarEspecificacao(const QString& especificacao)
{
    QList<TArrFields> campos;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < especificacao.size(); ++i) {
        if (especificacao[i] != QLatin1Char('=')) continue;
        // Each piece runs up to and includes its "=", and the next starts just after it. Text
        // after the last "=" makes no entry, and an empty specification gives no columns.
        campos.append(InterpretarEntrada(especificacao.mid(inicio, i - inicio + 1)));
        inicio = i + 1;
    }
    return campos;
}

bool PesquisaFind::ConfigurarPesquisa(const TArrStr& configuracao)
{
    // Because the whole list is compared, an identical configuration keeps the parsed columns
    // without parsing them again.
    if (m_configurada && configuracao == m_configuracao) return false;
    m_configuracao = configuracao;
    m_configurada = true;
    m_campos = InterpretarEspecificacao(configuracao.value(0));
    return true;
}

QString PesquisaFind::Conjuncao() const
{
    const qsizetype n = m_configuracao.size();
    // The starting point is WHERE only for a configuration of exactly three elements, and a WHERE
    // in element 2 turns it to AND.
    QString conj = n == 3 && !ForcarAnd ? QStringLiteral("WHERE") : QStringLiteral("AND");
    if (n > 2 && m_configuracao[2].toUpper().contains(QLatin1String("WHERE"))) conj = QStringLiteral("AND");
    // A base statement with no WHERE at all (a grouped one, or a branch line left empty)
    // needs the filter to open its own, or the statement would not run.
    if (conj == QLatin1String("AND") && !ForcarAnd) {
        bool algum = false;
        for (qsizetype i = 1; i < n; ++i)
            if (temWhere(m_configuracao[i]) && !ehGroupBy(m_configuracao[i])) algum = true;
        if (!algum) conj = QStringLiteral("WHERE");
    }
    return conj;
}

std::optional<QString> PesquisaFind::DataMesPrimeiro(const QString& texto, const QLocale& local)
{
    QDate data = local.toDate(texto.trimmed(), QLocale::ShortFormat);
    if (!data.isValid()) {
        // Short formats with two-digit years also take the year in full.
        QString formato = local.dateFormat(QLocale::ShortFormat);
        if (!formato.contains(QLatin1String("yyyy"))) formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        data = QDate::fromString(texto.trimmed(), formato);
    }
    if (!data.isValid()) return std::nullopt;
    // Example: in a dd/MM/yy locale, "05/03/2024" fails the short format, reads as dd/MM/yyyy on
    // the second try and comes out as "03/05/2024".
    return data.toString(QStringLiteral("MM/dd/yyyy"));
}

PesquisaFind::Montagem PesquisaFind::MontarSQL(int indice, const QString& tituloMostrado, const QString& texto,
                                               bool subProcura, const QLocale& local) const
{
    Montagem m;
    m.linhas = m_configuracao.mid(1);
    // With no column selected, the statement is the base lines alone, with neither filter nor
    // ordering.
    if (indice < 0 || indice >= m_campos.size()) return m;

    const QString conj = Conjuncao();
    const TArrFields& col = m_campos[indice];
    QString condicao;
    auto like = [&](const QString& coluna) {
        const TextoSql::Padrao p =
            TextoSql::PadraoLike(texto, subProcura ? QStringLiteral("%") : QString(), QStringLiteral("%"));
        return QStringLiteral("%1 UPPER(%2) LIKE UPPER(%3)%4").arg(conj, coluna, p.literal, TextoSql::Escape(p));
    };
    if (col.Tipo == QLatin1String("INT")) {
        int valor = 0;
        if (!texto.isEmpty() && !TextoSql::Inteiro(texto, &valor)) {
            m.aviso = Montagem::Aviso::ValorNumerico;
            // A text that is not an integer stops here: the lines come back without filter or
            // ordering, with the warning set.
            return m;
        }
        if (!texto.isEmpty()) condicao = QStringLiteral("%1 %2 = %3").arg(conj, col.Campo).arg(valor);
    } else if (col.Tipo == QLatin1String("STR")) {
        if (!texto.isEmpty())
            condicao = like(col.Campo == QLatin1String("DESCLINHATP") ? QStringLiteral("T.DESC_TA") : col.Campo);
    } else if (col.Tipo == QLatin1String("COT")) {
        if (!texto.isEmpty())
            condicao = like(col.Campo == QLatin1String("nome_re") ? QStringLiteral("b.nome_re") : QStringLiteral("d.nome_re"));
    } else if (col.Tipo == QLatin1String("TIM")) {
        if (!texto.isEmpty()) {
            const std::optional<QString> data = DataMesPrimeiro(texto, local);
            if (data)
                condicao = QStringLiteral("%1 %2 = '%3'").arg(conj, col.Campo, *data);
            else
                m.aviso = Montagem::Aviso::DataInvalida;
        }
    }
    if (!condicao.isEmpty()) {
        // A grouped base statement takes the filter before its GROUP BY.
        qsizetype em = m.linhas.size();
        for (qsizetype i = 0; i < m.linhas.size(); ++i)
            if (ehGroupBy(m.linhas[i])) {
                em = i;
                break;
            }
        // Without a GROUP BY line the condition goes at the end; only the first GROUP BY line
        // counts.
        m.linhas.insert(em, condicao);
    }
    for (const TArrFields& f : m_campos) {
        // The first column whose title equals the shown caption decides the ordering; no match
        // leaves the statement unordered.
        if (f.Titulo != tituloMostrado) continue;
        if (f.Campo == QLatin1String("DESCLINHATP") && f.Ordem == QLatin1String("0"))
            m.linhas.append(QStringLiteral("ORDER BY T.DESC_TA"));
        else
            m.linhas.append(QStringLiteral("ORDER BY %1").arg(f.Campo));
        break;
    }
    return m;
}
