#pragma once

#include "db/Win1252.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Outside text reaches us either as UTF-8 (typed, pasted) or as the suite's Windows-1252
// (files, scanner wedges); both decodings of every input are tried.
inline QString comoUtf8(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString comoWin1252(const uint8_t* data, size_t size)
{
    return db::Win1252::decode(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A broken property is a finding like a crash: abort so the fuzzer keeps the input.
[[noreturn]] inline void falha(const char* propriedade, const QString& entrada)
{
    std::fprintf(stderr, "property broken: %s\ninput: %s\n", propriedade, qPrintable(entrada));
    std::abort();
}

#define FUZZ_EXIGIR(cond, entrada)                                                                                     \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::fuzz::falha(#cond, entrada);                                                                             \
    } while (0)

} // namespace fuzz
