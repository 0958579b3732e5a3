#pragma once

#include <QString>

// Kinds of data a search combo edit can look up; each has one entry in the search
// registry. The names are stored in window definitions, so they keep these spellings.
enum TWQTabelaPesquisa : unsigned char {
    tpAcaoManut, tpAcerto, tpAgenciaBancaria, tpCfop, tpContas, tpCidades, tpContaContabil,
    tpCondicaoPagamento, tpCliente, tpFacas, tpFormas, tpFornecedor, tpGerente, tpIdentificador,
    tpMateriaPrima, tpLote, tpOcorrBanco, tpPadronizacao, tpPedVenda, tpPreposto, tpProduto,
    tpRepresentante, tpSetor, tpTabelas, tpTerceirizado, tpTabelaPreco, tpTransportadora, tpUF,
    tpUsuario, tpProdCli, tpFornecedorSinc, tpTipoDoctoFiscal, tpTipoTituloCred, tpFilial,
    tpPedVendaBloqueio, tpPedCompra, tpNCM, tpRepresPrepGerente, tpIdentifAtivo, tpIPCRegiao,
    tpIPCMicroregiao, tpIPCMesoregiao, tpCodAjusteC197, tpPictograma, tpMotoristas, tpMunicipioIBGE,
    tpPais, tpOrigemPed, tpAtivEconContPrev, tpIntegracao, tpEquipamentoProducao, tpParametroFaturLote,
    tpFilialSerieFat, tpDefeitos, tpFornecTransp, tpContaContabAnalitica, tpPerfilIntegrador,
    tpCarteira, tpFuncionarios
};

constexpr int kQuantidadeTabelasPesquisa = static_cast<int>(tpFuncionarios) + 1;

// The value's name as window definitions store it ("tpCliente"); empty when out of range.
QString NomeTabelaPesquisa(TWQTabelaPesquisa tabela);
