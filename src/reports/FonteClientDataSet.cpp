/*
 * Serves a client dataset's rows to the report engine by row and field position through value(row,
 * field), not a cursor. A dataset that is gone (the QPointer turns null) or inactive reads as zero
 * rows, and a null one also has no fields.
 */
#include "FonteClientDataSet.h"

#include "db/ClientDataSet.h"

namespace relatorio {

FonteClientDataSet::FonteClientDataSet(QString nome, db::ClientDataSet* dataSet) : m_nome(std::move(nome)), m_dataSet(dataSet) {}

int FonteClientDataSet::contagem() const
{
    // An inactive dataset counts as empty, so valor() returns an invalid QVariant for every row.
    return m_dataSet && m_dataSet->active() ? m_dataSet->recordCount() : 0;
}

QStringList FonteClientDataSet::campos() const
{
    QStringList r;
    if (m_dataSet)
        for (const auto& f : m_dataSet->fieldDefs())
            r << f.name;
    return r;
}

int FonteClientDataSet::indiceCampo(const QString& campo) const
{
    return m_dataSet ? m_dataSet->fieldIndex(campo) : -1;
}

QVariant FonteClientDataSet::valor(int linha, int campo) const
{
    if (!m_dataSet || campo < 0 || campo >= m_dataSet->fieldCount() || linha < 0 || linha >= contagem())
        return {};
    const db::Value& v = m_dataSet->value(linha, campo);
    // Memo fields held as bytes come back as text rather than as a QByteArray.
    if (v.holds<QByteArray>() && m_dataSet->fieldDefs()[campo].type == db::FieldType::Memo)
        return v.asString();
    return v.toVariant();
}

} // namespace relatorio
