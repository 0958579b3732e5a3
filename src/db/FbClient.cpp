#include "FbClient.h"

#include "Win1252.h"

#include <ibase.h>

namespace db {

Firebird::IMaster* FbClient::master()
{
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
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
        sqlCode = isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(errors));
    }
    return DatabaseError(Win1252::decode(buffer, static_cast<qsizetype>(strlen(buffer))), code, sqlCode);
}

} // namespace db
