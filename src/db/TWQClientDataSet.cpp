#include "TWQClientDataSet.h"

#include "DatabaseError.h"
#include "SqlParameterParser.h"

namespace db {

TWQClientDataSet::TWQClientDataSet(QObject* parent)
    : ClientDataSet(parent), m_query(new TWQSQLQuery(this)), m_provider(new DataSetProvider(this))
{
    m_query->setObjectName(QStringLiteral("internalQuery"));
    m_provider->setObjectName(QStringLiteral("internal"));
    m_provider->setDataSet(m_query);
    connect(this, &ClientDataSet::stateChanged, this, [this] {
        const State before = m_lastState;
        m_lastState = state();
        // Opening and closing are not edits of a row.
        const bool edicao = state() == State::Edit || state() == State::Insert ||
                            (state() == State::Browse && (before == State::Edit || before == State::Insert));
        if (edicao && OnStateChanged)
            OnStateChanged(*this);
    });
}

TWQClientDataSet::~TWQClientDataSet() = default;

void TWQClientDataSet::setSQL(const QStringList& lines)
{
    m_query->setSQL(lines);
    buscarParametros();
}

void TWQClientDataSet::setCriteria(const TCriteria& criteria)
{
    m_query->setCriteria(criteria);
    m_query->RegistrarParametros();
}

void TWQClientDataSet::buscarParametros()
{
    // The dataset's parameters are those of the template, values of names that stay kept.
    params().rebuild(SqlParameterParser::parse(m_query->SQL().join(QLatin1Char('\n'))).names);
}

void TWQClientDataSet::setKeyFields(const QStringList& fields)
{
    m_keyFields = fields;
    for (int i = 0; i < fieldCount(); ++i) {
        QList<FieldDef> one{fieldDef(i)};
        aplicarKeyFields(one);
        fieldDef(i) = one[0];
    }
}

void TWQClientDataSet::aplicarKeyFields(QList<FieldDef>& fields) const
{
    if (m_keyFields.isEmpty())
        return;
    for (FieldDef& f : fields) {
        if (f.type == FieldType::DataSet)
            continue;
        bool chave = false;
        for (const QString& k : m_keyFields)
            chave = chave || k.trimmed().compare(f.name, Qt::CaseInsensitive) == 0;
        // A key field only finds the row (in the key, never written: the table's trigger or
        // generator gives it); every other field is only written, never searched by.
        f.inKey = chave;
        f.inWhere = chave;
        f.inUpdate = !chave;
    }
}

void TWQClientDataSet::beforeOpen()
{
    if (m_providerName.toLower() == QLatin1String("internal")) {
        if (!m_query->connection())
            throw DatabaseError(
                QStringLiteral("É necessário preencher a propriedade SQLConnection para utilizar o provider interno."));
        m_provider->setDataSet(m_query);
        setProvider(m_provider);
    }
    // The provider hands the parameters over before the query opens: the statement they
    // belong to must exist by then.
    if (m_query->Criteria().Count() == 0)
        m_query->MontarSQL();
}

void TWQClientDataSet::fieldsFetched(QList<FieldDef>& fields)
{
    aplicarKeyFields(fields);
}

} // namespace db
