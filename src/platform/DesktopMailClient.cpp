/*
 * Returns the installed mail client when one is set, else a function-local XdgDesktopMailClient
 * built on first use; setCurrent only stores the pointer and owns nothing.
 */
#include "DesktopMailClient.h"

#include "XdgDesktopMailClient.h"

namespace platform {

namespace {
DesktopMailClient*& installed()
{
    static DesktopMailClient* client = nullptr;
    return client;
}
} // namespace

DesktopMailClient& DesktopMailClient::current()
{
    if (DesktopMailClient* client = installed()) return *client;
    static XdgDesktopMailClient xdg;
    return xdg;
}

void DesktopMailClient::setCurrent(DesktopMailClient* client)
{
    installed() = client;
}

} // namespace platform
