#pragma once

#include <QString>

// One column of a field-list search, in the order of the select list.
struct TCampoPesquisa
{
    QString Campo;
    QString Titulo;
    bool Igualdade = false;
    bool Retorno = false;
    int Largura = 0;
    bool SemFormato = false;
    bool ForaDaPesquisa = false;
};
