#pragma once

#include "db/Query.h"

#include <QDateTime>
#include <QString>

// Whether the period of a date was closed for a branch and sector. The most recently
// entered closing decides, whatever its date. An instance keeps its statement prepared,
// for callers that ask at every scan.
class FechamentoMovimento
{
public:
    explicit FechamentoMovimento(db::Connection* conexao);

    bool MovimentoFechado(int filial, const QString& setor, const QDateTime& data);

    // The services' statement, with its :FIL and :SETOR parameters.
    static QStringList Sql();
    // The same answer read from one row, for the scan's block, where the block's inputs carry
    // the same names: the newest entered closing of the branch and sector. The statement
    // above works that closing out again for each closing the branch and sector have, sorting
    // them each time: years of monthly closings made it cost the server milliseconds a scan.
    static QStringList SqlUltimo();
    // The closing read by the statement's third column closes a posting on this date.
    static bool Fechado(const QDateTime& fechamento, const QDateTime& data);

private:
    db::Query m_consulta;
};
