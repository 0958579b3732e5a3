/*
 * Measures and wraps text with Qt font metrics taken against a 1×1 image set to 600 dots per inch,
 * then converts those units to millimetres. The image is built once and shared by every measurer.
 * quebrar works in three steps: it splits paragraphs on line breaks, then words on spaces, then
 * characters when one word is wider than the line.
 */
#include "MedidorTexto.h"

#include <QImage>

namespace relatorio {

namespace {

// Metrics at a printer's resolution, where glyph widths scale with the font size.
constexpr int kDpi = 600;

const QImage& dispositivo()
{
    // A function-local static, so it is built on first use and initialised only once.
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // 600 / 0.0254 = 23622.05, stored as 23622 dots per metre.
        i.setDotsPerMeterX(qRound(kDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return i;
    }();
    return img;
}

} // namespace

QFont MedidorTexto::fonteQt(const FonteTexto& fonte)
{
    QFont f(fonte.nome);
    f.setPointSizeF(fonte.tamanho);
    f.setBold(fonte.negrito);
    f.setItalic(fonte.italico);
    return f;
}

MedidorTexto::MedidorTexto(const FonteTexto& fonte)
    : m_fonte(fonteQt(fonte)), m_metricas(m_fonte, &dispositivo()), m_escala(25.4 / kDpi)
{
    m_alturaLinha = m_metricas.lineSpacing() * m_escala;
}

double MedidorTexto::largura(const QString& texto) const
{
    return m_metricas.horizontalAdvance(texto) * m_escala;
}

QStringList MedidorTexto::quebrar(const QString& texto, double larguraMm) const
{
    QStringList r;
    // The width is turned into metric units once: 50 mm / 0.0423 ≈ 1181 units.
    const double limite = larguraMm / m_escala;
    for (const QString& paragrafo : texto.split(QLatin1Char('\n'))) {
        QString p = paragrafo;
        // Drops the carriage return of CRLF line ends so it is neither measured nor kept.
        if (p.endsWith(QLatin1Char('\r')))
            p.chop(1);
        // A paragraph that fits, an empty one included, stays as a single line.
        if (m_metricas.horizontalAdvance(p) <= limite) {
            r << p;
            continue;
        }
        QString linha;
        const QStringList palavras = p.split(QLatin1Char(' '));
        for (const QString& palavra : palavras) {
            // Splitting on single spaces yields empty words for runs of spaces, so doubled spaces
            // survive inside a line.
            const QString tentativa = linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
            if (m_metricas.horizontalAdvance(tentativa) <= limite) {
                linha = tentativa;
                continue;
            }
            if (!linha.isEmpty())
                r << linha;
            linha = palavra;
            // A word wider than the line is cut where it passes the width, found by adding
            // up the characters' advances once, so a long word costs its length and no more.
            if (m_metricas.horizontalAdvance(linha) > limite) {
                qsizetype inicio = 0;
                double acumulado = 0;
                for (qsizetype i = 0; i < linha.size(); ++i) {
                    const double w = m_metricas.horizontalAdvance(linha[i]);
                    // i > inicio keeps at least one character in each piece, and a low surrogate
                    // is never cut from its high half.
                    if (i > inicio && acumulado + w > limite && !linha[i].isLowSurrogate()) {
                        r << linha.mid(inicio, i - inicio);
                        inicio = i;
                        acumulado = 0;
                    }
                    acumulado += w;
                }
                // The last piece stays open so that the following words can join it.
                linha = linha.mid(inicio);
            }
        }
        // The last line is always added, even when empty.
        r << linha;
    }
    return r;
}

} // namespace relatorio
