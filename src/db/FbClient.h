#pragma once

#include "DatabaseError.h"

#include <firebird/Interface.h>

namespace db {

// Access to the Firebird client library's master interface, and the translation of its
// exceptions (which are not std::exception) into ours.
class FbClient
{
public:
    static Firebird::IMaster* master();
    static Firebird::IUtil* util();
    static Firebird::IProvider* provider();

    static DatabaseError translate(const Firebird::FbException& e);

    // Runs f with a throwing status wrapper; client errors come out as DatabaseError.
    template <typename F> static auto call(F&& f)
    {
        Firebird::ThrowStatusWrapper status(master()->getStatus());
        struct Dispose
        {
            Firebird::ThrowStatusWrapper& s;
            ~Dispose() { s.dispose(); }
        } dispose{status};
        try {
            return f(&status);
        } catch (const Firebird::FbException& e) {
            throw translate(e);
        }
    }
};

} // namespace db
