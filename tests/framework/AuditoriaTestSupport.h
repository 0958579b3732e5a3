#pragma once

#include "db/ClientDataSet.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace auditoria_teste {

inline db::FieldDef campo(const char* nome, db::FieldType tipo, int tamanho = 0)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(nome);
    f.type = tipo;
    f.size = tamanho;
    return f;
}

// A dataset holding these rows as read from a table, with no pending changes.
inline std::unique_ptr<db::ClientDataSet> dataSet(const QList<db::FieldDef>& campos,
                                                  std::vector<std::vector<db::Value>> linhas,
                                                  const QString& indice = {})
{
    auto cds = std::make_unique<db::ClientDataSet>();
    cds->setObjectName(QStringLiteral("cdsTeste"));
    cds->setData(campos, std::move(linhas));
    if (!indice.isEmpty()) cds->setIndexFieldNames(indice);
    return cds;
}

// The audit rows written so far, oldest first, as "CHAVE ; ARQ ; CAMPO ; USUARIO ; VRANT ; VRATU".
inline std::vector<std::string> linhasLog(db::Connection* conexao)
{
    db::Query q;
    q.setConnection(conexao);
    q.setSql(QStringLiteral("select CHAVE_LA, ARQ_LA, CAMPO_LA, USUARIO_LA, VRANT_LA, VRATU_LA from "
                            "LOG_ALTERACOES order by ID_LA"));
    q.open();
    std::vector<std::string> linhas;
    for (; !q.eof(); q.next()) {
        QStringList partes;
        for (int i = 0; i < q.fieldCount(); ++i)
            partes.append(q.field(i).asString());
        linhas.push_back(partes.join(QStringLiteral(" ; ")).toStdString());
    }
    return linhas;
}

} // namespace auditoria_teste
