#include "FechamentoMovimento.h"

FechamentoMovimento::FechamentoMovimento(db::Connection* conexao)
{
    m_consulta.setObjectName(QStringLiteral("sqlFechamento"));
    m_consulta.setConnection(conexao);
    m_consulta.setSql(Sql());
}

QStringList FechamentoMovimento::Sql()
{
    return {
        QStringLiteral("select distinct F.FILIAL_FM, F.SETOR_FM, (select first 1 skip 0 FS.DT_FECHAMENTO_FM from FECHA_MOVIMENTO FS"),
        QStringLiteral("where FS.FILIAL_FM = F.FILIAL_FM and FS.SETOR_FM = F.SETOR_FM order by FS.DT_DIGITACAO_FM desc)"),
        QStringLiteral("from FECHA_MOVIMENTO F"),
        QStringLiteral("where F.FILIAL_FM = :FIL and F.SETOR_FM = :SETOR")};
}

QStringList FechamentoMovimento::SqlUltimo()
{
    return {QStringLiteral("select first 1 F.FILIAL_FM, F.SETOR_FM, F.DT_FECHAMENTO_FM from FECHA_MOVIMENTO F"),
            QStringLiteral("where F.FILIAL_FM = :FIL and F.SETOR_FM = :SETOR order by F.DT_DIGITACAO_FM desc")};
}

bool FechamentoMovimento::Fechado(const QDateTime& fechamento, const QDateTime& data)
{
    // Only the day counts: a closing on the posting's date closes it, whatever the hours.
    // Never closed reads as the zero date: open.
    return fechamento.isValid() && fechamento.date() >= data.date();
}

bool FechamentoMovimento::MovimentoFechado(int filial, const QString& setor, const QDateTime& data)
{
    m_consulta.paramByName(QStringLiteral("FIL")).setAsInteger(filial);
    m_consulta.paramByName(QStringLiteral("SETOR")).setAsString(setor);
    m_consulta.open();
    // No row: never closed, which reads as the zero date. The subquery column is the third.
    const QDateTime fechamento = m_consulta.eof() ? QDateTime() : m_consulta.field(2).asDateTime();
    m_consulta.close();
    return Fechado(fechamento, data);
}
