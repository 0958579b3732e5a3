#pragma once

#include "ClientDataSet.h"
#include "TWQSQLQuery.h"

#include <functional>

namespace db {

// A client dataset that owns its templated query and an internal provider over it, so a
// window needs one component for an editable, cached result of a templated query.
class TWQClientDataSet : public ClientDataSet
{
    Q_OBJECT
    // Lets the system services bind it to the main connection like the suite's controls.
    Q_PROPERTY(db::Connection* conexao READ SQLConnection WRITE setSQLConnection)
public:
    explicit TWQClientDataSet(QObject* parent = nullptr);
    ~TWQClientDataSet() override;

    // After every cancel, edit, insert and post.
    std::function<void(TWQClientDataSet&)> OnStateChanged;

    QStringList SQL() const { return m_query->SQL(); }
    void setSQL(const QStringList& lines);
    void setSQL(const QString& text) { setSQL(text.split(QLatin1Char('\n'))); }
    Connection* SQLConnection() const { return m_query->connection(); }
    void setSQLConnection(Connection* connection) { m_query->setConnection(connection); }
    TCriteria& Criteria() { return m_query->Criteria(); }
    void setCriteria(const TCriteria& criteria);
    TStringParams& StringParams() { return m_query->StringParams(); }
    // Fields that identify a row when changes are written back: the provider finds rows by
    // them alone. Applied to the fields at once and at every open.
    QStringList KeyFields() const { return m_keyFields; }
    void setKeyFields(const QStringList& fields);
    DataSetProvider* InternalProvider() const { return m_provider; }
    TWQSQLQuery* InternalQuery() const { return m_query; }
    // "internal" (any case) uses the internal provider; any other name, the provider set.
    QString ProviderName() const { return m_providerName; }
    void setProviderName(const QString& name) { m_providerName = name; }

    TCriterionItem* Criterio(const QString& nome) { return m_query->CriterioPorNome(nome); }
    void MontarSQL() { m_query->MontarSQL(); }

protected:
    void beforeOpen() override;
    void fieldsFetched(QList<FieldDef>& fields) override;

private:
    void aplicarKeyFields(QList<FieldDef>& fields) const;
    void buscarParametros();

    TWQSQLQuery* m_query;
    DataSetProvider* m_provider;
    QString m_providerName = QStringLiteral("internal");
    QStringList m_keyFields;
    State m_lastState = State::Inactive;
};

} // namespace db
