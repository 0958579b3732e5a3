/*
 * Appends items at the end of a deque, whose existing elements keep their addresses, so references
 * returned by Add stay valid.
 */
#include "TWQDownloadCollection.h"

TWQDownloadItem& TWQDownloadCollection::Add()
{
    return m_itens.emplace_back();
}

TWQDownloadItem& TWQDownloadCollection::Add(const QString& arquivo, const QString& destino, TWQDownloadType tipo,
                                            bool enabled)
{
    TWQDownloadItem& item = Add();
    item.Arquivo = arquivo;
    item.Destino = destino;
    item.Tipo = tipo;
    item.Enabled = enabled;
    return item;
}
