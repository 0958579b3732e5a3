/*
 * Brightness, contrast and grey-scale filters applied in place to a QImage. Each one first
 * converts an image outside the three handled formats to 32-bit ARGB, so the caller's image may
 * come back in a new format. Brightness and contrast then pass every colour channel through a
 * per-channel rule built on Percentual, and alpha is left as it was.
 */
#include "OperacoesPixel.h"

#include <QColor>
#include <algorithm>
#include <cstdlib>

namespace {

int limitar(int v)
{
    return std::clamp(v, 0, 255);
}

// Premultiplied pixels would darken the colours the rules are written for.
void prepararFormato(QImage& imagem)
{
    switch (imagem.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB888:
        return;
    default:
        imagem.convertTo(QImage::Format_ARGB32);
    }
}

template <typename Funcao> void porCanal(QImage& imagem, Funcao f)
{
    if (imagem.isNull()) return;
    prepararFormato(imagem);
    // 24-bit rows are packed bytes with no alpha, so all width*3 bytes of a row go through the
    // rule alike.
    if (imagem.format() == QImage::Format_RGB888) {
        for (int y = 0; y < imagem.height(); ++y) {
            uchar* linha = imagem.scanLine(y);
            for (int x = 0; x < imagem.width() * 3; ++x)
                linha[x] = static_cast<uchar>(f(linha[x]));
        }
        return;
    }
    for (int y = 0; y < imagem.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(imagem.scanLine(y));
        for (int x = 0; x < imagem.width(); ++x) {
            const QRgb p = linha[x];
            // Each colour channel goes through the rule; alpha is copied unchanged.
            linha[x] = qRgba(f(qRed(p)), f(qGreen(p)), f(qBlue(p)), qAlpha(p));
        }
    }
}

} // namespace

int OperacoesPixel::Percentual(int valor, int percentual)
{
    const int produto = valor * percentual;
    // Rounds the magnitude, then restores the sign, so halves go away from zero: 37 at 10% is 370,
    // which gives 4, and -370 gives -4.
    const int arredondado = (std::abs(produto) + 50) / 100;
    return produto < 0 ? -arredondado : arredondado;
}

int OperacoesPixel::ClarearCanal(int canal, int percentual)
{
    // 200 at 50% is 200 + 100 = 300, clamped to 255; a negative percentage darkens the same way.
    return limitar(canal + Percentual(canal, percentual));
}

int OperacoesPixel::ContrastarCanal(int canal, int percentual)
{
    // The upper half moves up by p% of its distance above 127, and the lower half moves down by p%
    // of its distance below 127. At 50%, 200 gives 200 + 37 = 237 and 100 gives 100 - 14 = 86; 127
    // itself never moves.
    if (canal >= 128) return limitar(canal + Percentual(canal - 127, percentual));
    return limitar(canal - Percentual(127 - canal, percentual));
}

void OperacoesPixel::Clarear(QImage& imagem, int percentual)
{
    porCanal(imagem, [percentual](int c) { return ClarearCanal(c, percentual); });
}

void OperacoesPixel::Contrastar(QImage& imagem, int percentual)
{
    porCanal(imagem, [percentual](int c) { return ContrastarCanal(c, percentual); });
}

void OperacoesPixel::TonsDeCinza(QImage& imagem)
{
    if (imagem.isNull()) return;
    prepararFormato(imagem);
    if (imagem.format() == QImage::Format_RGB888) {
        for (int y = 0; y < imagem.height(); ++y) {
            uchar* linha = imagem.scanLine(y);
            for (int x = 0; x < imagem.width(); ++x) {
                uchar* p = linha + 3 * x;
                // The integer mean truncates: 10, 20 and 31 give 20; byte order does not matter
                // for a mean.
                const auto cinza = static_cast<uchar>((p[0] + p[1] + p[2]) / 3);
                p[0] = p[1] = p[2] = cinza;
            }
        }
        return;
    }
    for (int y = 0; y < imagem.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(imagem.scanLine(y));
        for (int x = 0; x < imagem.width(); ++x) {
            const QRgb p = linha[x];
            const int cinza = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            linha[x] = qRgba(cinza, cinza, cinza, qAlpha(p));
        }
    }
}
