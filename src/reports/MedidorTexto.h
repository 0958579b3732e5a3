#pragma once

#include "DefinicaoRelatorio.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

namespace relatorio {

// Measures and breaks texts of one font in millimetres, the same for every output: the
// engine breaks the lines once and the preview, the printer and the exports draw them as
// broken, so a wrapped text shows the same lines everywhere.
class MedidorTexto
{
public:
    // Texts keep a small gap from their frame, as report designers draw them.
    static constexpr double kRecuoMm = 0.5;

    explicit MedidorTexto(const FonteTexto& fonte);

    static QFont fonteQt(const FonteTexto& fonte);
    double alturaLinha() const { return m_alturaLinha; }
    double largura(const QString& texto) const;
    // The text's lines within the width: its own line breaks, then words moved to the next
    // line when they pass the width, and a word wider than the whole line cut by letters.
    QStringList quebrar(const QString& texto, double larguraMm) const;

private:
    QFont m_fonte;
    QFontMetricsF m_metricas;
    double m_escala = 0; // millimetres per unit of the metrics
    double m_alturaLinha = 0;
};

} // namespace relatorio
