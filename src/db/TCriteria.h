#pragma once

#include "TCriterionItem.h"

#include <QList>

namespace db {

// The optional conditions of a templated query, in the order they are spliced in.
class TCriteria
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TCriterionItem& Item(int index) { return m_items[index]; }
    const TCriterionItem& Item(int index) const { return m_items[index]; }
    TCriterionItem& Add(const QString& name, const QString& criterion, bool enabled = true);
    void Clear() { m_items.clear(); }
    // The criterion whose name equals `nome` ignoring case, or null.
    TCriterionItem* PorNome(const QString& nome);

    QList<TCriterionItem>::iterator begin() { return m_items.begin(); }
    QList<TCriterionItem>::iterator end() { return m_items.end(); }
    QList<TCriterionItem>::const_iterator begin() const { return m_items.begin(); }
    QList<TCriterionItem>::const_iterator end() const { return m_items.end(); }

private:
    QList<TCriterionItem> m_items;
};

} // namespace db
