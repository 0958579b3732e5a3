#pragma once

#include "DesktopMailClient.h"

namespace platform {

// The freedesktop route: xdg-email opens the user's preferred mail program with the message
// filled in (recipient, subject, body, attachments).
class XdgDesktopMailClient : public DesktopMailClient
{
public:
    void compose(const Message& message) override;

    // How long to wait for xdg-email to answer before taking the message as handed over: a mail
    // program started by it may stay in the foreground for as long as the user keeps it open.
    static constexpr int kEsperaMs = 15000;
};

} // namespace platform
