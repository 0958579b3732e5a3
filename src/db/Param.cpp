/*
 * Finds, adds and rebuilds a statement's parameters by name, ignoring case; the first match wins.
 */
#include "Param.h"

#include "DatabaseError.h"

namespace db {

Param* Params::find(const QString& name)
{
    for (Param& p : m_items)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Param* Params::find(const QString& name) const
{
    // Reuses the non-const search; the cast only removes const for the lookup.
    return const_cast<Params*>(this)->find(name);
}

Param& Params::byName(const QString& name)
{
    if (Param* p = find(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

Param& Params::add(const QString& name)
{
    return m_items.emplaceBack(name);
}

// The new list follows the order of names, and each value is copied from an old parameter of the
// same name, ignoring case.
void Params::rebuild(const QStringList& names)
{
    QList<Param> next;
    for (const QString& n : names) {
        Param p(n);
        if (const Param* old = find(n))
            p.setValue(old->value());
        next.append(p);
    }
    m_items = std::move(next);
}

} // namespace db
