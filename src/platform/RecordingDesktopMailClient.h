#pragma once

#include "DesktopMailClient.h"

#include <QList>
#include <QSet>

namespace platform {

// Remembers every message handed over, in order, and can refuse chosen recipients, so tests
// check the desktop route without a mail program.
class RecordingDesktopMailClient : public DesktopMailClient
{
public:
    void compose(const Message& message) override;

    const QList<Message>& messages() const { return m_messages; }
    // compose() throws PlatformError for this recipient instead of recording the message.
    void refuse(const QString& to) { m_refused.insert(to); }

private:
    QList<Message> m_messages;
    QSet<QString> m_refused;
};

} // namespace platform
