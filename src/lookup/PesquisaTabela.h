#pragma once

#include <QString>
#include <QStringList>

// The statement of the general-table search window: a code list of TABELA when a list
// code is set, otherwise the table and columns a caller chose.
class PesquisaTabela
{
public:
    QString TabelaPesquisa;
    QStringList CamposPesquisa;
    QString CampoBusca;
    QString CampoCodigo;
    QStringList CondicoesExtras;

    // codigoTabela: the NUM_TA code of the hidden edit; non-empty selects the code list
    // (and resets the columns to COD_TA, DESC_TA).
    QStringList MontarSQL(const QString& codigoTabela, const QString& texto);
};
