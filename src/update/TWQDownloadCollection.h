#pragma once

#include "TWQDownloadItem.h"

#include <deque>

// The listed files of a download list, in processing order. Items keep their address while
// others are added.
class TWQDownloadCollection
{
public:
    TWQDownloadItem& Add();
    TWQDownloadItem& Add(const QString& arquivo, const QString& destino, TWQDownloadType tipo, bool enabled = true);
    int Count() const { return static_cast<int>(m_itens.size()); }
    TWQDownloadItem& Items(int indice) { return m_itens.at(static_cast<size_t>(indice)); }
    const TWQDownloadItem& Items(int indice) const { return m_itens.at(static_cast<size_t>(indice)); }
    TWQDownloadItem& operator[](int indice) { return Items(indice); }
    void Clear() { m_itens.clear(); }

private:
    std::deque<TWQDownloadItem> m_itens;
};
