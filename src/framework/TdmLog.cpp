/*
 * Writes audit entries through the GRAVALOG stored procedure on a connection supplied by the
 * owner. Each GravarLog call first asks the server for its current time with a one-row query, then
 * cuts every text argument to a fixed width and runs the procedure. The user name is fixed when
 * the module is built.
 */
#include "TdmLog.h"

#include "db/Connection.h"
#include "db/Query.h"
#include "db/StoredProc.h"

// Both statements use the given connection, which this module does not open.
TdmLog::TdmLog(QObject* owner, const QString& usuario, db::Connection* conexao)
    : QObject(owner), m_usuario(usuario), m_sqlDataServidor(new db::Query(this)),
      m_stpGravarLog(new db::StoredProc(this))
{
    setObjectName(QStringLiteral("dmLog"));
    m_sqlDataServidor->setObjectName(QStringLiteral("sqlDataServidor"));
    m_sqlDataServidor->setSql(QStringList{QStringLiteral("select CURRENT_TIMESTAMP from RDB$DATABASE")});
    m_stpGravarLog->setObjectName(QStringLiteral("stpGravarLog"));
    m_stpGravarLog->setProcedureName(QStringLiteral("GRAVALOG"));
    m_sqlDataServidor->setConnection(conexao);
    m_stpGravarLog->setConnection(conexao);
}

TdmLog::~TdmLog() = default;

QString TdmLog::Truncar(const QString& texto, int tamanho)
{
    // left() returns the whole text when tamanho is at least its length; Truncar("ABCDEF", 4)
    // gives "ABCD".
    return texto.left(tamanho);
}

// Reopens on every call so the time is fresh; RDB$DATABASE holds one row, so field 0 is the
// server's timestamp.
QDateTime TdmLog::DataHoraServidor()
{
    db::Query& q = *m_sqlDataServidor;
    q.close();
    q.open();
    const QDateTime agora = q.field(0).asDateTime();
    q.close();
    return agora;
}

void TdmLog::GravarLog(const QString& chave, const QString& tabela, const QString& campo,
                       const QString& valorAnterior, const QString& valorAtual)
{
    db::StoredProc& sp = *m_stpGravarLog;
    sp.paramByName(QStringLiteral("CHAVE")).setAsString(Truncar(chave, 30));
    // The table and field names are cut as well: the procedure rejects longer texts, and a
    // parameter name over 30 characters must not make its value impossible to save.
    sp.paramByName(QStringLiteral("ARQ")).setAsString(Truncar(tabela, 25));
    sp.paramByName(QStringLiteral("CAMPO")).setAsString(Truncar(campo, 30));
    sp.paramByName(QStringLiteral("USUARIO")).setAsString(Truncar(m_usuario, 20));
    // The time is fetched from the server for each entry, one extra query per GravarLog call.
    sp.paramByName(QStringLiteral("DATA")).setAsDateTime(DataHoraServidor());
    sp.paramByName(QStringLiteral("VRANT")).setAsString(Truncar(valorAnterior, 100));
    sp.paramByName(QStringLiteral("VRATU")).setAsString(Truncar(valorAtual, 100));
    sp.execProc();
}
