/*
 * Appends and looks up optional criteria; Add returns a reference into the list, and PorNome
 * returns the first name equal ignoring case.
 */
#include "TCriteria.h"

namespace db {

TCriterionItem& TCriteria::Add(const QString& name, const QString& criterion, bool enabled)
{
    m_items.append(TCriterionItem(name, criterion, enabled));
    return m_items.last();
}

TCriterionItem* TCriteria::PorNome(const QString& nome)
{
    for (TCriterionItem& c : m_items)
        if (c.Name().compare(nome, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace db
