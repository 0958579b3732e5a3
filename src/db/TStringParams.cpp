/*
 * Holds a templated query's placeholders in registration order. ParametroPorNome finds the first
 * name equal ignoring case, and Exato finds the first exactly equal one. The const overload reuses
 * the non-const search without changing anything.
 */
#include "TStringParams.h"

namespace db {

TStringParam& TStringParams::Add(const QString& name, const QString& value)
{
    m_items.append(TStringParam(name, value));
    return m_items.last();
}

TStringParam* TStringParams::ParametroPorNome(const QString& nome)
{
    for (TStringParam& p : m_items)
        if (p.Name.compare(nome, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TStringParam* TStringParams::ParametroPorNome(const QString& nome) const
{
    return const_cast<TStringParams*>(this)->ParametroPorNome(nome);
}

const TStringParam* TStringParams::Exato(const QString& nome) const
{
    for (const TStringParam& p : m_items)
        if (p.Name == nome)
            return &p;
    return nullptr;
}

} // namespace db
