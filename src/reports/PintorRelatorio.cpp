/*
 * Draws prepared report pages with a QPainter. Each item's area is stored in millimetres and is
 * scaled to pixels using the device's logical DPI. The constructor creates one Qt font per style.
 * It also sizes two caches, line heights and decoded images, which the const methods fill on first
 * use. imagem renders one page onto a white raster through desenhar, itemEm finds the item under a
 * millimetre point, and layoutPagina turns a page size into a zero-margin QPageLayout.
 */
#include "PintorRelatorio.h"

#include "CodigoBarras.h"
#include "MedidorTexto.h"

#include <QPaintDevice>
#include <QPainter>

namespace relatorio {

// A zero height or a null image in the caches means "not computed yet", so each entry is filled
// only when first asked for.
PintorRelatorio::PintorRelatorio(const RelatorioPreparado& relatorio) : m_relatorio(relatorio)
{
    for (const EstiloItem& e : relatorio.estilos) {
        m_fontes.push_back(MedidorTexto::fonteQt(e.fonte));
        m_alturasLinha.push_back(0);
    }
    m_figuras.resize(relatorio.imagens.size());
}

// Measures the style's font only once. The style index is used without a range check.
double PintorRelatorio::alturaLinha(int estilo) const
{
    double& h = m_alturasLinha[estilo];
    if (h <= 0)
        h = MedidorTexto(m_relatorio.estilos[estilo].fonte).alturaLinha();
    return h;
}

// Decodes the stored bytes on first use. If decoding fails, the image stays null and is tried
// again on the next call.
const QImage& PintorRelatorio::figura(int indice) const
{
    QImage& img = m_figuras[indice];
    if (img.isNull())
        img.loadFromData(m_relatorio.imagens[indice]);
    return img;
}

void PintorRelatorio::desenhar(QPainter& p, int pagina) const
{
    if (pagina < 0 || pagina >= static_cast<int>(m_relatorio.paginas.size()))
        return;
    // Pixels per millimetre; at 96 dpi, for example, 96 / 25.4 ≈ 3.78.
    const double sx = p.device()->logicalDpiX() / 25.4, sy = p.device()->logicalDpiY() / 25.4;
    const auto px = [&](const QRectF& mm) { return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy); };
    p.save();
    const QPen caneta(Qt::black);
    p.setPen(caneta);
    // Fonts are set only when the style changes between consecutive items.
    int fonteAtual = -1;
    for (const ItemPreparado& it : m_relatorio.paginas[pagina].itens) {
        const EstiloItem& e = m_relatorio.estilos[it.estilo];
        const QRectF r = px(it.area);
        switch (it.tipo) {
        case TipoObjeto::Texto: {
            if (e.moldura) {
                // Thickness is in millimetres and is never drawn thinner than one pixel.
                p.setPen(QPen(Qt::black, std::max(1.0, e.espessura * sx)));
                p.drawRect(r);
                p.setPen(caneta);
            }
            if (it.texto.isEmpty())
                break;
            if (fonteAtual != it.estilo) {
                p.setFont(m_fontes[it.estilo]);
                fonteAtual = it.estilo;
            }
            int flags = Qt::AlignTop;
            flags |= e.alinhamento == Alinhamento::Centro ? Qt::AlignHCenter
                     : e.alinhamento == Alinhamento::Direita ? Qt::AlignRight
                                                              : Qt::AlignLeft;
            // Leaves the measured text inset on both sides, so the text sits inside any frame.
            const QRectF area = r.adjusted(MedidorTexto::kRecuoMm * sx, 0, -MedidorTexto::kRecuoMm * sx, 0);
            if (!it.texto.contains(QLatin1Char('\n'))) {
                p.drawText(area, flags, it.texto);
                break;
            }
            // The engine broke the lines: each goes where the engine measured it, on any device.
            const double lh = alturaLinha(it.estilo) * sy;
            const QStringList linhas = it.texto.split(QLatin1Char('\n'));
            // Lines use the measured line height, not the painter's metrics; with lh = 20 px, the
            // third line starts at top + 40.
            for (qsizetype i = 0; i < linhas.size(); ++i)
                p.drawText(QRectF(area.left(), area.top() + static_cast<double>(i) * lh, area.width(), lh * 2), flags, linhas[i]);
            break;
        }
        case TipoObjeto::Linha:
            p.setPen(QPen(Qt::black, std::max(1.0, e.espessura * sx)));
            p.drawLine(r.topLeft(), r.bottomRight());
            p.setPen(caneta);
            break;
        case TipoObjeto::Moldura:
            p.setPen(QPen(Qt::black, std::max(1.0, e.espessura * sx)));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            p.setPen(caneta);
            break;
        case TipoObjeto::Imagem:
            if (it.imagem >= 0 && !figura(it.imagem).isNull())
                p.drawImage(r, figura(it.imagem));
            break;
        case TipoObjeto::Subrelatorio:
            break;
        case TipoObjeto::CodigoBarras: {
            // Bar rectangles are fractions of the item box; with b.x = 0.5 in a 40 px wide box,
            // the bar starts 20 px from the left.
            const std::vector<QRectF> barras = CodigoBarras::barras128(it.texto);
            for (const QRectF& b : barras)
                p.fillRect(QRectF(r.x() + b.x() * r.width(), r.y() + b.y() * r.height(), b.width() * r.width(),
                                  b.height() * r.height()),
                           Qt::black);
            break;
        }
        }
    }
    p.restore();
}

QImage PintorRelatorio::imagem(int pagina, double zoom) const
{
    if (pagina < 0 || pagina >= static_cast<int>(m_relatorio.paginas.size()))
        return {};
    // At zoom 1, a 210 mm wide page gives 210 × 96 / 25.4 ≈ 794 px. The max(1, …) guard keeps an
    // empty size from producing a zero-sized image.
    const double dpi = 96.0 * zoom;
    const QSizeF mm = m_relatorio.paginas[pagina].tamanho;
    QImage img(std::max(1, qRound(mm.width() * dpi / 25.4)), std::max(1, qRound(mm.height() * dpi / 25.4)), QImage::Format_RGB32);
    // Stores the resolution in dots per metre: 96 / 0.0254 ≈ 3780.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    desenhar(p, pagina);
    return img;
}

const ItemPreparado* PintorRelatorio::itemEm(int pagina, const QPointF& mm) const
{
    if (pagina < 0 || pagina >= static_cast<int>(m_relatorio.paginas.size()))
        return nullptr;
    const auto& itens = m_relatorio.paginas[pagina].itens;
    // The last drawn item is on top.
    for (auto it = itens.rbegin(); it != itens.rend(); ++it)
        if (it->area.contains(mm) && it->objeto >= 0)
            return &*it;
    return nullptr;
}

QPageLayout PintorRelatorio::layoutPagina(const QSizeF& mm)
{
    // Sizes are matched in portrait form, so 297×210 resolves to A4 turned to landscape. Unmatched
    // sizes are kept as given, in portrait.
    const bool deitada = mm.width() > mm.height();
    const QSizeF empe = deitada ? mm.transposed() : mm;
    const QPageSize::PageSizeId id = QPageSize::id(empe, QPageSize::Millimeter, QPageSize::FuzzyMatch);
    if (id != QPageSize::Custom)
        return QPageLayout(QPageSize(id), deitada ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    return QPageLayout(QPageSize(mm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace relatorio
