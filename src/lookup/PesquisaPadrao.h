#pragma once

#include "TCampoPesquisa.h"

#include <QList>
#include <QString>
#include <QStringList>

// The statement of the field-list search window, from its six lists of lines and its
// column descriptors.
class PesquisaPadrao
{
public:
    QList<TCampoPesquisa> Campos;
    QStringList LinhasSelect, LinhasFrom, LinhasJuncao, LinhasWhere, LinhasOrdem, LinhasFinais;

    // The columns offered in the search-by list, as positions in Campos.
    QList<int> CamposOferecidos() const;
    // Campo of the last column marked Retorno.
    QString CampoRetorno() const;
    // item: position in the search-by list; -1 or an empty text adds no filter.
    QStringList MontarSQL(int item, const QString& texto) const;
};
