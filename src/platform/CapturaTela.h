#pragma once

#include <QImage>
#include <QRect>

namespace platform {

// A picture of what the screen shows, for the support tickets. Only the program's own
// windows are taken: a desktop under another windowing system (or none, offscreen) gives
// no access to other programs, and they are none of the ticket's business.
// Windows capture through current(); tests install a RecordingCapturaTela instead.
class CapturaTela
{
public:
    virtual ~CapturaTela() = default;

    // The part `area` (screen coordinates) of the screen; what no window of the program
    // covers stays black.
    virtual QImage Capturar(const QRect& area) = 0;
    // The screen without the task bar.
    virtual QRect AreaTrabalho() = 0;

    // The process-wide capture; the program's top-level windows unless one was installed.
    static CapturaTela& current();
    // Installs a capture the caller keeps alive while it is current; nullptr restores the default.
    static void setCurrent(CapturaTela* captura);
};

} // namespace platform
