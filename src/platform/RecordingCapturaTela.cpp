/*
 * Construction installs it and destruction restores the default, whatever is current then;
 * Capturar records each area and returns a uniformly filled image of its size.
 */
#include "RecordingCapturaTela.h"

namespace platform {

RecordingCapturaTela::RecordingCapturaTela(QRect areaTrabalho) : m_areaTrabalho(areaTrabalho)
{
    setCurrent(this);
}

RecordingCapturaTela::~RecordingCapturaTela()
{
    setCurrent(nullptr);
}

QImage RecordingCapturaTela::Capturar(const QRect& area)
{
    m_areas.append(area);
    QImage imagem(area.size(), QImage::Format_RGB32);
    imagem.fill(QColor(40, 90, 160));
    return imagem;
}

} // namespace platform
