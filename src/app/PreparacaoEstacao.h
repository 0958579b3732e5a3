#pragma once

#include <QString>
#include <QStringList>

// The first start of an installed program on a station: its settings folder is created from
// the demo settings the package carries, and, when those point at "MONO:" databases, the demo
// databases are created in the station's data folder from the package's SQL scripts. Nothing
// happens in the build tree, in a folder chosen by the command line or the environment (the
// administrator's), or once the station has its Parametros.ini.
class PreparacaoEstacao
{
public:
    struct Resultado
    {
        QStringList copiados; // settings files written
        QStringList bancos;   // demo databases created
        QString erro;         // what failed, told as it happened; empty when nothing did
    };

    static Resultado Preparar();
};
