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

    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    void (*easy_reset)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;

private:
    BibliotecaCurl();
    BibliotecaDinamica m_biblioteca;
};

} // namespace platform
