#pragma once

#include <QString>

namespace db {

// One optional condition of a templated query, spliced into its WHERE while Enabled.
class TCriterionItem
{
public:
    TCriterionItem() = default;
    TCriterionItem(const QString& name, const QString& criterion, bool enabled = true)
        : Enabled(enabled), Criterion(criterion), m_name(name.trimmed())
    {
    }

    QString Name() const { return m_name; }
    void setName(const QString& name) { m_name = name.trimmed(); }

    bool Enabled = true;
    QString Criterion; // one SQL condition; may hold [placeholders]

    QString DisplayName(int index) const
    {
        return m_name.isEmpty() ? QStringLiteral("Item %1").arg(index) : m_name;
    }

private:
    QString m_name;
};

} // namespace db
