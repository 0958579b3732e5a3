#pragma once

#include "CapturaTela.h"

#include <QList>

namespace platform {

// A capture that records the areas asked for and answers with a plain picture of that
// size; installs itself as current while alive.
class RecordingCapturaTela : public CapturaTela
{
public:
    explicit RecordingCapturaTela(QRect areaTrabalho = QRect(0, 0, 1280, 984));
    ~RecordingCapturaTela() override;

    QImage Capturar(const QRect& area) override;
    QRect AreaTrabalho() override { return m_areaTrabalho; }

    const QList<QRect>& areas() const { return m_areas; }

private:
    QRect m_areaTrabalho;
    QList<QRect> m_areas;
};

} // namespace platform
