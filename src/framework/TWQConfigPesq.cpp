/*
 * Maps each kind of searchable data to the spelling of its enum value, and keeps the search
 * registry: an ordered list of the window, grid and key field that serve each kind.
 */
#include "TWQConfigPesq.h"

#include <array>

QString NomeTabelaPesquisa(TWQTabelaPesquisa tabela)
{
    // The spellings follow the enum order index for index; for example, tpCliente has value 8 and
    // reads nomes[8].
    static const std::array<const char*, kQuantidadeTabelasPesquisa> nomes{
        "tpAcaoManut", "tpAcerto", "tpAgenciaBancaria", "tpCfop", "tpContas", "tpCidades", "tpContaContabil",
        "tpCondicaoPagamento", "tpCliente", "tpFacas", "tpFormas", "tpFornecedor", "tpGerente",
        "tpIdentificador", "tpMateriaPrima", "tpLote", "tpOcorrBanco", "tpPadronizacao", "tpPedVenda",
        "tpPreposto", "tpProduto", "tpRepresentante", "tpSetor", "tpTabelas", "tpTerceirizado",
        "tpTabelaPreco", "tpTransportadora", "tpUF", "tpUsuario", "tpProdCli", "tpFornecedorSinc",
        "tpTipoDoctoFiscal", "tpTipoTituloCred", "tpFilial", "tpPedVendaBloqueio", "tpPedCompra", "tpNCM",
        "tpRepresPrepGerente", "tpIdentifAtivo", "tpIPCRegiao", "tpIPCMicroregiao", "tpIPCMesoregiao",
        "tpCodAjusteC197", "tpPictograma", "tpMotoristas", "tpMunicipioIBGE", "tpPais", "tpOrigemPed",
        "tpAtivEconContPrev", "tpIntegracao", "tpEquipamentoProducao", "tpParametroFaturLote",
        "tpFilialSerieFat", "tpDefeitos", "tpFornecTransp", "tpContaContabAnalitica", "tpPerfilIntegrador",
        "tpCarteira", "tpFuncionarios"};
    const int i = static_cast<int>(tabela);
    // The enum type is unsigned, so only the upper bound needs checking. A value cast in from
    // beyond the last kind gives an empty text.
    return i < kQuantidadeTabelasPesquisa ? QString::fromLatin1(nomes[static_cast<size_t>(i)]) : QString();
}

TWQConfigPesq::TWQConfigPesq(QObject* owner) : QObject(owner) {}

void TWQConfigPesq::Adicionar(TWQTabelaPesquisa tabela, const QString& classeForm, const QString& nomeGrid,
                              const QString& campoChave)
{
    // Duplicates are not rejected, and Localizar only ever returns the first entry of a kind.
    m_entradas.append(TFormPesquisa{tabela, classeForm, nomeGrid, campoChave});
}

std::optional<TFormPesquisa> TWQConfigPesq::Localizar(TWQTabelaPesquisa tabela) const
{
    for (const TFormPesquisa& e : m_entradas)
        if (e.Tabela == tabela) return e;
    // A kind that was never registered gives no value rather than a default entry.
    return std::nullopt;
}
