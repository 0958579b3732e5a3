/*
 * Maps each numeric search code to a caption, a configuration and an optional reference data set
 * for the generic search window. Obter fills caption, configuration and reference together through
 * one local helper. The configuration's first line is the field spec and the remaining lines are
 * the statement. Codigos lists exactly the codes the switch handles, so the two must change
 * together, and codes 15 and 20 add a branch filter built from the caller's list.
 */
#include "CodigosPesquisa.h"

#include "TextoSql.h"

namespace {

// "(1, 2, 100) ": branch codes are numbers; anything else goes in quoted.
QString listaFiliais(const QStringList& filiais)
{
    QStringList itens;
    for (const QString& f : filiais) {
        const QString t = f.trimmed();
        // Each code is trimmed first, pure integers go in bare and anything else as an SQL
        // literal, so {" 1", "2 "} gives "(1, 2) " while a code such as A1 would be quoted.
        itens.append(TextoSql::Inteiro(t) ? t : TextoSql::Literal(t));
    }
    // The trailing blank separates the list from whatever follows. An empty input would give "()
    // ", which both callers avoid by testing isEmpty first.
    return QStringLiteral("(") + itens.join(QStringLiteral(", ")) + QStringLiteral(") ");
}

// Every caption and statement passes through here so accented text such as Código is read as
// UTF-8.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QList<int> CodigosPesquisa::Codigos()
{
    QList<int> codigos;
    // 0 to 42, skipping 5, which has no case in Obter: 42 codes in all.
    for (int c = 0; c <= 42; ++c)
        if (c != 5) codigos.append(c);
    return codigos;
}

CodigosPesquisa::Definicao CodigosPesquisa::Obter(int codigo, const QStringList& filiais)
{
    Definicao d;
    // Preset valid. Only the default branch resets d to a fresh Definicao, which clears valida and
    // leaves every text empty.
    d.valida = true;
    // Shared by codes 1, 2 and 6, which differ only in the IDENTIFIC_RE filter. The spec is a run
    // of Label[column:TYPE]= groups.
    const QString representantes = S("Nome[Nome_RE:STR]=CNPJ/CPF[cnpj_RE:STR]=Código[cod_RE:INT]=");
    // Shared by codes 7 and 39. Code 39 adds the as_cc = 'A' filter, and both borrow cdsCContabil.
    const QString contabil = S("Código[cod_CC:STR]=Descricao[DESC_CC:STR]=");
    // Sets all three texts at once: the spec becomes configuracao's first line and the statement
    // lines follow in order. Without ref the reference is empty, so no registration data set lends
    // its field presentation.
    auto definir = [&](const char* caption, const QString& spec, QStringList linhas, const char* ref = "") {
        d.caption = S(caption);
        d.configuracao = QStringList{spec} + linhas;
        d.referencia = S(ref);
    };
    // Each case calls definir once, and only case 13 sets another field afterwards.
    switch (codigo) {
    case 0:
        // Codes 0 and 10 both read the client table and borrow cdsCliente. Code 10 searches by
        // identifier instead of address.
        definir("Procura por cliente",
                S("Nome[nome_CL:STR]=CNPJ/CPF[cgc_CL:STR]=Cidade[cidade_CL:STR]=UF[UF_CL:STR]=Rua[rua_CL:STR]="
                  "Código[cod_CL:INT]="),
                {S("SELECT cod_CL, nome_CL, cgc_CL, cidade_CL, uf_CL, rua_CL"), S("FROM CLIENTE")}, "cdsCliente");
        break;
    case 1:
        definir("Procura por representante", representantes,
                {S("SELECT Cod_RE, Nome_RE, CNPJ_RE"), S("FROM REPRESENTANTE"), S("WHERE IDENTIFIC_RE IN ('R', 'G')")},
                "cdsRepresentante");
        break;
    case 2:
        definir("Procura por preposto", representantes,
                {S("SELECT Cod_RE, Nome_RE, CNPJ_RE"), S("FROM REPRESENTANTE"), S("WHERE IDENTIFIC_RE = 'P'")},
                "cdsRepresentante");
        break;
    case 3:
        // Codes 3 and 4 share FORNECEDOR and cdsFornecedor, and code 4 keeps only rows with
        // TIPO_FO = 'TR'.
        definir("Pesquisa por Fornecedor",
                S("Fornecedor[nome:STR]=CNPJ/CPF[cnpj_FO:STR]=Fantasia[fantas_fo:STR]=Cidade[cidade:STR]=UF[UF:STR]="
                  "Rua[rua:STR]=Bairro[bairro:STR]=Código[codigo:INT]="),
                {S("SELECT Codigo, CNPJ_FO, Nome, fantas_fo,Cidade, uf, Rua, Bairro"), S("FROM FORNECEDOR")},
                "cdsFornecedor");
        break;
    case 4:
        definir("Pesquisa por Transportadora",
                S("Transportadora[nome:STR]=CNPJ/CPF[cnpj_FO:STR]=Fantasia[fantas_fo:STR]=Cidade[cidade:STR]="
                  "UF[UF:STR]=Rua[rua:STR]=Bairro[bairro:STR]=Código[codigo:INT]="),
                {S("SELECT Codigo, CNPJ_FO, Nome, fantas_fo, Cidade, uf, Rua, Bairro"), S("FROM FORNECEDOR"),
                 S("WHERE TIPO_FO = 'TR'")},
                "cdsFornecedor");
        break;
    case 6:
        definir("Procura por Gerente", representantes,
                {S("SELECT Cod_RE, Nome_RE, CNPJ_RE"), S("FROM REPRESENTANTE"), S("WHERE IDENTIFIC_RE = 'G'")},
                "cdsRepresentante");
        break;
    case 7:
        definir("Pesquisa por Conta Contabil", contabil, {S("select COD_CC, DESC_CC"), S("from contacontabil")},
                "cdsCContabil");
        break;
    case 8:
        // group by returns each lot once, however many programme rows carry it.
        definir("Pesquisa por Lote", S("Lote[lote_po:STR]="),
                {S("select p.lote_po"), S("from programacao p"), S("group by p.lote_po")}, "cdsProgr");
        break;
    case 9:
        definir("Pesquisa por Setor", S("Codigo[cod_se:STR]=Nome[nome_se:STR]="),
                {S("select s.cod_se, s.nome_se"), S("from setor s")});
        break;
    case 10:
        definir("Pesquisa por Identificador",
                S("Nome[nome_cl:STR]=Codigo[cod_cl:STR]=Identificador[identificador_cl:STR]="),
                {S("select c.cod_cl, c.nome_cl, c.identificador_cl"), S("from cliente c")}, "cdsCliente");
        break;
    case 11:
        definir("Pesquisa por Cidades", S("Cidade[nome_ci:STR]=UF[uf_ci:STR]="),
                {S("select c.nome_ci, c.uf_ci"), S("from cidade c")}, "cdsCidade");
        break;
    case 12:
        definir("Pesquisa por UFs", S("UF[uf_uf:STR]=Descrição[desc_uf:STR]="),
                {S("select u.uf_uf, u.desc_uf"), S("from ufs u")}, "cdsUf");
        break;
    case 13:
        // Code 13 is the only one that runs on the access database. bancoAcesso is set after
        // definir because the helper leaves it untouched.
        definir("Pesquisa por Usuários", S("NOME[NOME_US:STR]="), {S("select u.nome_us"), S("from usuarios u")});
        d.bancoAcesso = true;
        break;
    case 14:
        definir("Pesquisa por Ação de Manutenção Preventiva.", S("Código[ID_MP:INT]=Descrição[DESCRICAO_MP:STR]="),
                {S("SELECT ID_MP, DESCRICAO_MP"), S("FROM MANUTENCAO_PREVENTIVA_TABELA"), S("WHERE TIPO_MP = 'A'")});
        break;
    case 15:
        // Joins Conta to Tabela for the bank description. With an empty branch list the last line
        // is an empty string; for branches 1 and 2 it reads "AND FILIAL_CO IN (1, 2) ".
        definir("Pesquisa por Contas",
                S("Código[cod_CO:STR]=Banco[desc_TA:STR]=Agência[agencia_CO:STR]=Dg[digito_Ag_CO:STR]="
                  "Conta[conta_CO:STR]=Dg[digito_CO_CO:STR]=Descrição[descricao_CO:STR]=Desativado[desativa_CO:STR]="),
                {S("SELECT cod_CO, desc_TA, agencia_CO, digito_AG_CO, conta_CO, digito_CO_CO, descricao_CO, desativa_CO"),
                 S("FROM Conta c, Tabela t WHERE c.banco_CO = t.cod_TA"), S("AND t.num_TA = '50'"),
                 filiais.isEmpty() ? QString() : S("AND FILIAL_CO IN ") + listaFiliais(filiais)});
        break;
    case 16:
        definir("Pesquisa por Facas", S("Código[cod_fc:STR]=Descrição[descricao_fc:STR]="),
                {S("SELECT cod_fc, descricao_fc"), S("FROM faca")});
        break;
    case 17:
        // distinct keeps one row per CFOP and description pair.
        definir("Pesquisa por Cfop", S("Código[cfop_cf:STR]=Descrição[natoper_cf:STR]="),
                {S("SELECT distinct cfop_cf, natoper_cf"), S("FROM cfop")});
        break;
    case 18:
        definir("Pesquisa por Formas", S("Forma[DESC_TA:STR]="),
                {S("SELECT DESC_TA"), S("FROM TABELA where NUM_TA = '10'")});
        break;
    case 19:
        definir("Pesquisa por Tipo de Documento Fiscal", S("Código[cod_td:STR]=Descrição[desc_td:STR]="),
                {S("SELECT cod_td, desc_td"), S("from tipo_docto_fiscal")});
        break;
    case 20:
        // Same branch rule as code 15, but as the only WHERE: with no branches every FILIAL row is
        // listed.
        definir("Pesquisa por Filial", S("Código[COD_FI:STR]=Nome[NOME_FI:STR]="),
                {S("SELECT COD_FI, NOME_FI"), S("from  FILIAL"),
                 filiais.isEmpty() ? QString() : S("WHERE COD_FI IN ") + listaFiliais(filiais)});
        break;
    case 21:
        definir("Pesquisa por Bloqueio de Pedido de Venda", S("Código[COD_PB:STR]=Nome[DESC_PB:STR]="),
                {S("SELECT COD_PB, DESC_PB"), S("from  PEDVENDA_BLOQUEIO")});
        break;
    case 22:
        definir("Procura por Ocorrência Bancária", S("Código[cod_OC:STR]=Banco[banco_OC:STR]=Descrição[descr_OC:STR]="),
                {S("SELECT cod_OC, banco_OC, descr_OC"), S("FROM OcorrBco")});
        break;
    case 23:
        // The left join keeps assets with no matching MPRIMA row; their description comes back
        // null.
        definir("Pesquisa Ativo Imobilizado",
                S("Item do Ativo[MPRIMA_MA:STR]=Cód.Identificador[COD_IDENTIF_MA:STR]=Descrição[DESC_MP:STR]="),
                {S("SELECT A.MPRIMA_MA, A.COD_IDENTIF_MA, M.DESC_MP"),
                 S("FROM MPRIMA_ATIVO_IMOB A LEFT JOIN MPRIMA M ON M.COD_MP = A.MPRIMA_MA")});
        break;
    case 24:
        // Codes 24 to 26 select the ID column but offer only the description in the spec.
        definir("Pesquisa Região - IPC", S("Região[DESCRICAO_RE:STR]="),
                {S("SELECT ID_RE, DESCRICAO_RE"), S("FROM TABELA_IPC_REGIAO")});
        break;
    case 25:
        definir("Pesquisa Microregião - IPC", S("Microregião[DESCRICAO_MI:STR]="),
                {S("SELECT ID_MI, DESCRICAO_MI"), S("FROM TABELA_IPC_MICROREGIAO")});
        break;
    case 26:
        definir("Pesquisa Mesoregião - IPC", S("Mesoregião[DESCRICAO_ME:STR]="),
                {S("SELECT ID_ME, DESCRICAO_ME"), S("FROM TABELA_IPC_MESOREGIAO")});
        break;
    case 27:
        definir("Pesquisa Ajustes - C197", S("Código Ajuste[COD_AJ:STR]=Descrição Ajuste[DESCR_COMPL_AJ:STR]="),
                {S("SELECT COD_AJ, DESCR_COMPL_AJ"), S("FROM SPED_EFD_TAB_AJUSTE")});
        break;
    case 28:
        definir("Pesquisa Pictograma", S("Id[ID_PI:INT]=Descrição[DESCRICAO_PI:STR]="),
                {S("SELECT P.ID_PI, P.DESCRICAO_PI"), S("FROM PICTOGRAMA P")});
        break;
    case 29:
        // The spec lists the name before Id while the statement selects Id first; the two orders
        // are set independently.
        definir("Pesquisa Motorista", S("Nome[NOME_MT:STR]=Id[ID_MT:INT]="),
                {S("SELECT M.ID_MT, M.NOME_MT"), S("FROM MOTORISTA M")});
        break;
    case 30:
        definir("Pesquisa Ativ. Econ. Cont. Prev.", S("Código[CODIGO_AE:STR]=Descrição[DESC_AE:STR]="),
                {S("SELECT M.CODIGO_AE, M.DESC_AE"), S("FROM ATIV_ECON_CONTPREV M")});
        break;
    case 31:
        definir("Pesquisa País", S("Código[COD_PA:STR]=Nome[NOME_PA:STR]="),
                {S("SELECT COD_PA, NOME_PA"), S("FROM PAIS")});
        break;
    case 32:
        definir("Pesquisa Origem Pedido de Venda", S("Código[COD_OR:STR]=Descrição[DESC_OR:STR]="),
                {S("SELECT COD_OR, DESC_OR"), S("FROM PEDVENDA_ORIGEM")});
        break;
    case 33:
        definir("Pesquisa Integrador Ecommerce", S("Id[ID_IN:INT]=Descrição[DESC_IN:STR]="),
                {S("SELECT I.ID_IN, I.DESC_IN"), S("FROM E_INTEGRACAO I")});
        break;
    case 34:
        definir("Pesquisa Equipamento Produção", S("Id[ID_EP:INT]=Descrição[DESC_EP:STR]="),
                {S("SELECT ID_EP, DESC_EP"), S("FROM EQUIPAMENTO_PROD")});
        break;
    case 35:
        definir("Pesquisa Parâmetros de Faturamento em Lote", S("Código[ID_LP:INT]=Descrição[DESCRICAO_LP:STR]="),
                {S("SELECT ID_LP, DESCRICAO_LP"), S("FROM NOTASAI_LOTE_PARAMETROS")});
        break;
    case 36:
        definir("Pesquisa Série de Faturamento das Filiais",
                S("Código[ID_FF:INT]=Descrição[DESCRICAO_FF:STR]=Filial[FILIAL_FF:INT]=Série Fiscal[SERIE_FISCAL_FF:STR]="
                  "Série Acesso[SERIE_NS_FF:STR]="),
                {S("SELECT ID_FF, DESCRICAO_FF, FILIAL_FF, SERIE_FISCAL_FF, SERIE_NS_FF"), S("FROM FILIAL_SERIE_FAT")});
        break;
    case 37:
        definir("Pesquisa Tipo Docto Título", S("Código[COD_TP:STR]=Descrição[DESC_TP:STR]="),
                {S("SELECT COD_TP, DESC_TP"), S("FROM TIPO_TITULO_CRED")});
        break;
    case 38:
        definir("Pesquisa Defeitos", S("Código[COD_DE:STR]=Descrição[DESC_DE:STR]="),
                {S("SELECT COD_DE, DESC_DE"), S("FROM DEFEITOS")});
        break;
    case 39:
        definir("Pesquisa por Conta Contabil Analitica", contabil,
                {S("select COD_CC, DESC_CC"), S("from contacontabil"), S("where as_cc = 'A'")}, "cdsCContabil");
        break;
    case 40:
        definir("Pesquisa Perfil do Integrador", S("Código[ID_PI:INT]=Descrição[DESCRICAO_PI:STR]="),
                {S("SELECT ID_PI, DESCRICAO_PI"), S("FROM E_PERFIL_INTEGRACAO")});
        break;
    case 41:
        definir("Pesquisa Carteira", S("Código[CODIGO_CA:STR]=Banco[BANCO_CA:STR]=Descrição[DESCRICAO_CA:STR]="),
                {S("SELECT CODIGO_CA, BANCO_CA, DESCRICAO_CA"), S("FROM CARTEIRA")});
        break;
    case 42:
        definir("Pesquisa Funcionários", S("Código[CODIGO_FU:STR]=Nome[NOME_FU:STR]="),
                {S("SELECT CODIGO_FU, NOME_FU"), S("FROM FUNCIONARIO")});
        break;
    // Any code outside Codigos, 5 included, returns an invalid definition with empty texts.
    default:
        d = Definicao{};
        break;
    }
    return d;
}
