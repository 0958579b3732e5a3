#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Hands a message to the desktop's own mail program, which shows it to the user for sending.
// Windows compose through current(); tests install a RecordingDesktopMailClient instead.
class DesktopMailClient
{
public:
    struct Message
    {
        QString to;
        QString subject;
        // Plain text: desktop mail programs take no HTML through this route.
        QString body;
        QStringList attachments;
    };

    virtual ~DesktopMailClient() = default;

    // Throws PlatformError with the system's message when the message could not be handed over.
    virtual void compose(const Message& message) = 0;

    // The process-wide client; the xdg-email one unless another was installed.
    static DesktopMailClient& current();
    // Installs a client the caller keeps alive while it is current; nullptr restores the default.
    static void setCurrent(DesktopMailClient* client);
};

} // namespace platform
