#include "BibliotecaCurl.h"

#include <cstdarg>

namespace platform {

// The runtime library of Debian's libcurl4 (the ABI the headers describe).
BibliotecaCurl::BibliotecaCurl() : m_biblioteca("libcurl.so.4")
{
    m_biblioteca.resolver("curl_global_init", global_init);
    m_biblioteca.resolver("curl_easy_init", easy_init);
    m_biblioteca.resolver("curl_easy_cleanup", easy_cleanup);
    m_biblioteca.resolver("curl_easy_reset", easy_reset);
    m_biblioteca.resolver("curl_easy_setopt", easy_setopt);
    m_biblioteca.resolver("curl_easy_getinfo", easy_getinfo);
    m_biblioteca.resolver("curl_easy_perform", easy_perform);
    m_biblioteca.resolver("curl_easy_strerror", easy_strerror);
    m_biblioteca.resolver("curl_slist_append", slist_append);
    m_biblioteca.resolver("curl_slist_free_all", slist_free_all);
}

const BibliotecaCurl& BibliotecaCurl::instancia()
{
    static const BibliotecaCurl curl; // thread-safe first use
    return curl;
}

} // namespace platform

using platform::BibliotecaCurl;

// The functions of libcurl the program calls, forwarded. Without the library a transfer
// cannot start: curl_easy_init answers null, which every caller reports.
extern "C" {

CURLcode curl_global_init(long flags)
{
    const BibliotecaCurl& c = BibliotecaCurl::instancia();
    return c.carregada() ? c.global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init()
{
    const BibliotecaCurl& c = BibliotecaCurl::instancia();
    return c.carregada() ? c.easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* curl)
{
    if (curl && BibliotecaCurl::instancia().carregada())
        BibliotecaCurl::instancia().easy_cleanup(curl);
}

void curl_easy_reset(CURL* curl)
{
    if (curl && BibliotecaCurl::instancia().carregada())
        BibliotecaCurl::instancia().easy_reset(curl);
}

// One argument follows the option; its type is given by the option's number range, as
// in libcurl's own headers.
// The name in parentheses: libcurl's headers make it a macro that checks the types.
CURLcode(curl_easy_setopt)(CURL* curl, CURLoption opcao, ...)
{
    const BibliotecaCurl& c = BibliotecaCurl::instancia();
    if (!c.carregada())
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, opcao);
    CURLcode r;
    if (opcao < CURLOPTTYPE_OBJECTPOINT)
        r = c.easy_setopt(curl, opcao, va_arg(args, long));
    else if (opcao < CURLOPTTYPE_FUNCTIONPOINT)
        r = c.easy_setopt(curl, opcao, va_arg(args, void*));
    else if (opcao < CURLOPTTYPE_OFF_T)
        r = c.easy_setopt(curl, opcao, va_arg(args, void (*)()));
    else if (opcao < CURLOPTTYPE_BLOB)
        r = c.easy_setopt(curl, opcao, va_arg(args, curl_off_t));
    else
        r = c.easy_setopt(curl, opcao, va_arg(args, void*));
    va_end(args);
    return r;
}

// Every piece of information is read through one pointer.
CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...)
{
    const BibliotecaCurl& c = BibliotecaCurl::instancia();
    if (!c.carregada())
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* destino = va_arg(args, void*);
    va_end(args);
    return c.easy_getinfo(curl, info, destino);
}

CURLcode curl_easy_perform(CURL* curl)
{
    const BibliotecaCurl& c = BibliotecaCurl::instancia();
    return c.carregada() ? c.easy_perform(curl) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode codigo)
{
    const BibliotecaCurl& c = BibliotecaCurl::instancia();
    return c.carregada() ? c.easy_strerror(codigo) : "libcurl could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* lista, const char* texto)
{
    const BibliotecaCurl& c = BibliotecaCurl::instancia();
    return c.carregada() ? c.slist_append(lista, texto) : nullptr;
}

void curl_slist_free_all(curl_slist* lista)
{
    if (lista && BibliotecaCurl::instancia().carregada())
        BibliotecaCurl::instancia().slist_free_all(lista);
}

} // extern "C"
