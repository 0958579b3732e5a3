/*
 * Builds the field-list search statement by joining its line lists in a fixed order, with one
 * filter after the WHERE lines for the column picked in the search-by list.
 */
#include "PesquisaPadrao.h"

#include "TextoSql.h"

QList<int> PesquisaPadrao::CamposOferecidos() const
{
    QList<int> oferecidos;
    for (int i = 0; i < Campos.size(); ++i)
        if (!Campos[i].ForaDaPesquisa) oferecidos.append(i);
    return oferecidos;
}

QString PesquisaPadrao::CampoRetorno() const
{
    QString campo;
    for (const TCampoPesquisa& c : Campos)
        if (c.Retorno) campo = c.Campo;
    return campo;
}

QStringList PesquisaPadrao::MontarSQL(int item, const QString& texto) const
{
    QStringList linhas;
    linhas << LinhasSelect << LinhasFrom << LinhasJuncao;
    QString conj = QStringLiteral("where ");
    if (!LinhasWhere.isEmpty()) {
        linhas << LinhasWhere;
        conj = QStringLiteral(" and ");
    }
    const QList<int> oferecidos = CamposOferecidos();
    // item counts offered columns only, so it is mapped through CamposOferecidos before Campos is
    // read.
    if (!texto.isEmpty() && item >= 0 && item < oferecidos.size()) {
        const TCampoPesquisa& c = Campos[oferecidos[item]];
        if (c.Igualdade) {
            // A number compares as typed. Any other text is a quoted literal compared with
            // the column as text, so a numeric column finds nothing instead of failing.
            if (TextoSql::Inteiro(texto))
                linhas << conj + c.Campo + QStringLiteral(" = ") + texto;
            else
                linhas << conj + QStringLiteral("CAST(") + c.Campo + QStringLiteral(" AS VARCHAR(8191)) = ") +
                              TextoSql::Literal(texto);
        } else {
            // The LIKE keeps the text's case and matches it anywhere in the column.
            const TextoSql::Padrao p = TextoSql::PadraoLike(texto, QStringLiteral("%"), QStringLiteral("%"));
            linhas << conj + c.Campo + QStringLiteral(" like ") + p.literal + TextoSql::Escape(p);
        }
    }
    linhas << LinhasOrdem << LinhasFinais;
    return linhas;
}
