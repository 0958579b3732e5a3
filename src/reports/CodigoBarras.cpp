/*
 * Encodes a text as Code 128 through zint and returns the bars as rectangles divided by the
 * symbol's width and height. Every failure returns an empty vector, with the reason in erro when a
 * pointer is given.
 */
#include "CodigoBarras.h"

#include "BibliotecaZint.h"

#include <memory>

namespace relatorio {

std::vector<QRectF> CodigoBarras::barras128(const QString& texto, QString* erro)
{
    std::vector<QRectF> r;
    if (texto.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("código vazio");
        return r;
    }
    const BibliotecaZint& zint = BibliotecaZint::instancia();
    if (!zint.carregada()) {
        if (erro)
            *erro = QStringLiteral("a biblioteca de códigos de barras (zint) não pôde ser aberta: ") + zint.erro();
        return r;
    }
    // The unique_ptr calls zint's delete function on the symbol, so it is freed on every return
    // below.
    std::unique_ptr<zint_symbol, decltype(zint.destroy)> s(zint.create(), zint.destroy);
    if (!s)
        return r;
    s->symbology = BARCODE_CODE128;
    // Human-readable text, whitespace and border are turned off, so the vector holds only the
    // bars.
    s->show_hrt = 0;
    s->whitespace_width = 0;
    s->border_width = 0;
    // Code 128 carries Latin-1: the library converts our UTF-8 and refuses what Latin-1 lacks.
    s->input_mode = UNICODE_MODE;
    const QByteArray bytes = texto.toUtf8();
    const int rc = zint.encode(s.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<int>(bytes.size()));
    // Return codes below ZINT_ERROR are warnings and are accepted. The vector output is built only
    // after a successful encode.
    if (rc >= ZINT_ERROR || zint.bufferVector(s.get(), 0) >= ZINT_ERROR || !s->vector) {
        if (erro)
            *erro = QString::fromLatin1(s->errtxt);
        return r;
    }
    // Bars are divided by the symbol's size. For example, a bar at x 22 with width 2 in a symbol
    // 220 wide becomes x 0.1 and width about 0.009.
    const float w = s->vector->width, h = s->vector->height;
    if (w <= 0 || h <= 0)
        return r;
    // zint returns the rectangles as a linked list that ends in null.
    for (const zint_vector_rect* q = s->vector->rectangles; q; q = q->next)
        r.emplace_back(q->x / w, q->y / h, q->width / w, q->height / h);
    return r;
}

} // namespace relatorio
