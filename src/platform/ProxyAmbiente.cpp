#include "ProxyAmbiente.h"

namespace platform {

QByteArray ProxyAmbiente::SemProxy()
{
    QByteArray lista = qgetenv("no_proxy");
    if (lista.isEmpty()) lista = qgetenv("NO_PROXY");
    // "*" already sends everything direct.
    if (lista.trimmed() == "*") return lista.trimmed();
    if (!lista.isEmpty() && !lista.endsWith(',')) lista += ',';
    return lista + "localhost,127.0.0.1,::1";
}

} // namespace platform
