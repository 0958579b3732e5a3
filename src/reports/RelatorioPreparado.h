#pragma once

#include "DefinicaoRelatorio.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <vector>

namespace relatorio {

// How an item looks; shared by every item drawn the same way.
struct EstiloItem
{
    FonteTexto fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool moldura = false;
    bool quebraLinha = false;
    double espessura = 0.2;
    QString formato; // the object's number or date mask, for spreadsheets
    bool operator==(const EstiloItem&) const = default;
};

// One thing placed on a prepared page, in millimetres from the page's top left corner.
struct ItemPreparado
{
    TipoObjeto tipo = TipoObjeto::Texto;
    QRectF area;
    QString texto;     // texts and bar codes
    int estilo = 0;    // index into the report's styles
    int imagem = -1;   // index into the report's pictures
    int objeto = -1;   // index into the report's object names, for double clicks
    // A text that is one expression keeps its value when that is a number or a date, so
    // that spreadsheets get the field's type and not the shown text.
    QVariant valor;
};

struct PaginaPreparada
{
    QSizeF tamanho; // millimetres
    std::vector<ItemPreparado> itens;
};

// A report prepared into pages, ready to preview, print or export.
class RelatorioPreparado
{
public:
    std::vector<PaginaPreparada> paginas;
    std::vector<EstiloItem> estilos;
    std::vector<QByteArray> imagens;
    QStringList nomesObjetos;

    int estilo(const EstiloItem& e);
    int imagem(const QByteArray& bytes);
    int nomeObjeto(const QString& nome);
    // Pages whose text contains the searched text (case-insensitive), in order.
    std::vector<int> localizar(const QString& texto) const;
    // The page's texts in reading order, one line per row of items.
    QString textoPagina(int pagina) const;
};

} // namespace relatorio
