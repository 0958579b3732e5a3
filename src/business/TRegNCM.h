#pragma once

#include <QString>

// One line of the NCM list as it is stored.
struct TRegNCM
{
    QString Codigo;
    QString DescricaoCompleta;
    QString Descricao;
    QString Tipo; // "S" section, "I" item
};
