/*
 * A message to a refused recipient throws before it is recorded, so messages() holds only accepted
 * ones, in call order.
 */
#include "RecordingDesktopMailClient.h"

#include "PlatformError.h"

namespace platform {

void RecordingDesktopMailClient::compose(const Message& message)
{
    if (m_refused.contains(message.to))
        throw PlatformError(QStringLiteral("Programa de email recusou a mensagem para ") + message.to);
    m_messages.append(message);
}

} // namespace platform
