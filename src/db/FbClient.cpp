#include "FbClient.h"

#include "Win1252.h"

#include <dlfcn.h>
#include <ibase.h>

namespace db {

namespace {

// The client library, opened on the first database call rather than when the program
// starts: the main window comes up without a database, and the library (with its own
// libraries) would otherwise be loaded and initialised before it. Never closed.
struct BibliotecaCliente
{
    decltype(&Firebird::fb_get_master_interface) masterInterface = nullptr;
    decltype(&isc_sqlcode) sqlcode = nullptr;
    QString erro;

    BibliotecaCliente()
    {
        // The runtime library of Debian's libfbclient2, the ABI of the headers.
        void* h = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (h) {
            masterInterface = reinterpret_cast<decltype(masterInterface)>(dlsym(h, "fb_get_master_interface"));
            sqlcode = reinterpret_cast<decltype(sqlcode)>(dlsym(h, "isc_sqlcode"));
        }
        if (!masterInterface || !sqlcode)
            erro = QString::fromLocal8Bit(dlerror());
    }
};

const BibliotecaCliente& cliente()
{
    static const BibliotecaCliente c;
    return c;
}

} // namespace

Firebird::IMaster* FbClient::master()
{
    static Firebird::IMaster* m = [] {
        const BibliotecaCliente& c = cliente();
        if (!c.erro.isEmpty())
            throw DatabaseError(QStringLiteral("Não foi possível carregar o cliente do Firebird: ") + c.erro);
        return c.masterInterface();
    }();
    return m;
}

Firebird::IUtil* FbClient::util()
{
    return master()->getUtilInterface();
}

Firebird::IProvider* FbClient::provider()
{
    // The dispatcher routes by the providers set in each attachment's configuration.
    static Firebird::IProvider* p = master()->getDispatcher();
    return p;
}

DatabaseError FbClient::translate(const Firebird::FbException& e)
{
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, e.getStatus());
    const intptr_t* errors = e.getStatus()->getErrors();
    long code = 0;
    if (errors && errors[0] == isc_arg_gds)
        code = static_cast<long>(errors[1]);
    int sqlCode = 0;
    if (errors) {
        // The legacy call wants the old status vector layout, which getErrors() returns.
        sqlCode = cliente().sqlcode(reinterpret_cast<const ISC_STATUS*>(errors));
    }
    return DatabaseError(Win1252::decode(buffer, static_cast<qsizetype>(strlen(buffer))), code, sqlCode);
}

} // namespace db
