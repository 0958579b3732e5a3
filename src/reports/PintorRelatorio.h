#pragma once

#include "RelatorioPreparado.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <vector>

class QPainter;

namespace relatorio {

// Draws prepared pages with QPainter on any device: screen images, PDF, printers.
class PintorRelatorio
{
public:
    explicit PintorRelatorio(const RelatorioPreparado& relatorio);

    // Draws the page with its top left corner at the painter's origin, at the device's resolution.
    void desenhar(QPainter& painter, int pagina) const;
    // The page as a picture at 96 dpi times the zoom, on white.
    QImage imagem(int pagina, double zoom) const;
    // The item under a point given in millimetres, or nullptr.
    const ItemPreparado* itemEm(int pagina, const QPointF& mm) const;
    // The paper a page asks of a printer or a PDF: a standard size in its orientation
    // (297 x 210 mm is A4 landscape), any other as a custom size; no margins.
    static QPageLayout layoutPagina(const QSizeF& tamanhoMm);

private:
    const QImage& figura(int indice) const;
    double alturaLinha(int estilo) const;

    const RelatorioPreparado& m_relatorio;
    std::vector<QFont> m_fontes;
    mutable std::vector<QImage> m_figuras;
    mutable std::vector<double> m_alturasLinha;
};

} // namespace relatorio
