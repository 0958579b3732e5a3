/*
 * Checks that a branch code exists by counting its FILIAL rows with a query prepared once,
 * choosing at each call the connection given or, when there was none or it is gone, the main one.
 */
#include "TRotProc.h"

#include "TSistema.h"

#include "db/Connection.h"

TRotProc::TRotProc(QObject* owner, db::Connection* conexao) : QObject(owner), m_conexao(conexao)
{
    m_consulta.setSql(Sql());
}

QString TRotProc::Sql()
{
    return QStringLiteral("SELECT COUNT(*) AS TOTAL FROM FILIAL F WHERE F.cod_fi = :FILIAL");
}

bool TRotProc::FilialValida(int filial)
{
    m_consulta.setConnection(m_conexao ? m_conexao.data() : Sistema()->connPrincipal());
    m_consulta.paramByName(QStringLiteral("FILIAL")).setAsInteger(filial);
    m_consulta.open();
    const bool valida = m_consulta.fieldByName(QStringLiteral("TOTAL")).asInteger() > 0;
    m_consulta.close();
    return valida;
}
