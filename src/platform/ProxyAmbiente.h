#pragma once

#include <QByteArray>

namespace platform {

// The proxy of the environment (http_proxy, https_proxy, no_proxy), as every program on the
// station uses it; libcurl reads the first two by itself. Loopback addresses always go direct.
class ProxyAmbiente
{
public:
    // For CURLOPT_NOPROXY: the environment's no_proxy (or NO_PROXY) and the loopback names.
    static QByteArray SemProxy();
};

} // namespace platform
