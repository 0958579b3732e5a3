#pragma once

#include "BibliotecaDinamica.h"

#include <curl/curl.h>

namespace platform {

// libcurl, opened the first time a transfer needs it rather than when the program starts.
// Loading it with the program costs every start several milliseconds (its TLS, SSH, LDAP
// and Kerberos libraries and their initialisation) for windows that only some users open.
// The program's code calls the usual curl_* functions; this file defines the ones it uses
// and forwards them to the library, so libcurl's own headers, with their type checks of
// curl_easy_setopt, stay in force at every call site.
class BibliotecaCurl
{
public:
    // The library's functions, resolved once; not to be called unless carregada().
    static const BibliotecaCurl& instancia();

    bool carregada() const { return m_biblioteca.usavel(); }
    QString erro() const { return m_biblioteca.erro(); }

    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_reset) easy_reset = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

private:
    BibliotecaCurl();
    BibliotecaDinamica m_biblioteca;
};

} // namespace platform
