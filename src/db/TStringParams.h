#pragma once

#include "TStringParam.h"

#include <QList>

namespace db {

// The placeholders of a templated query, in the order they were registered.
class TStringParams
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TStringParam& Item(int index) { return m_items[index]; }
    const TStringParam& Item(int index) const { return m_items[index]; }
    TStringParam& Add(const QString& name, const QString& value = {});
    void Clear() { m_items.clear(); }
    // The placeholder whose name equals `nome` ignoring case, or null.
    TStringParam* ParametroPorNome(const QString& nome);
    const TStringParam* ParametroPorNome(const QString& nome) const;
    // Exact (case-sensitive) lookup, as registration compares names.
    const TStringParam* Exato(const QString& nome) const;

    QList<TStringParam>::iterator begin() { return m_items.begin(); }
    QList<TStringParam>::iterator end() { return m_items.end(); }
    QList<TStringParam>::const_iterator begin() const { return m_items.begin(); }
    QList<TStringParam>::const_iterator end() const { return m_items.end(); }

private:
    QList<TStringParam> m_items;
};

} // namespace db
