// The join pruner rewrites the SQL a window built at run time, including text users typed
// into filters. It must end on any text without growing it beyond its added line breaks.
#include "FuzzSupport.h"

#include "core/SqlSaver.h"

namespace {

void verificarRemocao(const QString& texto, qsizetype posicao)
{
    const QString semGrupo = SqlSaver::RemoverParenteses(texto, posicao);
    FUZZ_EXIGIR(semGrupo.size() <= texto.size(), texto);
    if (posicao < 0 || posicao >= texto.size()) {
        FUZZ_EXIGIR(semGrupo == texto, texto);
        return;
    }
    // Only groups from the position on are removed: what comes before stays as it was.
    FUZZ_EXIGIR(semGrupo.left(posicao) == texto.left(posicao), texto);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& texto : {fuzz::comoUtf8(data, size), fuzz::comoWin1252(data, size)}) {
        const QString otimizado = SqlSaver::OtimizarSQL(texto);
        // A line break goes in before each join and "where" (five letters at least); nothing else grows.
        FUZZ_EXIGIR(otimizado.size() <= texto.size() + 2 * (texto.size() / 5 + 1), texto);
        // Saved queries are pruned again when they are reopened.
        SqlSaver::OtimizarSQL(otimizado);

        // The pruner itself starts at an opening parenthesis; any other place is allowed too.
        int aberturas = 0;
        for (qsizetype p = texto.indexOf(QLatin1Char('(')); p >= 0 && aberturas < 8;
             p = texto.indexOf(QLatin1Char('('), p + 1), ++aberturas)
            verificarRemocao(texto, p);
        for (const qsizetype p : {qsizetype(-1), qsizetype(0), texto.size() / 2, texto.size() - 1, texto.size()})
            verificarRemocao(texto, p);
    }
    return 0;
}
