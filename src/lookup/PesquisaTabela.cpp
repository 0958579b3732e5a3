/*
 * Builds the general-table search select: a LIKE on CampoBusca that matches the text anywhere,
 * then the extra conditions, then ordering by CampoBusca.
 */
#include "PesquisaTabela.h"

#include "TextoSql.h"

QStringList PesquisaTabela::MontarSQL(const QString& codigoTabela, const QString& texto)
{
    QString tabela = TabelaPesquisa;
    if (!codigoTabela.isEmpty()) {
        tabela = QStringLiteral("TABELA");
        // These assignments stay on the object, so later calls without a code keep COD_TA and
        // DESC_TA while reading TabelaPesquisa.
        CamposPesquisa = QStringList{QStringLiteral("COD_TA"), QStringLiteral("DESC_TA")};
        CampoBusca = QStringLiteral("DESC_TA");
        CampoCodigo = QStringLiteral("COD_TA");
    }
    const TextoSql::Padrao q = TextoSql::PadraoLike(texto, QStringLiteral("%"), QStringLiteral("%"));
    QStringList linhas{QStringLiteral("select ") + CamposPesquisa.join(QStringLiteral(", ")),
                       QStringLiteral("from ") + tabela};
    if (!codigoTabela.isEmpty())
        linhas.append(QStringLiteral("where NUM_TA = %1 and %2 like %3%4")
                          .arg(TextoSql::Literal(codigoTabela), CampoBusca, q.literal, TextoSql::Escape(q)));
    else
        linhas.append(QStringLiteral("where %1 like %2%3").arg(CampoBusca, q.literal, TextoSql::Escape(q)));
    // The extra lines follow the where line exactly as given.
    if (!CondicoesExtras.isEmpty()) linhas.append(CondicoesExtras);
    linhas.append(QStringLiteral("order by ") + CampoBusca);
    return linhas;
}
