#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace relatorio {

// Code 128 bars of a text, through the zint library, as rectangles scaled to a unit
// square (x and width from 0 to 1 across the symbol; y and height from 0 to 1).
class CodigoBarras
{
public:
    // Empty, with the library's message in erro, when the text cannot be encoded.
    static std::vector<QRectF> barras128(const QString& texto, QString* erro = nullptr);
};

} // namespace relatorio
