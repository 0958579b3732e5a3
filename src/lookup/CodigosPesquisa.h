#pragma once

#include "TArrFields.h"

#include <QString>
#include <QStringList>

// The configurations the generic search window sets up itself from a search code.
class CodigosPesquisa
{
public:
    struct Definicao
    {
        bool valida = false;
        QString caption;
        TArrStr configuracao;
        // Name of the registration data set that lends its field presentation; may be empty.
        QString referencia;
        // The statement runs on the access database.
        bool bancoAcesso = false;
    };

    // filiais: the user's branch codes, for the codes that restrict to them (15 and 20).
    static Definicao Obter(int codigo, const QStringList& filiais);
    // Every code with a configuration, ascending.
    static QList<int> Codigos();
};
