/*
 * Implements ExibicaoProgresso on a QProgressBar. It scales 64-bit totals into the bar's int range
 * and repaints once per new percent, because the work runs on the GUI thread.
 */
#include "ProgressoBarra.h"

#include <algorithm>
#include <limits>

ProgressoBarra::ProgressoBarra(QWidget* parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("Progresso"));
    setTextVisible(true);
    setRange(0, 0);
}

int ProgressoBarra::escalar(qint64 valor) const
{
    return static_cast<int>(std::min<qint64>(valor / m_divisor, std::numeric_limits<int>::max()));
}

void ProgressoBarra::setTexto(const QString& texto)
{
    m_texto = texto;
    QString formato = texto;
    // Each "%" is doubled so the text cannot be read as a placeholder next to the appended %p%.
    formato.replace(QLatin1Char('%'), QStringLiteral("%%"));
    setFormat(formato + QStringLiteral(" %p%"));
}

void ProgressoBarra::setMaximo(qint64 maximo)
{
    m_maximo = std::max<qint64>(0, maximo);
    m_divisor = 1;
    // For example, a 5 GiB total is more than INT_MAX, so the divisor becomes 1024 and the bar
    // runs from 0 to 5242880.
    while (m_maximo / m_divisor > std::numeric_limits<int>::max())
        m_divisor *= 1024;
    // An unknown total shows as a busy bar.
    setRange(0, escalar(m_maximo));
    setPosicao(m_posicao);
}

void ProgressoBarra::setPosicao(qint64 posicao)
{
    m_posicao = std::clamp<qint64>(posicao, 0, m_maximo > 0 ? m_maximo : posicao);
    setValue(escalar(m_posicao));
    // Imports run on this thread: the bar is painted between their steps, once a percent.
    const int percentual = m_maximo > 0 ? static_cast<int>(m_posicao * 100 / m_maximo) : -1;
    // m_ultimoPercentual starts at -2, so even the busy state's -1 triggers a first repaint.
    if (percentual != m_ultimoPercentual && isVisible()) {
        m_ultimoPercentual = percentual;
        repaint();
    }
}

void ProgressoBarra::Avancar()
{
    setPosicao(m_posicao + 1);
}

void ProgressoBarra::Fechar()
{
    m_fechado = true;
    hide();
    deleteLater();
}
