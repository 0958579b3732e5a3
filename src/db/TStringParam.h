#pragma once

#include <QString>

namespace db {

// One named text placeholder of a templated query: "[Name]" in its text becomes Value.
class TStringParam
{
public:
    TStringParam() = default;
    explicit TStringParam(const QString& name, const QString& value = {}) : Name(name), Value(value) {}

    QString Name;
    QString Value;

    // How lists show it: its name, or "Item <index>" while it has none.
    QString DisplayName(int index) const
    {
        return Name.isEmpty() ? QStringLiteral("Item %1").arg(index) : Name;
    }
};

} // namespace db
