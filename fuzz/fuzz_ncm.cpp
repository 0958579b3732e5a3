// The NCM table's files come from a download server and the ERP service's answers from the
// network. Reading them may refuse a line or an answer, but must never crash, and what it
// accepts must be what the import can store.
#include "FuzzSupport.h"

#include "business/ArquivoNCM.h"
#include "business/ServicoNcmOmie.h"
#include "core/ESistemaError.h"

#include <QByteArray>
#include <QRegularExpression>

namespace {

bool soDigitos(const QString& texto)
{
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

void lerArquivo(const QByteArray& bytes)
{
    const QString texto = ArquivoNCM::Decodificar(bytes);
    int contadas = 0;
    for (const QString& linha : ArquivoNCM::Linhas(texto)) {
        if (++contadas > 256) break;
        FUZZ_EXIGIR(!linha.contains(QLatin1Char('\n')) && !linha.contains(QLatin1Char('\r')), linha);
        TRegNCM reg;
        if (ArquivoNCM::LerLinhaLista(linha, reg) == ArquivoNCM::Linha::Valida) {
            FUZZ_EXIGIR((reg.Codigo.size() == 4 && reg.Tipo == QLatin1String("S")) ||
                            (reg.Codigo.size() == 8 && reg.Tipo == QLatin1String("I")),
                        linha);
            FUZZ_EXIGIR(soDigitos(reg.Codigo), linha);
            FUZZ_EXIGIR(!reg.Descricao.isEmpty() && reg.Descricao == reg.DescricaoCompleta.left(100), linha);
            FUZZ_EXIGIR(!reg.DescricaoCompleta.contains(QLatin1Char('"')), linha);
        }
        QString ncm, unidade, descricao;
        if (ArquivoNCM::LerLinhaUnidade(linha, ncm, unidade, descricao) == ArquivoNCM::Linha::Valida)
            FUZZ_EXIGIR(!ncm.isEmpty() && ncm.size() <= 8 && !unidade.isEmpty() && !descricao.isEmpty(), linha);
    }
}

void lerResposta(const QByteArray& bytes)
{
    QStringList linhas;
    try {
        ServicoNcmOmie::LerResposta(bytes, linhas);
    } catch (const ESistemaError&) {
        return; // an answer that is not the list is refused with a message
    }
    // Every line written is one the list import takes as a section or an item.
    for (const QString& linha : linhas) {
        FUZZ_EXIGIR(linha.count(QLatin1Char(';')) == 1, linha);
        TRegNCM reg;
        const ArquivoNCM::Linha tipo = ArquivoNCM::LerLinhaLista(linha, reg);
        FUZZ_EXIGIR(tipo != ArquivoNCM::Linha::Malformada, linha);
        FUZZ_EXIGIR(reg.Codigo == linha.section(QLatin1Char(';'), 0, 0), linha);
        FUZZ_EXIGIR(reg.Codigo != QLatin1String("00000000"), linha);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    lerArquivo(bytes);
    lerResposta(bytes);
    return 0;
}
