/*
 * Keeps each style, picture and object name of a prepared report once and hands back its index,
 * which items store in their estilo, imagem and objeto fields; it also reads the pages' texts back
 * out for searching and copying.
 */
#include "RelatorioPreparado.h"

#include <algorithm>
#include <cmath>

namespace relatorio {

int RelatorioPreparado::estilo(const EstiloItem& e)
{
    // Few styles per report: a linear search beats hashing here.
    for (size_t i = 0; i < estilos.size(); ++i)
        if (estilos[i] == e)
            return static_cast<int>(i);
    estilos.push_back(e);
    return static_cast<int>(estilos.size() - 1);
}

int RelatorioPreparado::imagem(const QByteArray& bytes)
{
    // Equal data pointers mean the same shared buffer, so the byte comparison is skipped; separate
    // buffers with equal bytes still match.
    for (size_t i = 0; i < imagens.size(); ++i)
        if (imagens[i].constData() == bytes.constData() || imagens[i] == bytes)
            return static_cast<int>(i);
    imagens.push_back(bytes);
    return static_cast<int>(imagens.size() - 1);
}

int RelatorioPreparado::nomeObjeto(const QString& nome)
{
    const int i = static_cast<int>(nomesObjetos.indexOf(nome));
    if (i >= 0)
        return i;
    nomesObjetos << nome;
    return static_cast<int>(nomesObjetos.size() - 1);
}

std::vector<int> RelatorioPreparado::localizar(const QString& texto) const
{
    std::vector<int> r;
    if (texto.isEmpty())
        return r;
    for (size_t p = 0; p < paginas.size(); ++p)
        for (const auto& it : paginas[p].itens)
            if (it.tipo == TipoObjeto::Texto && it.texto.contains(texto, Qt::CaseInsensitive)) {
                r.push_back(static_cast<int>(p));
                // One match is enough: each page is listed once, in page order.
                break;
            }
    return r;
}

QString RelatorioPreparado::textoPagina(int pagina) const
{
    if (pagina < 0 || pagina >= static_cast<int>(paginas.size()))
        return {};
    std::vector<const ItemPreparado*> textos;
    for (const auto& it : paginas[pagina].itens)
        if (it.tipo == TipoObjeto::Texto && !it.texto.isEmpty())
            textos.push_back(&it);
    // Tops within 0.5 mm count as one row, ordered by left edge: tops 10.0 and 10.3 share a row,
    // 10.0 and 10.6 do not.
    std::stable_sort(textos.begin(), textos.end(), [](const ItemPreparado* a, const ItemPreparado* b) {
        if (std::abs(a->area.top() - b->area.top()) > 0.5)
            return a->area.top() < b->area.top();
        return a->area.left() < b->area.left();
    });
    QString r;
    // A negative start gives the first text no separator.
    double linha = -1;
    for (const ItemPreparado* it : textos) {
        if (linha >= 0 && std::abs(it->area.top() - linha) > 0.5)
            r += QLatin1Char('\n');
        else if (linha >= 0)
            r += QLatin1Char(' ');
        r += it->texto;
        linha = it->area.top();
    }
    return r;
}

} // namespace relatorio
