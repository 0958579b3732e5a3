#pragma once

#include <QString>

namespace db {
class Query;
}

// Keeps a copy of the SQL that a window built at run time in the SQL folder beside the
// executable, so support can read what ran, and drops left joins that nothing uses.
class SqlSaver
{
public:
    // Writes <nome>.sql with the query's text, prunes the query (OtimizarConsulta) and
    // writes <nome>_Otimizado.sql with the pruned text and the parameter values.
    // An empty nome uses the query's objectName(). File-system failures are silent:
    // when the folder cannot be created nothing is written and the query is left as it is.
    static void GravarSQL(db::Query& query, const QString& nome = {});

    // Puts OtimizarSQL of the query's text back into it; parameters that remain keep their values.
    static void OtimizarConsulta(db::Query& query);

    // Breaks the text before each join and "where", then removes, pass after pass, every
    // left join whose alias is referenced only inside its own clause. Lines are CRLF-separated.
    static QString OtimizarSQL(const QString& texto);

    // Removes the parenthesised group that opens at index posicao (0-based), inner groups first.
    static QString RemoverParenteses(const QString& texto, qsizetype posicao);

    // The folder the files go to: the executable's folder followed by "/SQL".
    static QString pastaSql();
};
