/*
 * Turns the search combo's typed text into SQL pieces: a splitter following delimited-text rules,
 * code lists as literals, a key filter, and the description and count statements built from a
 * Descricao. CodigosSQL and CodigoJaInformado hide blanks before splitting, so both see the same
 * items.
 */
#include "ComboPesquisaSql.h"

#include "TextoSql.h"

const QString ComboPesquisaSql::kMensagemCodigoInvalido =
    QStringLiteral("Código Inválido! Verifique se o código digitado está correto e tente novamente.");

QStringList ComboPesquisaSql::ItensDelimitados(const QString& texto)
{
    QStringList itens;
    const qsizetype n = texto.size();
    qsizetype i = 0;
    // Any character up to space, control characters included, counts as a blank.
    auto separador = [](QChar c) { return c == QLatin1Char(',') || c.unicode() <= ' '; };
    while (i < n && texto[i].unicode() <= ' ')
        ++i;
    while (i < n) {
        QString item;
        // A quoted item runs to its closing quote, commas and blanks included. A doubled quote
        // inside stands for one quote, and a missing close takes the rest of the text.
        if (texto[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (texto[i] == QLatin1Char('"')) {
                    if (i + 1 < n && texto[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
        } else {
            // Unquoted items stop at a comma or a blank, so "1 2" yields two items.
            while (i < n && !separador(texto[i]))
                item += texto[i++];
        }
        itens.append(item);
        while (i < n && texto[i].unicode() <= ' ')
            ++i;
        // Example: "a,,b" gives a, an empty item and b, while "1, 2," gives 1, 2 and a final empty
        // item.
        if (i < n && texto[i] == QLatin1Char(',')) {
            ++i;
            // A comma at the very end still closes an (empty) item.
            if (i == n) itens.append(QString());
            while (i < n && texto[i].unicode() <= ' ')
                ++i;
        }
    }
    return itens;
}

QString ComboPesquisaSql::CodigosSQL(const QString& texto)
{
    // Blanks inside a code belong to it: hidden from the splitter, then put back.
    const QChar marca(0xE000);
    QString t = texto;
    t.replace(QLatin1Char(' '), marca);
    QStringList itens;
    for (QString item : ItensDelimitados(t)) {
        item.replace(marca, QLatin1Char(' '));
        itens.append(TextoSql::Literal(item.trimmed()));
    }
    return itens.join(QStringLiteral(", "));
}

bool ComboPesquisaSql::CodigoJaInformado(const QString& texto, const QString& codigo)
{
    // Split as CodigosSQL splits, so a code with an inner blank is recognised whole.
    const QChar marca(0xE000);
    QString t = texto;
    t.replace(QLatin1Char(' '), marca);
    for (QString item : ItensDelimitados(t))
        if (item.replace(marca, QLatin1Char(' ')).trimmed() == codigo) return true;
    return false;
}

bool ComboPesquisaSql::TeclaAceita(QChar tecla, bool apenasNumeros, bool apenasUmCodigo)
{
    if (!apenasNumeros) return true;
    if (tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9')) return true;
    // Character 8 is backspace, kept so digits can be erased in numbers-only mode. The comma is
    // refused when only one code may be entered.
    if (tecla == QChar(8)) return true;
    return !apenasUmCodigo && tecla == QLatin1Char(',');
}

QString ComboPesquisaSql::Comparacao(const QString& texto)
{
    // A code is matched exactly: wildcards typed in it only match themselves.
    const TextoSql::Padrao p = TextoSql::PadraoLike(texto, QString(), QString());
    return QStringLiteral(" like ") + p.literal + TextoSql::Escape(p);
}

QStringList ComboPesquisaSql::SqlDescricao(const Descricao& d, const QString& texto)
{
    QStringList linhas{QStringLiteral("select ") + d.campoRetorno + QStringLiteral(", ") + d.campoPesquisa +
                       QStringLiteral(" from ") + d.tabela + QStringLiteral(" where ") + d.campoPesquisa +
                       Comparacao(texto)};
    // The product filter applies only to the two pattern tables, matched case-insensitively; any
    // other table ignores codigoProdutos.
    if (d.padronizacao && !d.codigoProdutos.isEmpty()) {
        if (d.tabela.compare(QLatin1String("PADRONIZ"), Qt::CaseInsensitive) == 0)
            linhas.append(QStringLiteral(" and PROD_PA like ") + TextoSql::Literal(d.codigoProdutos));
        else if (d.tabela.compare(QLatin1String("PADRONIZ_PRODUTO"), Qt::CaseInsensitive) == 0)
            linhas.append(QStringLiteral(" and PROD_PP like ") + TextoSql::Literal(d.codigoProdutos));
    }
    if (!d.codigoTabela.isEmpty())
        linhas.append(QStringLiteral(" and num_ta like ") + TextoSql::Literal(d.codigoTabela));
    return linhas;
}

QStringList ComboPesquisaSql::SqlValidacao(const Descricao& d, const QString& texto)
{
    // Counts matches as NumReg with the same comparison. It adds the table-code filter but never
    // the product filter.
    QStringList linhas{QStringLiteral("select count(*) as NumReg from ") + d.tabela + QStringLiteral(" where ") +
                       d.campoPesquisa + Comparacao(texto)};
    if (!d.codigoTabela.isEmpty())
        linhas.append(QStringLiteral(" and num_ta like ") + TextoSql::Literal(d.codigoTabela));
    return linhas;
}
