#pragma once

#include "Query.h"
#include "TCriteria.h"
#include "TStringParams.h"

namespace db {

// A query whose text is a template: "[NAME]" placeholders take text values and optional
// named criteria are spliced into the WHERE clause, one per line. The executed statement
// (sql()) is written only by MontarSQL.
class TWQSQLQuery : public Query
{
    Q_OBJECT
public:
    explicit TWQSQLQuery(QObject* parent = nullptr);

    // The template. Setting it drops every placeholder value, even when the text is the same.
    QStringList SQL() const { return m_template; }
    void setSQL(const QStringList& lines);
    void setSQL(const QString& text) { setSQL(text.split(QLatin1Char('\n'))); }

    TCriteria& Criteria() { return m_criteria; }
    const TCriteria& Criteria() const { return m_criteria; }
    void setCriteria(const TCriteria& criteria) { m_criteria = criteria; }
    TStringParams& StringParams() { return m_stringParams; }
    const TStringParams& StringParams() const { return m_stringParams; }

    // Adds a placeholder (empty value) for every "[name]" of the template and of the
    // criteria that has none yet; values already set stay.
    void RegistrarParametros();
    // Builds the executed statement from the template, the values and the enabled criteria.
    // A value placed inside a quoted literal has its quotes doubled.
    void MontarSQL();
    TCriterionItem* CriterioPorNome(const QString& nome) { return m_criteria.PorNome(nome); }

    // The statement MontarSQL builds, without touching the query (for tests and logs).
    QStringList SqlMontado();

protected:
    // With no criteria at all the statement is built at every open; a query with criteria
    // is rebuilt only when its owner calls MontarSQL.
    void beforeOpen() override;

private:
    QStringList m_template;
    TCriteria m_criteria;
    TStringParams m_stringParams;
};

} // namespace db
