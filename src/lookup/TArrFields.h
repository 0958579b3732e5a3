#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One column of the generic search window, parsed from its entry of the column
// layout ("Título[CAMPO:TIP|LARGURA/ORDEM]=").
struct TArrFields
{
    QString Titulo;
    QString Campo;
    QString Tipo;
    QString Largura;
    QString Ordem;
};

// The generic search window's configuration: element 0 the column layout, the
// others the lines of the base statement.
using TArrStr = QStringList;
