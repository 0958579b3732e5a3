#pragma once

#include "CapturaTela.h"

namespace platform {

// Composes the program's visible top-level windows, each drawn by itself (QWidget::grab),
// at their places on the screen; the active window is drawn last, as it lies on top.
class CapturaJanelasPrograma : public CapturaTela
{
public:
    QImage Capturar(const QRect& area) override;
    QRect AreaTrabalho() override;
};

} // namespace platform
