// Routines the executable exports by name for the suite's other programs.
//
// Calling convention, in plain C so that any language can call them:
// - texts come in as zero-terminated Windows-1252 strings; a null pointer reads as empty text;
// - a text result is returned as a pointer to a buffer owned by this module, one per routine
//   and per thread: it stays valid until the same routine is called again on the same thread,
//   and the caller copies it if it needs it longer (and never frees it);
// - `des` cleans the caller's own buffer in place and returns that same pointer.
#include "core/CpfCnpj.h"
#include "db/Win1252.h"

#include <QByteArray>

namespace {

QString entrada(const char* texto)
{
    return texto ? db::Win1252::decode(texto, static_cast<qsizetype>(qstrlen(texto))) : QString();
}

const char* guardar(QByteArray& buffer, const QString& resultado)
{
    buffer = db::Win1252::encode(resultado);
    return buffer.constData();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* desFormataCGCCPF(const char* texto)
{
    thread_local QByteArray resultado;
    return guardar(resultado, CpfCnpj::desFormataCGCCPF(entrada(texto)));
}

__attribute__((visibility("default"))) char* des(char* texto)
{
    return CpfCnpj::des(texto);
}

__attribute__((visibility("default"))) const char* formataCGCCPF(const char* texto)
{
    thread_local QByteArray resultado;
    return guardar(resultado, CpfCnpj::formataCGCCPF(entrada(texto)));
}

__attribute__((visibility("default"))) bool CgcCpfValido(const char* texto)
{
    return CpfCnpj::CgcCpfValido(entrada(texto));
}

} // extern "C"
