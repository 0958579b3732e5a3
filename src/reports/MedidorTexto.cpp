#include "MedidorTexto.h"

#include <QImage>

namespace relatorio {

namespace {

// Metrics at a printer's resolution, where glyph widths scale with the font size.
constexpr int kDpi = 600;

const QImage& dispositivo()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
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
    const double limite = larguraMm / m_escala;
    for (const QString& paragrafo : texto.split(QLatin1Char('\n'))) {
        QString p = paragrafo;
        if (p.endsWith(QLatin1Char('\r')))
            p.chop(1);
        if (m_metricas.horizontalAdvance(p) <= limite) {
            r << p;
            continue;
        }
        QString linha;
        const QStringList palavras = p.split(QLatin1Char(' '));
        for (const QString& palavra : palavras) {
            const QString tentativa = linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
            if (m_metricas.horizontalAdvance(tentativa) <= limite) {
                linha = tentativa;
                continue;
            }
            if (!linha.isEmpty())
                r << linha;
            linha = palavra;
            // A word wider than the line is cut where it passes the width.
            while (linha.size() > 1 && m_metricas.horizontalAdvance(linha) > limite) {
                qsizetype n = linha.size() - 1;
                while (n > 1 && m_metricas.horizontalAdvance(linha.left(n)) > limite)
                    --n;
                r << linha.left(n);
                linha = linha.mid(n);
            }
        }
        r << linha;
    }
    return r;
}

} // namespace relatorio
