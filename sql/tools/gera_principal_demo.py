#!/usr/bin/env python3
"""Writes sql/principal_demo.sql, the demo data of the main database.

The file holds literal INSERT statements only. The unit boxes and the stock
balances are drawn from a fixed random seed, so running this again gives the
same file byte for byte. Output is Windows-1252 with LF line ends, like the
other scripts of sql/.

Usage: python3 sql/tools/gera_principal_demo.py [output file]
"""

import os
import random
import sys

SEED = 20250310

# stock branch of the demo (PARAM GAVINET/FILIAL_ESTOQUE)
FILIAL = 1

BRANCHES = [
    (1, "MATRIZ", "FRANCA", "SP"),
    (2, "FILIAL NOVA SERRANA", "NOVA SERRANA", "MG"),
    (100, "LOJA DE FÁBRICA", "FRANCA", "SP"),
]

# list 70 of TABELA: brands
BRANDS = [
    ("01", "PASSO FIRME"),
    ("02", "CALÇADOS AURORA"),
    ("03", "TERRA BRASIL"),
    ("04", "PÉ DE VENTO"),
    ("05", "URBANO"),
]
BRAND_DESC = dict(BRANDS)

OTHER_LISTS = [
    ("20", "001", "PRETO"),
    ("20", "002", "MARROM"),
    ("20", "003", "BRANCO"),
    ("20", "004", "AZUL MARINHO"),
    ("30", "01", "MASCULINA"),
    ("30", "02", "FEMININA"),
    ("30", "03", "INFANTIL"),
    ("30", "04", "SEGURANÇA"),
]

# code, description, brand code, first size, last size, NCM, patterns
PRODUCTS = [
    ("1001", "SAPATO SOCIAL MASCULINO EM COURO", "01", 37, 44, "64035900",
     [("001", "PRETO"), ("002", "MARROM CAFÉ")]),
    ("1002", "BOTA FEMININA CANO MÉDIO", "02", 33, 39, "64039190",
     [("001", "PRETO"), ("002", "CONHAQUE"), ("003", "CAMURÇA AREIA")]),
    ("1003", "SANDÁLIA RASTEIRA TRANÇADA", "04", 33, 39, "64035900",
     [("001", "NATURAL"), ("002", "DOURADO")]),
    ("1004", "TÊNIS ESPORTIVO CORRIDA", "03", 34, 44, "64041900",
     [("001", "BRANCO/AZUL"), ("002", "PRETO/VERMELHO"), ("003", "CINZA")]),
    ("1005", "MOCASSIM DRIVE EM CAMURÇA", "05", 37, 44, "64035900",
     [("001", "AZUL MARINHO"), ("002", "CARAMELO")]),
    ("1006", "SAPATILHA BAILARINA", "02", 33, 38, "64029990",
     [("001", "NUDE"), ("002", "VERNIZ PRETO")]),
    ("1007", "CHINELO DE DEDO BORRACHA", "03", 33, 44, "64022000",
     [("001", "VERDE/AMARELO"), ("002", "AZUL")]),
    ("1008", "BOTINA DE SEGURANÇA COM BICO DE AÇO", "01", 37, 44, "64039190",
     [("001", "PRETO"), ("002", "CASTANHO")]),
    ("1009", "SCARPIN SALTO ALTO", "04", 33, 39, "64035900",
     [("001", "VERNIZ VERMELHO"), ("002", "PRETO FOSCO"), ("003", "NUDE")]),
    ("1010", "PAPETE INFANTIL VELCRO", "05", 33, 36, "64029990",
     [("001", "ROSA"), ("002", "AZUL CÉU")]),
]
PRODUCT = {p[0]: p for p in PRODUCTS}

# Hand-made boxes, one per situation the posting windows must handle.
# barcode, product, pattern, size, brand description as printed on the box
SPECIAL_BOXES = [
    (123, "1001", "001", "39", "PASSO FIRME"),         # stock 10
    (124, "1001", "001", "40", "PASSO FIRME"),         # stock 0
    (125, "1001", "002", "41", "PASSO FIRME"),         # stock exactly 1
    (126, "1002", "001", "36", "CALÇADOS AURORA"),     # stock 3, all reserved
    (127, "1002", "001", "37", "CALÇADOS AURORA"),     # stock 5, 2 reserved
    (128, "1003", "001", "38", "MARCA ANTIGA"),        # unknown brand, stock under '01'
    (129, "1003", "002", "35", "PÉ DE VENTO"),         # no stock row at all
    (999, "9999", "001", "40", "URBANO"),              # product missing from PRODUTO
    (1000, "1004", "001", "42", "TERRA BRASIL"),       # entry posted
    (1001, "1004", "001", "42", "TERRA BRASIL"),       # entry posted
    (1002, "1004", "001", "43", "TERRA BRASIL"),       # entry and exit posted
    (1099, "1007", "001", "40", "LINHA DESCONTINUADA"),  # unknown brand, no '01' stock
    (789100000000000000, "1005", "001", "40", "URBANO"),  # 18 digits, stock 6, 2 reserved
    (123456789012345678, "1005", "002", "41", "URBANO"),  # 18 digits, stock 2
]

# final branch-1 balances of the hand-made stock keys
# (product, pattern, size, brand code) -> balance
SPECIAL_STOCK = {
    ("1001", "001", "39", "01"): 10,
    ("1001", "001", "40", "01"): 0,
    ("1001", "002", "41", "01"): 1,
    ("1002", "001", "36", "02"): 3,
    ("1002", "001", "37", "02"): 5,
    ("1003", "001", "38", "01"): 4,
    ("1004", "001", "42", "03"): 2,
    ("1004", "001", "43", "03"): 3,
    ("1005", "001", "40", "05"): 6,
    ("1005", "002", "41", "05"): 2,
}

# balances in the other branches: (branch, product, pattern, size, brand) -> qty
OTHER_BRANCH_STOCK = {
    (2, "1001", "001", "39", "01"): 5,
    (2, "1004", "001", "42", "03"): 7,
    (2, "1005", "001", "40", "05"): 3,
    (100, "1001", "001", "39", "01"): 3,
    (100, "1009", "001", "36", "04"): 2,
}

# grid stock (not unit boxes): 12 assorted pairs per grid "0001"
GRID_STOCK = ("1006", "001", "**", "0001", "02", 24)

# boxes whose entry (and, for 1002, exit) is already posted
SPECIAL_ENTRIES = [1000, 1001, 1002]
SPECIAL_EXITS = [1002]

N_SHORT = 96      # barcodes 1003..1098
N_EAN = 190       # 13-digit EAN-like barcodes
N_GEN_ENTRIES = 12

TIPOMOV = "BP"


def ean13(first12):
    digits = [int(c) for c in first12]
    total = sum(d * (3 if i % 2 else 1) for i, d in enumerate(digits))
    return first12 + str((10 - total % 10) % 10)


def q(text):
    """SQL string literal."""
    if text is None:
        return "NULL"
    return "'" + text.replace("'", "''") + "'"


def generated_boxes(rng, special_keys):
    codes = list(range(1003, 1003 + N_SHORT))
    codes += [int(ean13("7891234" + "%05d" % (i * 7 + 3))) for i in range(N_EAN)]
    boxes = []
    for code in codes:
        while True:
            prod = rng.choice(PRODUCTS)
            pattern = rng.choice(prod[6])[0]
            size = "%02d" % rng.randint(prod[3], prod[4])
            key = (prod[0], pattern, size, prod[2])
            if key not in special_keys:
                break
        boxes.append((code, prod[0], pattern, size, BRAND_DESC[prod[2]]))
    return boxes


def brand_code(desc):
    for code, d in BRANDS:
        if d == desc:
            return code
    return "01"


def demo_report_definition(name):
    """The stored definition of a standard report: the day's movements grouped by
    product, with group and report totals and page numbers. ASCII JSON (non-ASCII
    escaped), free of ';' and '^' as the script format asks."""
    import json

    def memo(nome, x, y, largura, texto, alin=None, negrito=False, tamanho=None, formato=None):
        o = {"tipo": "Memo", "nome": nome, "x": x, "y": y, "largura": largura, "altura": 5, "texto": texto}
        if alin:
            o["alinhamento"] = alin
        if negrito or tamanho:
            o["fonte"] = {"nome": "Arial", "tamanho": tamanho or 10, "negrito": negrito, "italico": False}
        if formato:
            o["formato"] = formato
        return o

    ds = 'frxDBDataset1."%s"'
    f = lambda c: "[" + ds % c + "]"
    line = {"tipo": "Line", "nome": "Line1", "x": 0, "y": 5.5, "largura": 190, "altura": 0, "espessura": 0.3}
    bands = [
        {"tipo": "ReportTitle", "nome": "ReportTitle1", "altura": 16, "objetos": [
            memo("mmEmpresa", 0, 0, 190, "[NOME_EMPRESA]", "centro", True, 12),
            memo("mmTitulo", 0, 7, 190, "[TITULO_RELATORIO]", "centro", True, 11)]},
        {"tipo": "PageHeader", "nome": "PageHeader1", "altura": 7, "objetos": [
            memo("mmCabHora", 0, 0, 20, "Hora", negrito=True),
            memo("mmCabCaixa", 20, 0, 45, "Caixa", negrito=True),
            memo("mmCabPadron", 65, 0, 20, "Padr\u00e3o", negrito=True),
            memo("mmCabMarca", 85, 0, 20, "Marca", negrito=True),
            memo("mmCabNumero", 105, 0, 20, "N\u00famero", negrito=True),
            memo("mmCabFilial", 125, 0, 20, "Filial", negrito=True),
            memo("mmCabQtde", 160, 0, 30, "Pares", "direita", True), line]},
        {"tipo": "GroupHeader", "nome": "GroupHeader1", "altura": 6, "condicao": ds % "PROD_MV", "manterJunto": True,
         "objetos": [memo("mmProduto", 0, 0, 190, "Produto: " + f("PROD_MV"), negrito=True)]},
        {"tipo": "MasterData", "nome": "MasterData1", "altura": 5, "dataset": "frxDBDataset1", "objetos": [
            memo("mmHora", 0, 0, 20, "[FormatDateTime('hh:nn', " + ds % "DATA_MV" + ")]"),
            memo("mmCaixa", 20, 0, 45, f("CODIGO_CXUNIT_MV")),
            memo("mmPadron", 65, 0, 20, f("PADRON_MV")),
            memo("mmMarca", 85, 0, 20, f("MARCA_MV")),
            memo("mmNumero", 105, 0, 20, f("NUMERACAO_MV")),
            memo("mmFilial", 125, 0, 20, f("FILIAL_MV")),
            memo("mmQtde", 160, 0, 30, f("QTDE_MV"), "direita")]},
        {"tipo": "GroupFooter", "nome": "GroupFooter1", "altura": 7, "objetos": [
            memo("mmTotalProduto", 60, 0, 130, "Total do produto " + f("PROD_MV") + ": [SUM(" + ds % "QTDE_MV" + ")] pares",
                 "direita", True)]},
        {"tipo": "ReportSummary", "nome": "ReportSummary1", "altura": 8, "objetos": [
            memo("mmTotalGeral", 60, 1, 130, "Total do dia: [SUM(" + ds % "QTDE_MV" + ")] pares em [COUNT()] caixas",
                 "direita", True)]},
        {"tipo": "PageFooter", "nome": "PageFooter1", "altura": 6, "objetos": [
            memo("mmData", 0, 0, 90, "[FormatDateTime('dd/mm/yyyy hh:nn', NOW())]"),
            memo("mmPagina", 100, 0, 90, "P\u00e1gina [Page#] de [TotalPages#]", "direita")]},
    ]
    d = {"formato": "gavinet-relatorio", "versao": 1, "nome": name,
         "datasets": [{"nome": "frxDBDataset1"}],
         "paginas": [{"nome": "Page1", "largura": 210, "altura": 297, "margemEsquerda": 10, "margemDireita": 10,
                      "margemSuperior": 10, "margemInferior": 10, "bandas": bands}]}
    text = json.dumps(d, ensure_ascii=True, separators=(",", ":"))
    assert ";" not in text and "^" not in text
    return text
# Registration tables of the lookup windows: fixed rows, appended after everything else.
PESQUISAS_DEMO = r"""
/* =====================================================================
   Registration tables of the lookup windows and of the generic search
   window's search codes: a few rows each, so that every search finds
   something. Accented names and an apostrophe (D'AVILA) are on purpose.
   ===================================================================== */

INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('10', '01', 'FORMA BICO FINO');
INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('10', '02', 'FORMA QUADRADA');
INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('10', '03', 'FORMA REDONDA ANATÔMICA');
INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('50', '001', 'BANCO DO BRASIL');
INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('50', '237', 'BRADESCO');
INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('50', '341', 'ITAÚ UNIBANCO');
INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('06', '01', 'SAPATOS');
INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('06', '02', 'SANDÁLIAS');
INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('06', '03', 'TAMANCOS D''ÁGUA');

INSERT INTO REPRESENTANTE (COD_RE, NOME_RE, CNPJ_RE, CIDADE_RE, IDENTIFIC_RE, FANTASIA_RE, EMAIL_RE) VALUES (1, 'JOSÉ CARLOS REPRESENTAÇÕES', '12.345.678/0001-95', 'FRANCA', 'R', 'JC REPRESENTAÇÕES', 'jose.carlos@jcrepresentacoes.example');
INSERT INTO REPRESENTANTE (COD_RE, NOME_RE, CNPJ_RE, CIDADE_RE, IDENTIFIC_RE, FANTASIA_RE, EMAIL_RE) VALUES (2, 'ANA PAULA VENDAS', '23.456.789/0001-06', 'BELO HORIZONTE', 'R', 'ANA PAULA', 'Ana.Paula@AnaPaulaVendas.example');
INSERT INTO REPRESENTANTE (COD_RE, NOME_RE, CNPJ_RE, CIDADE_RE, IDENTIFIC_RE) VALUES (3, 'MÁRCIO PREPOSTO', '111.444.777-35', 'FRANCA', 'P');
INSERT INTO REPRESENTANTE (COD_RE, NOME_RE, CNPJ_RE, CIDADE_RE, IDENTIFIC_RE) VALUES (4, 'GERALDO GERENTE DE VENDAS', '34.567.890/0001-17', 'SÃO PAULO', 'G');

INSERT INTO CLIENTE (COD_CL, NOME_CL, CGC_CL, CIDADE_CL, UF_CL, RUA_CL, IDENTIFICADOR_CL, REPRES_CL, GVENDAS_CL, PREPOS_CL, EMAIL_CL) VALUES (1, 'SAPATARIA CENTRAL LTDA', '45.678.901/0001-28', 'SÃO PAULO', 'SP', 'RUA AUGUSTA, 100', 'CENTRAL', 1, 4, 3, 'compras@sapatariacentral.example');
INSERT INTO CLIENTE (COD_CL, NOME_CL, CGC_CL, CIDADE_CL, UF_CL, RUA_CL, IDENTIFICADOR_CL, REPRES_CL, GVENDAS_CL, PREPOS_CL) VALUES (2, 'CALÇADOS D''AVILA LTDA', '56.789.012/0001-39', 'SANTA BÁRBARA D''OESTE', 'SP', 'AVENIDA BRASIL, 2000', 'DAVILA', 1, 4, NULL);
INSERT INTO CLIENTE (COD_CL, NOME_CL, CGC_CL, CIDADE_CL, UF_CL, RUA_CL, IDENTIFICADOR_CL, REPRES_CL, GVENDAS_CL, PREPOS_CL, EMAIL_CL) VALUES (3, 'LOJA PÉ QUENTE', '67.890.123/0001-40', 'BELO HORIZONTE', 'MG', 'RUA DA BAHIA, 5', 'PEQUENTE', 2, 4, NULL, 'Contato@LojaPeQuente.example');
INSERT INTO CLIENTE (COD_CL, NOME_CL, CGC_CL, CIDADE_CL, UF_CL, RUA_CL, IDENTIFICADOR_CL, REPRES_CL, GVENDAS_CL, PREPOS_CL, EMAIL_CL) VALUES (4, 'MAGAZINE SÃO JOÃO', '78.901.234/0001-51', 'SÃO JOÃO DEL REI', 'MG', 'PRAÇA DA MATRIZ, 12', 'SAOJOAO', 2, 4, 3, 'magazine@saojoao.example');
INSERT INTO CLIENTE (COD_CL, NOME_CL, CGC_CL, CIDADE_CL, UF_CL, RUA_CL, IDENTIFICADOR_CL, REPRES_CL, GVENDAS_CL, PREPOS_CL) VALUES (5, 'BOTAS DO SUL COMÉRCIO', '89.012.345/0001-62', 'PORTO ALEGRE', 'RS', 'RUA DOS ANDRADAS, 77', 'BOTASSUL', 1, 4, NULL);

INSERT INTO FORNECEDOR (CODIGO, CNPJ_FO, NOME, FANTAS_FO, CIDADE, UF, RUA, BAIRRO, TIPO_FO, E_MAIL) VALUES (10, '01.234.567/0001-89', 'CURTUME FRANCANO LTDA', 'CURTUME FRANCANO', 'FRANCA', 'SP', 'RUA DO COURO, 10', 'DISTRITO INDUSTRIAL', 'FO', 'vendas@curtumefrancano.example');
INSERT INTO FORNECEDOR (CODIGO, CNPJ_FO, NOME, FANTAS_FO, CIDADE, UF, RUA, BAIRRO, TIPO_FO, E_MAIL) VALUES (25, '12.345.000/0001-70', 'SOLADOS NOVA SERRANA S.A.', 'SOLADOS NS', 'NOVA SERRANA', 'MG', 'AVENIDA DAS FÁBRICAS, 500', 'CENTRO', 'FO', 'Pedidos@SoladosNS.example');
INSERT INTO FORNECEDOR (CODIGO, CNPJ_FO, NOME, FANTAS_FO, CIDADE, UF, RUA, BAIRRO, TIPO_FO) VALUES (30, '23.456.000/0001-81', 'TRANSPORTADORA RÁPIDO SUL', 'RÁPIDO SUL', 'SÃO PAULO', 'SP', 'RODOVIA ANHANGUERA, KM 20', 'JARAGUÁ', 'TR');
INSERT INTO FORNECEDOR (CODIGO, CNPJ_FO, NOME, FANTAS_FO, CIDADE, UF, RUA, BAIRRO, TIPO_FO) VALUES (31, '34.567.000/0001-92', 'EXPRESSO D''OESTE TRANSPORTES', 'EXPRESSO D''OESTE', 'FRANCA', 'SP', 'RUA DOS CAMINHÕES, 3', 'VILA NOVA', 'TR');

INSERT INTO CONTACONTABIL (COD_CC, DESC_CC, AS_CC) VALUES ('1', 'ATIVO', 'S');
INSERT INTO CONTACONTABIL (COD_CC, DESC_CC, AS_CC) VALUES ('101', 'ATIVO CIRCULANTE', 'S');
INSERT INTO CONTACONTABIL (COD_CC, DESC_CC, AS_CC) VALUES ('10101001', 'CAIXA GERAL', 'A');
INSERT INTO CONTACONTABIL (COD_CC, DESC_CC, AS_CC) VALUES ('10101002', 'BANCOS CONTA MOVIMENTO', 'A');

INSERT INTO PROGRAMACAO (ID_PO, LOTE_PO, PROD_PO, QTDE_PO) VALUES (1, '2401', '1001', 120);
INSERT INTO PROGRAMACAO (ID_PO, LOTE_PO, PROD_PO, QTDE_PO) VALUES (2, '2401', '1002', 60);
INSERT INTO PROGRAMACAO (ID_PO, LOTE_PO, PROD_PO, QTDE_PO) VALUES (3, '2402', '1003', 90);
INSERT INTO PROGRAMACAO (ID_PO, LOTE_PO, PROD_PO, QTDE_PO) VALUES (4, '2403', '1004', 30);

INSERT INTO SETOR (COD_SE, NOME_SE) VALUES ('01', 'CORTE');
INSERT INTO SETOR (COD_SE, NOME_SE) VALUES ('02', 'COSTURA');
INSERT INTO SETOR (COD_SE, NOME_SE) VALUES ('03', 'MONTAGEM');
INSERT INTO SETOR (COD_SE, NOME_SE) VALUES ('04', 'EXPEDIÇÃO');

INSERT INTO CIDADE (NOME_CI, UF_CI) VALUES ('FRANCA', 'SP');
INSERT INTO CIDADE (NOME_CI, UF_CI) VALUES ('SÃO PAULO', 'SP');
INSERT INTO CIDADE (NOME_CI, UF_CI) VALUES ('SÃO JOÃO DEL REI', 'MG');
INSERT INTO CIDADE (NOME_CI, UF_CI) VALUES ('NOVA SERRANA', 'MG');
INSERT INTO CIDADE (NOME_CI, UF_CI) VALUES ('SANTA BÁRBARA D''OESTE', 'SP');
INSERT INTO CIDADE (NOME_CI, UF_CI) VALUES ('BELO HORIZONTE', 'MG');

INSERT INTO UFS (UF_UF, DESC_UF) VALUES ('SP', 'SÃO PAULO');
INSERT INTO UFS (UF_UF, DESC_UF) VALUES ('MG', 'MINAS GERAIS');
INSERT INTO UFS (UF_UF, DESC_UF) VALUES ('RS', 'RIO GRANDE DO SUL');
INSERT INTO UFS (UF_UF, DESC_UF) VALUES ('CE', 'CEARÁ');

INSERT INTO MANUTENCAO_PREVENTIVA_TABELA (ID_MP, DESCRICAO_MP, TIPO_MP) VALUES (1, 'LUBRIFICAR ROLAMENTOS', 'A');
INSERT INTO MANUTENCAO_PREVENTIVA_TABELA (ID_MP, DESCRICAO_MP, TIPO_MP) VALUES (2, 'TROCAR CORREIA DA MÁQUINA', 'A');
INSERT INTO MANUTENCAO_PREVENTIVA_TABELA (ID_MP, DESCRICAO_MP, TIPO_MP) VALUES (3, 'SEMANAL', 'P');

INSERT INTO CONTA (COD_CO, BANCO_CO, AGENCIA_CO, DIGITO_AG_CO, CONTA_CO, DIGITO_CO_CO, DESCRICAO_CO, DESATIVA_CO, FILIAL_CO) VALUES ('01', '001', '0123', '4', '45678', '9', 'MOVIMENTO MATRIZ', 'N', 1);
INSERT INTO CONTA (COD_CO, BANCO_CO, AGENCIA_CO, DIGITO_AG_CO, CONTA_CO, DIGITO_CO_CO, DESCRICAO_CO, DESATIVA_CO, FILIAL_CO) VALUES ('02', '237', '3456', '1', '98765', '0', 'COBRANÇA MATRIZ', 'N', 1);
INSERT INTO CONTA (COD_CO, BANCO_CO, AGENCIA_CO, DIGITO_AG_CO, CONTA_CO, DIGITO_CO_CO, DESCRICAO_CO, DESATIVA_CO, FILIAL_CO) VALUES ('03', '341', '0789', '2', '11223', '3', 'MOVIMENTO NOVA SERRANA', 'N', 2);
INSERT INTO CONTA (COD_CO, BANCO_CO, AGENCIA_CO, DIGITO_AG_CO, CONTA_CO, DIGITO_CO_CO, DESCRICAO_CO, DESATIVA_CO, FILIAL_CO) VALUES ('04', '001', '0123', '4', '99887', '1', 'LOJA DE FÁBRICA', 'S', 100);

INSERT INTO FACA (COD_FC, DESCRICAO_FC) VALUES ('F001', 'FACA GÁSPEA 39');
INSERT INTO FACA (COD_FC, DESCRICAO_FC) VALUES ('F002', 'FACA TALONETE 40');
INSERT INTO FACA (COD_FC, DESCRICAO_FC) VALUES ('F003', 'FACA FORRO 41');

INSERT INTO CFOP (CFOP_CF, NATOPER_CF) VALUES ('5101', 'VENDA DE PRODUÇÃO DO ESTABELECIMENTO');
INSERT INTO CFOP (CFOP_CF, NATOPER_CF) VALUES ('6101', 'VENDA DE PRODUÇÃO DO ESTABELECIMENTO');
INSERT INTO CFOP (CFOP_CF, NATOPER_CF) VALUES ('5202', 'DEVOLUÇÃO DE COMPRA PARA COMERCIALIZAÇÃO');
INSERT INTO CFOP (CFOP_CF, NATOPER_CF) VALUES ('1101', 'COMPRA PARA INDUSTRIALIZAÇÃO');

INSERT INTO TIPO_DOCTO_FISCAL (COD_TD, DESC_TD) VALUES ('01', 'NOTA FISCAL');
INSERT INTO TIPO_DOCTO_FISCAL (COD_TD, DESC_TD) VALUES ('55', 'NOTA FISCAL ELETRÔNICA');
INSERT INTO TIPO_DOCTO_FISCAL (COD_TD, DESC_TD) VALUES ('57', 'CONHECIMENTO DE TRANSPORTE ELETRÔNICO');

INSERT INTO PEDVENDA_BLOQUEIO (COD_PB, DESC_PB) VALUES ('01', 'CRÉDITO');
INSERT INTO PEDVENDA_BLOQUEIO (COD_PB, DESC_PB) VALUES ('02', 'PREÇO ABAIXO DA TABELA');
INSERT INTO PEDVENDA_BLOQUEIO (COD_PB, DESC_PB) VALUES ('03', 'CLIENTE INATIVO');

INSERT INTO OCORRBCO (COD_OC, BANCO_OC, DESCR_OC) VALUES ('02', '001', 'ENTRADA CONFIRMADA');
INSERT INTO OCORRBCO (COD_OC, BANCO_OC, DESCR_OC) VALUES ('06', '001', 'LIQUIDAÇÃO NORMAL');
INSERT INTO OCORRBCO (COD_OC, BANCO_OC, DESCR_OC) VALUES ('09', '237', 'BAIXADO AUTOMATICAMENTE');

INSERT INTO MPRIMA (COD_MP, DESC_MP, SETOR_MP, GRUPO_MP, SUBGRUPO_MP, TIPO_MP, CUSTO_MP, BLOQUEIO_MP, VR_ULTCOMPRA_MP) VALUES ('MP001', 'COURO NAPA PRETO', '01', 'COURO', 'NAPA', 'M', 45.5000, 'N', 44.9000);
INSERT INTO MPRIMA (COD_MP, DESC_MP, SETOR_MP, GRUPO_MP, SUBGRUPO_MP, TIPO_MP, CUSTO_MP, BLOQUEIO_MP, VR_ULTCOMPRA_MP) VALUES ('MP002', 'LINHA DE NÁILON 40', '02', 'AVIAMENTO', 'LINHA', 'M', 3.2000, 'N', 3.1000);
INSERT INTO MPRIMA (COD_MP, DESC_MP, SETOR_MP, GRUPO_MP, SUBGRUPO_MP, TIPO_MP, CUSTO_MP, BLOQUEIO_MP, VR_ULTCOMPRA_MP) VALUES ('MP003', 'SOLADO BORRACHA 39', '03', 'SOLADO', 'BORRACHA', 'M', 12.0000, 'N', 11.5000);
INSERT INTO MPRIMA (COD_MP, DESC_MP, SETOR_MP, GRUPO_MP, SUBGRUPO_MP, TIPO_MP, CUSTO_MP, BLOQUEIO_MP, VR_ULTCOMPRA_MP) VALUES ('AT001', 'MÁQUINA DE COSTURA PESPONTO', '02', 'MAQUINA', 'COSTURA', 'A', 8500.0000, 'N', 8500.0000);
INSERT INTO MPRIMA (COD_MP, DESC_MP, SETOR_MP, GRUPO_MP, SUBGRUPO_MP, TIPO_MP, CUSTO_MP, BLOQUEIO_MP, VR_ULTCOMPRA_MP) VALUES ('AT002', 'BALANCIM HIDRÁULICO', '01', 'MAQUINA', 'CORTE', 'A', 23000.0000, 'N', 23000.0000);

INSERT INTO MPRIMA_ATIVO_IMOB (MPRIMA_MA, COD_IDENTIF_MA) VALUES ('AT001', 'PAT-0001');
INSERT INTO MPRIMA_ATIVO_IMOB (MPRIMA_MA, COD_IDENTIF_MA) VALUES ('AT001', 'PAT-0002');
INSERT INTO MPRIMA_ATIVO_IMOB (MPRIMA_MA, COD_IDENTIF_MA) VALUES ('AT002', 'PAT-0003');

INSERT INTO TABELA_IPC_REGIAO (ID_RE, DESCRICAO_RE) VALUES (1, 'SUDESTE');
INSERT INTO TABELA_IPC_REGIAO (ID_RE, DESCRICAO_RE) VALUES (2, 'SUL');
INSERT INTO TABELA_IPC_REGIAO (ID_RE, DESCRICAO_RE) VALUES (3, 'NORDESTE');
INSERT INTO TABELA_IPC_MICROREGIAO (ID_MI, DESCRICAO_MI) VALUES (1, 'FRANCA');
INSERT INTO TABELA_IPC_MICROREGIAO (ID_MI, DESCRICAO_MI) VALUES (2, 'DIVINÓPOLIS');
INSERT INTO TABELA_IPC_MESOREGIAO (ID_ME, DESCRICAO_ME) VALUES (1, 'RIBEIRÃO PRETO');
INSERT INTO TABELA_IPC_MESOREGIAO (ID_ME, DESCRICAO_ME) VALUES (2, 'OESTE DE MINAS');

INSERT INTO SPED_EFD_TAB_AJUSTE (COD_AJ, DESCR_COMPL_AJ) VALUES ('SP10090718', 'ESTORNO DE CRÉDITO');
INSERT INTO SPED_EFD_TAB_AJUSTE (COD_AJ, DESCR_COMPL_AJ) VALUES ('MG10000001', 'OUTROS DÉBITOS');

INSERT INTO PICTOGRAMA (ID_PI, DESCRICAO_PI) VALUES (1, 'CABEDAL COURO');
INSERT INTO PICTOGRAMA (ID_PI, DESCRICAO_PI) VALUES (2, 'SOLA MATERIAL SINTÉTICO');
INSERT INTO PICTOGRAMA (ID_PI, DESCRICAO_PI) VALUES (3, 'FORRO TÊXTIL');

INSERT INTO MOTORISTA (ID_MT, NOME_MT) VALUES (7, 'JOÃO DA SILVA');
INSERT INTO MOTORISTA (ID_MT, NOME_MT) VALUES (12, 'PEDRO SOUZA');
INSERT INTO MOTORISTA (ID_MT, NOME_MT) VALUES (15, 'ANTÔNIO PEREIRA');

INSERT INTO ATIV_ECON_CONTPREV (CODIGO_AE, DESC_AE) VALUES ('15319', 'FABRICAÇÃO DE CALÇADOS DE COURO');
INSERT INTO ATIV_ECON_CONTPREV (CODIGO_AE, DESC_AE) VALUES ('15327', 'FABRICAÇÃO DE TÊNIS DE QUALQUER MATERIAL');

INSERT INTO PAIS (COD_PA, NOME_PA) VALUES ('1058', 'BRASIL');
INSERT INTO PAIS (COD_PA, NOME_PA) VALUES ('0639', 'ARGENTINA');
INSERT INTO PAIS (COD_PA, NOME_PA) VALUES ('8451', 'URUGUAI');

INSERT INTO PEDVENDA_ORIGEM (COD_OR, DESC_OR) VALUES ('01', 'REPRESENTANTE');
INSERT INTO PEDVENDA_ORIGEM (COD_OR, DESC_OR) VALUES ('02', 'LOJA VIRTUAL');
INSERT INTO PEDVENDA_ORIGEM (COD_OR, DESC_OR) VALUES ('03', 'TELEVENDAS');

INSERT INTO E_INTEGRACAO (ID_IN, DESC_IN) VALUES (1, 'LOJA VIRTUAL PRÓPRIA');
INSERT INTO E_INTEGRACAO (ID_IN, DESC_IN) VALUES (2, 'MARKETPLACE');

INSERT INTO EQUIPAMENTO_PROD (ID_EP, DESC_EP) VALUES (1, 'BALANCIM 01');
INSERT INTO EQUIPAMENTO_PROD (ID_EP, DESC_EP) VALUES (2, 'MÁQUINA DE PESPONTO 03');

INSERT INTO NOTASAI_LOTE_PARAMETROS (ID_LP, DESCRICAO_LP) VALUES (1, 'FATURAMENTO DIÁRIO');
INSERT INTO NOTASAI_LOTE_PARAMETROS (ID_LP, DESCRICAO_LP) VALUES (2, 'FATURAMENTO EXPORTAÇÃO');

INSERT INTO FILIAL_SERIE_FAT (ID_FF, DESCRICAO_FF, FILIAL_FF, SERIE_FISCAL_FF, SERIE_NS_FF) VALUES (1, 'MATRIZ SÉRIE 1', 1, '1', '1');
INSERT INTO FILIAL_SERIE_FAT (ID_FF, DESCRICAO_FF, FILIAL_FF, SERIE_FISCAL_FF, SERIE_NS_FF) VALUES (2, 'NOVA SERRANA SÉRIE 2', 2, '2', '2');

INSERT INTO TIPO_TITULO_CRED (COD_TP, DESC_TP) VALUES ('DM', 'DUPLICATA MERCANTIL');
INSERT INTO TIPO_TITULO_CRED (COD_TP, DESC_TP) VALUES ('CH', 'CHEQUE');
INSERT INTO TIPO_TITULO_CRED (COD_TP, DESC_TP) VALUES ('NP', 'NOTA PROMISSÓRIA');

INSERT INTO DEFEITOS (COD_DE, DESC_DE) VALUES ('01', 'DESCOLAMENTO DE SOLA');
INSERT INTO DEFEITOS (COD_DE, DESC_DE) VALUES ('02', 'COSTURA SOLTA');
INSERT INTO DEFEITOS (COD_DE, DESC_DE) VALUES ('03', 'MANCHA NO COURO');

INSERT INTO E_PERFIL_INTEGRACAO (ID_PI, DESCRICAO_PI) VALUES (1, 'PERFIL PADRÃO');
INSERT INTO E_PERFIL_INTEGRACAO (ID_PI, DESCRICAO_PI) VALUES (2, 'PERFIL ATACADO');

INSERT INTO CARTEIRA (CODIGO_CA, BANCO_CA, DESCRICAO_CA) VALUES ('17', '001', 'COBRANÇA SIMPLES');
INSERT INTO CARTEIRA (CODIGO_CA, BANCO_CA, DESCRICAO_CA) VALUES ('09', '237', 'COBRANÇA REGISTRADA');

INSERT INTO FUNCIONARIO (CODIGO_FU, NOME_FU) VALUES (101, 'MARIA APARECIDA');
INSERT INTO FUNCIONARIO (CODIGO_FU, NOME_FU) VALUES (102, 'JOSÉ ROBERTO');
INSERT INTO FUNCIONARIO (CODIGO_FU, NOME_FU) VALUES (103, 'LUÍS D''ÁVILA');

INSERT INTO ACERTO_COMISSAO (ID_AC, REPRES_AC, DATA_AC, VALOR_AC) VALUES (1, 1, '2025-01-31', 1520.40);
INSERT INTO ACERTO_COMISSAO (ID_AC, REPRES_AC, DATA_AC, VALOR_AC) VALUES (2, 2, '2025-01-31', 980.00);

INSERT INTO AGENCIA_BANCARIA (ID_AB, BANCO_AB, AGENCIA_AB, NOME_AB, CIDADE_AB) VALUES (1, '001', '0123', 'AGÊNCIA CENTRO FRANCA', 'FRANCA');
INSERT INTO AGENCIA_BANCARIA (ID_AB, BANCO_AB, AGENCIA_AB, NOME_AB, CIDADE_AB) VALUES (2, '237', '3456', 'AGÊNCIA ESTAÇÃO', 'FRANCA');

INSERT INTO PRAZO_PAGTO (COD_PP, DESC_PP) VALUES ('001', 'À VISTA');
INSERT INTO PRAZO_PAGTO (COD_PP, DESC_PP) VALUES ('030', '30 DIAS');
INSERT INTO PRAZO_PAGTO (COD_PP, DESC_PP) VALUES ('306', '30/60/90 DIAS');

INSERT INTO PEDVENDA (NUM_PV, CLIENTE_PV, DATA_PV, REPRES_PV) VALUES (5001, 1, '2025-01-10', 1);
INSERT INTO PEDVENDA (NUM_PV, CLIENTE_PV, DATA_PV, REPRES_PV) VALUES (5002, 3, '2025-01-15', 2);

INSERT INTO BANCA (COD_BA, NOME_BA, CIDADE_BA) VALUES (1, 'BANCA DE PESPONTO SANTA RITA', 'FRANCA');
INSERT INTO BANCA (COD_BA, NOME_BA, CIDADE_BA) VALUES (2, 'ATELIÊ COSTURA FINA', 'FRANCA');

INSERT INTO TABPRECO (COD_TP, DESC_TP, ATIVA_TP) VALUES ('01', 'TABELA VAREJO', 'S');
INSERT INTO TABPRECO (COD_TP, DESC_TP, ATIVA_TP) VALUES ('02', 'TABELA ATACADO', 'S');
INSERT INTO TABPRECO (COD_TP, DESC_TP, ATIVA_TP) VALUES ('03', 'TABELA 2023', 'N');

INSERT INTO PEDCOMPRA (NUM_PC, GRADE_PC, FORNEC_PC, DATA_PC) VALUES (7001, '0001', 10, '2025-01-05');
INSERT INTO PEDCOMPRA (NUM_PC, GRADE_PC, FORNEC_PC, DATA_PC) VALUES (7002, '0002', 25, '2025-01-20');

INSERT INTO MUNICIPIOS_IBGE (CODIGO_MU, NOME_MU, UF_MU) VALUES ('3516200', 'FRANCA', 'SP');
INSERT INTO MUNICIPIOS_IBGE (CODIGO_MU, NOME_MU, UF_MU) VALUES ('3550308', 'SÃO PAULO', 'SP');
INSERT INTO MUNICIPIOS_IBGE (CODIGO_MU, NOME_MU, UF_MU) VALUES ('3145208', 'NOVA SERRANA', 'MG');

UPDATE PRODUTO SET PRODCLI_PR = 'CLI-' || COD_PR;
"""


def demo_report_by_product(name):
    """The second standard report: the day's movements by product and pattern, with the
    product's description wrapped in a narrow column (the row grows with it), a pattern
    subtotal printed only when the pattern has more than one box, and the pairs of each
    page in the page footer."""
    import json

    def memo(nome, x, y, largura, texto, alin=None, negrito=False, tamanho=None, **extra):
        o = {"tipo": "Memo", "nome": nome, "x": x, "y": y, "largura": largura, "altura": 5, "texto": texto}
        if alin:
            o["alinhamento"] = alin
        if negrito or tamanho:
            o["fonte"] = {"nome": "Arial", "tamanho": tamanho or 10, "negrito": negrito, "italico": False}
        o.update(extra)
        return o

    ds = 'frxDBDataset1."%s"'
    f = lambda c: "[" + ds % c + "]"
    soma = "[SUM(" + ds % "QTDE_MV" + ")]"
    line = {"tipo": "Line", "nome": "Line1", "x": 0, "y": 5.5, "largura": 190, "altura": 0, "espessura": 0.3}
    bands = [
        {"tipo": "ReportTitle", "nome": "ReportTitle1", "altura": 22, "objetos": [
            memo("mmEmpresa", 0, 0, 190, "[NOME_EMPRESA]", "centro", True, 12),
            memo("mmTitulo", 0, 7, 190, "[TITULO_RELATORIO]", "centro", True, 11),
            memo("mmSubtitulo", 0, 14, 190, "Movimentos por produto", "centro")]},
        {"tipo": "PageHeader", "nome": "PageHeader1", "altura": 7, "objetos": [
            memo("mmCabHora", 0, 0, 15, "Hora", negrito=True),
            memo("mmCabCaixa", 15, 0, 30, "Caixa", negrito=True),
            memo("mmCabDescricao", 45, 0, 50, "Descri\u00e7\u00e3o", negrito=True),
            memo("mmCabNumero", 100, 0, 20, "N\u00famero", negrito=True),
            memo("mmCabMarca", 120, 0, 20, "Marca", negrito=True),
            memo("mmCabFilial", 140, 0, 20, "Filial", negrito=True),
            memo("mmCabQtde", 160, 0, 30, "Pares", "direita", True), line]},
        {"tipo": "GroupHeader", "nome": "GroupHeader1", "altura": 6, "condicao": ds % "PROD_MV", "reimprimir": True,
         "objetos": [memo("mmProduto", 0, 0, 190, "Produto " + f("PROD_MV"), negrito=True)]},
        {"tipo": "GroupHeader", "nome": "GroupHeader2", "altura": 6, "condicao": ds % "PADRON_MV",
         "objetos": [memo("mmPadrao", 5, 0, 185, "Padr\u00e3o " + f("PADRON_MV") + " - " + f("DESC_PP"), negrito=True)]},
        {"tipo": "MasterData", "nome": "MasterData1", "altura": 5, "dataset": "frxDBDataset1", "objetos": [
            memo("mmHora", 0, 0, 15, "[FormatDateTime('hh:nn', " + ds % "DATA_MV" + ")]"),
            memo("mmCaixa", 15, 0, 30, f("CODIGO_CXUNIT_MV")),
            memo("mmDescricao", 45, 0, 50, f("DESC_PR"), esticar=True, quebraLinha=True),
            memo("mmNumero", 100, 0, 20, f("NUMERACAO_MV")),
            memo("mmMarca", 120, 0, 20, f("MARCA_MV")),
            memo("mmFilial", 140, 0, 20, f("FILIAL_MV")),
            memo("mmQtde", 160, 0, 30, f("QTDE_MV"), "direita")]},
        {"tipo": "GroupFooter", "nome": "GroupFooter2", "altura": 6, "visivel": "COUNT() > 1", "objetos": [
            memo("mmTotalPadrao", 60, 0, 130, "Subtotal do padr\u00e3o " + f("PADRON_MV") + ": " + soma + " pares", "direita")]},
        {"tipo": "GroupFooter", "nome": "GroupFooter1", "altura": 8, "objetos": [
            memo("mmTotalProduto", 60, 1, 130, "Total do produto " + f("PROD_MV") + ": " + soma + " pares em [COUNT()] caixas",
                 "direita", True)]},
        {"tipo": "ReportSummary", "nome": "ReportSummary1", "altura": 8, "objetos": [
            memo("mmTotalGeral", 60, 1, 130, "Total do dia: " + soma + " pares em [COUNT()] caixas", "direita", True)]},
        {"tipo": "PageFooter", "nome": "PageFooter1", "altura": 6, "objetos": [
            memo("mmData", 0, 0, 60, "[FormatDateTime('dd/mm/yyyy hh:nn', NOW())]"),
            memo("mmParesPagina", 60, 0, 70, "Pares nesta p\u00e1gina: " + soma, "centro"),
            memo("mmPagina", 130, 0, 60, "P\u00e1gina [Page#] de [TotalPages#]", "direita")]},
    ]
    d = {"formato": "gavinet-relatorio", "versao": 2, "nome": name,
         "datasets": [{"nome": "frxDBDataset1"}],
         "paginas": [{"nome": "Page1", "largura": 210, "altura": 297, "margemEsquerda": 10, "margemDireita": 10,
                      "margemSuperior": 10, "margemInferior": 10, "bandas": bands}]}
    text = json.dumps(d, ensure_ascii=True, separators=(",", ":"))
    assert ";" not in text and "^" not in text
    return text


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "principal_demo.sql")
    rng = random.Random(SEED)

    special_keys = set(SPECIAL_STOCK)
    for b in SPECIAL_BOXES:
        special_keys.add((b[1], b[2], b[3], brand_code(b[4])))
    gen = generated_boxes(rng, special_keys)
    boxes = SPECIAL_BOXES + gen
    assert len(boxes) == 300 and len({b[0] for b in boxes}) == 300

    # final balances of the generated stock keys in the stock branch
    count = {}
    for b in gen:
        key = (b[1], b[2], b[3], brand_code(b[4]))
        count[key] = count.get(key, 0) + 1
    final = dict(SPECIAL_STOCK)
    for key in sorted(count):
        r = rng.random()
        if r < 0.08:
            final[key] = 0
        elif r < 0.15:
            final[key] = 1
        elif r < 0.25:
            continue          # no stock row for this key
        else:
            final[key] = count[key] + rng.randint(0, 3)

    # generated boxes that already have an entry: keys with room for it
    entry_boxes = []
    per_key = {}
    for b in gen:
        key = (b[1], b[2], b[3], brand_code(b[4]))
        if len(entry_boxes) >= N_GEN_ENTRIES:
            break
        if final.get(key, 0) > per_key.get(key, 0) and b[0] < 100000:
            entry_boxes.append(b)
            per_key[key] = per_key.get(key, 0) + 1
    box_by_code = {b[0]: b for b in boxes}
    entries = [box_by_code[c] for c in SPECIAL_ENTRIES] + entry_boxes
    exits = [box_by_code[c] for c in SPECIAL_EXITS]

    # the movement trigger adds entries and takes out exits: the opening
    # balance is the final one less what the demo movements will do
    opening = dict(final)
    for b in entries:
        opening[(b[1], b[2], b[3], brand_code(b[4]))] -= 1
    for b in exits:
        opening[(b[1], b[2], b[3], brand_code(b[4]))] += 1
    assert all(v >= 0 for v in opening.values())

    L = []
    w = L.append
    w("/*")
    w("  Gavinet - demo data of the main database.")
    w("")
    w("  Written by sql/tools/gera_principal_demo.py (fixed seed). Load it after")
    w("  principal.sql into an empty database. The stock movement trigger moves")
    w("  PROD_ESTOQUE when the movements at the end are inserted, so the stock rows")
    w("  are inserted with their opening balances and end at the balances")
    w("  described in sql/README.md.")
    w("*/")
    w("")
    w("/* ---------------------------------------------------------------- company */")
    w("")
    w("INSERT INTO CONFIG (CODIGO, SIGLAREP, RAZAO_SOCIAL, NOME_FANTASIA) VALUES "
      "(1, '', 'CALÇADOS EXEMPLO INDÚSTRIA E COMÉRCIO LTDA', 'CALÇADOS EXEMPLO');")
    w("")
    for cod, nome, cidade, uf in BRANCHES:
        w("INSERT INTO FILIAL (COD_FI, NOME_FI, CIDADE_FI, UF_FI) VALUES (%d, %s, %s, %s);"
          % (cod, q(nome), q(cidade), q(uf)))
    w("")
    w("/* ------------------------------------------------------------- parameters */")
    w("")
    params = [
        ("GAVINET", "FILIAL_ESTOQUE", str(FILIAL)),
        ("GAVINET", "ALERTA_SONORO", "S"),
        ("GAVINET", "TIPO_MOVIMENTO", TIPOMOV),
        ("PROD_ESTOQUE", "PROD_ESTOQUE_MOV", "N"),
        ("PROD_ESTOQUE", "PERMITIR_BAIXAR_EST_NEGATIVO", "N"),
        ("PRODUTO", "QTDE_NUMEROS_GRADE", "15"),
        ("CONTA_CONTABIL", "FORMATO", "01010203"),
        ("CONFIG_RELATORIOS", "NOME_EMPRESA", "CALÇADOS EXEMPLO INDÚSTRIA E COMÉRCIO LTDA"),
        # E-mail window: a local SMTP server without login (see the README's e-mail section).
        ("SMTP", "HOST", "127.0.0.1"),
        ("SMTP", "PORTA", "2525"),
        ("SMTP", "USUARIO", ""),
        ("SMTP", "SENHA", "demo"),
        ("SMTP", "EMAIL_REMETENTE", "vendas@calcados.example"),
        ("SMTP", "NOME_REMETENTE", "Calçados Exemplo"),
        ("SMTP", "SSL", "N"),
        ("SMTP", "AUTENTICAR", "0"),
        ("SMTP", "VERSAO_SSL", ""),
    ]
    for g, p, v in params:
        w("INSERT INTO PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) VALUES (%s, %s, %s);" % (q(g), q(p), q(v)))
    w("")
    w("INSERT INTO SINC_FORNECEDORES (FORNECEDOR_SF, DATA_SF) VALUES (10, '2025-02-03 10:15:00');")
    w("INSERT INTO SINC_FORNECEDORES (FORNECEDOR_SF, DATA_SF) VALUES (25, '2025-02-03 10:15:00');")
    w("")
    w("/* ------------------------------------------------------ general code lists */")
    w("")
    for cod, desc in BRANDS:
        w("INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('70', %s, %s);" % (q(cod), q(desc)))
    for num, cod, desc in OTHER_LISTS:
        w("INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES (%s, %s, %s);" % (q(num), q(cod), q(desc)))
    w("")
    w("/* ---------------------------------------------------------------- products */")
    w("")
    for p in PRODUCTS:
        w("INSERT INTO PRODUTO (COD_PR, DESC_PR, NCM_PR) VALUES (%s, %s, %s);" % (q(p[0]), q(p[1]), q(p[5])))
    w("")
    for p in PRODUCTS:
        for pat, desc in p[6]:
            w("INSERT INTO PADRONIZ_PRODUTO (PROD_PP, PADRONIZ_PP, DESC_PP) VALUES (%s, %s, %s);"
              % (q(p[0]), q(pat), q(desc)))
    w("")
    w("/* -------------------------------------------------------------- unit boxes */")
    w("")
    for code, prod, pat, size, brand in boxes:
        w("INSERT INTO CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, TAM_CX, MARCA_CX, DATA_CX) "
          "VALUES (%d, %s, %s, %s, %s, '2025-03-01 07:30:00');" % (code, q(prod), q(pat), q(size), q(brand)))
    w("")
    w("/* ----------------------------------------------------- opening balances */")
    w("")
    stock_rows = [(FILIAL,) + k + (opening[k],) for k in sorted(opening)]
    stock_rows += [k + (v,) for k, v in sorted(OTHER_BRANCH_STOCK.items())]
    for fil, prod, pat, size, brand, qty in stock_rows:
        w("INSERT INTO PROD_ESTOQUE (CODIGO_ES, PROD_ES, PADRON_ES, FILIAL_ES, NUMERACAO_ES, GRADE_ES, "
          "MARCA_ES, QTDE_ES) VALUES (0, %s, %s, %d, %s, '**', %s, %d);"
          % (q(prod), q(pat), fil, q(size), q(brand), qty))
    gp, gpat, gnum, ggrade, gbrand, gqty = GRID_STOCK
    w("INSERT INTO PROD_ESTOQUE (CODIGO_ES, PROD_ES, PADRON_ES, FILIAL_ES, NUMERACAO_ES, GRADE_ES, "
      "MARCA_ES, QTDE_ES) VALUES (0, %s, %s, %d, %s, %s, %s, %d);"
      % (q(gp), q(gpat), FILIAL, q(gnum), q(ggrade), q(gbrand), gqty))
    w("")
    w("/* ------------------------------------------------------------ sales orders */")
    w("")
    w("-- order 5001: reserved items, sizes 36 and 37 of a unit-box key and a grid")

    def stock_of(fil, prod, pat, size, grade, brand):
        return ("(SELECT CODIGO_ES FROM PROD_ESTOQUE WHERE PROD_ES = %s AND PADRON_ES = %s "
                "AND FILIAL_ES = %d AND NUMERACAO_ES = %s AND GRADE_ES = %s AND MARCA_ES = %s)"
                % (q(prod), q(pat), fil, q(size), q(grade), q(brand)))

    items = [
        # order, item, product, pattern, brand, grid, state, stock of item, pairs, price, sizes
        (5001, 1, "1002", "001", "02", "**", "R", ("36",), 5, "189.90",
         [("36", 3), ("37", 2)]),
        (5001, 2, "1006", "001", "02", "0001", "R", None, 12, "79.90", []),
        (5002, 1, "1001", "001", "01", "**", "F", ("39",), 4, "249.00",
         [("39", 4)]),
        (5002, 2, "1005", "001", "05", "**", "R", ("40",), 2, "219.00",
         [("40", 2)]),
    ]
    for ped, item, prod, pat, brand, grade, sit, stk, mult, preco, sizes in items:
        if grade == "**":
            codest = stock_of(FILIAL, prod, pat, stk[0], "**", brand)
        else:
            codest = stock_of(FILIAL, prod, pat, gnum, grade, brand)
        w("INSERT INTO ITENSPV (PEDIDO_IT, ITEM_IT, PROD_IT, PADRON_IT, MARCA_IT, GRADE_IT, SIT_IT, "
          "CODESTOQUE_IT, MULTGRADE_IT, PRECO_IT) VALUES (%d, %d, %s, %s, %s, %s, %s, %s, %d, %s);"
          % (ped, item, q(prod), q(pat), q(brand), q(grade), q(sit), codest, mult, preco))
        for size, qty in sizes:
            w("INSERT INTO ITENSPVGRADE (PEDIDO_IT, ITEM_IT, TAM_IT, QTPED_IT, CODESTOQUE_IT) "
              "VALUES (%d, %d, %s, %d, %s);"
              % (ped, item, q(size), qty, stock_of(FILIAL, prod, pat, size, "**", brand)))
    w("")
    w("/* --------------------------------------------------------- stock movements */")
    w("")
    w("-- entries posted by the scanning station (one pair each, pending 1)")
    for i, b in enumerate(entries):
        code, prod, pat, size, brand = b
        w("INSERT INTO PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV, "
          "MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV, USUARIO_MV, MULTIPLICADOR_MV, "
          "TIPOMOV_MV, CODIGO_CXUNIT_MV) VALUES (0, 'BIPENTRA', '2025-03-10 08:%02d:00', 'E', %s, %s, %s, "
          "%d, %s, '**', 1, 1, 'BIPAGEM_EN', 1, %s, %d);"
          % (i, q(prod), q(pat), q(brand_code(brand)), FILIAL, q(size), q(TIPOMOV), code))
    w("")
    w("-- an exit linked to its entry, which is then no longer pending")
    for b in exits:
        code, prod, pat, size, brand = b
        ent = ("(SELECT CODIGO_MV FROM PROD_ESTOQUE_MOV WHERE CODIGO_CXUNIT_MV = %d AND ENTSAI_MV = 'E')"
               % code)
        w("INSERT INTO PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV, "
          "MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, CODENT_MV, QTPEND_MV, USUARIO_MV, "
          "MULTIPLICADOR_MV, TIPOMOV_MV, CODIGO_CXUNIT_MV) SELECT 0, 'BIPSAIDA', '2025-03-11 14:00:00', "
          "'S', %s, %s, %s, %d, %s, '**', 1, %s, 0, 'BIPAGEM_SA', 1, %s, %d FROM RDB$DATABASE;"
          % (q(prod), q(pat), q(brand_code(brand)), FILIAL, q(size), ent, q(TIPOMOV), code))
        w("UPDATE PROD_ESTOQUE_MOV SET QTPEND_MV = QTPEND_MV - 1 WHERE CODIGO_CXUNIT_MV = %d "
          "AND ENTSAI_MV = 'E';" % code)
    w("")
    w("/* --------------------------------------------------------- period closings */")
    w("")
    closings = [
        (1, "EP", "2024-11-30 00:00:00", "2024-12-03 09:00:00"),
        (1, "EP", "2024-12-31 00:00:00", "2025-01-05 08:30:00"),
        (1, "MP", "2099-12-31 00:00:00", "2025-01-05 08:35:00"),
        (2, "EP", "2099-12-31 00:00:00", "2025-01-06 17:00:00"),
        (100, "EP", "2099-12-31 00:00:00", "2025-01-10 11:00:00"),
        (100, "EP", "2025-01-31 00:00:00", "2025-02-01 11:00:00"),
    ]
    w("-- branch 2 is closed for good. Branch 100 was closed up to 2099 and then")
    w("-- reopened by a newer closing up to 2025-01-31.")
    for fil, setor, dtf, dtd in closings:
        w("INSERT INTO FECHA_MOVIMENTO (ID_FM, FILIAL_FM, SETOR_FM, DT_FECHAMENTO_FM, DT_DIGITACAO_FM, "
          "USUARIO_FM) VALUES (0, %d, %s, '%s', '%s', 'ADMIN');" % (fil, q(setor), dtf, dtd))
    w("")
    w("/* ------------------------------------------------ tax classification (NCM) */")
    w("")
    tipi = [
        ("6402", "S", "Outros calçados com sola exterior e parte superior de borracha ou plástico", None),
        ("64022000", "I", "Calçados com parte superior em tiras ou correias fixadas à sola por pregos, "
                          "tachas, pinos e semelhantes", "PAR"),
        ("64029990", "I", "Outros calçados com sola exterior e parte superior de borracha ou plástico", "PAR"),
        ("6403", "S", "Calçados com sola exterior de borracha, plástico, couro natural ou reconstituído "
                      "e parte superior de couro natural", None),
        ("64035900", "I", "Outros calçados com sola exterior de couro natural", "PAR"),
        ("64039190", "I", "Outros calçados cobrindo o tornozelo, com sola exterior de borracha, plástico "
                          "ou couro reconstituído", "PAR"),
        ("6404", "S", "Calçados com sola exterior de borracha, plástico, couro natural ou reconstituído "
                      "e parte superior de matérias têxteis", None),
        ("64041900", "I", "Outros calçados com sola exterior de borracha ou plástico e parte superior "
                          "de matérias têxteis", None),
    ]
    for code, tipo, desc, un in tipi:
        w("INSERT INTO TABELA_TIPI (CODIGO_TT, DESC_TT, DESC_COMPLETA_TT, TIPO_TT, UN_TRIB_TT, "
          "DESC_UN_TRIB_TT) VALUES (%s, %s, %s, %s, %s, %s);"
          % (q(code), q(desc[:100]), q(desc), q(tipo), q(un), q("Pares" if un else None)))

    # standard reports: the movements of the day of each scanning window, listed and by product
    w("")
    w("-- standard reports (PADRAO_RP 1): the movements of the day of each scanning window, listed and by product")
    for form, desc in (("frmLancEstProdCxUnit", "Movimentos do dia - Saídas"),
                       ("frmLancEstProdCxUnitEnt", "Movimentos do dia - Entradas")):
        w("INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, "
          "DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP) VALUES (NULL, %s, NULL, %s, %s, 1, "
          "'2025-01-02 08:00:00', NULL, 5, 'ADMIN');"
          % (q(desc), q(demo_report_definition(desc)), q(form)))
    for form, desc in (("frmLancEstProdCxUnit", "Movimentos por produto - Saídas"),
                       ("frmLancEstProdCxUnitEnt", "Movimentos por produto - Entradas")):
        w("INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, "
          "DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP) VALUES (NULL, %s, NULL, %s, %s, 1, "
          "'2025-01-02 08:00:00', NULL, 5, 'ADMIN');"
          % (q(desc), q(demo_report_by_product(desc)), q(form)))

    L.extend(PESQUISAS_DEMO.rstrip("\n").split("\n"))
    text = "\n".join(L) + "\n"
    assert ";" not in "".join(l for l in L if l.startswith("--"))
    with open(out, "w", encoding="cp1252", newline="\n") as f:
        f.write(text)

    # summary for the README, on stderr
    sys.stderr.write("boxes %d, stock rows %d, entries %d\n" % (len(boxes), len(stock_rows) + 1, len(entries)))
    for b in entry_boxes:
        sys.stderr.write("generated entry box %d %s\n" % (b[0], (b[1], b[2], b[3])))
    zero = sorted(k for k, v in final.items() if v == 0)
    one = sorted(k for k, v in final.items() if v == 1)
    sys.stderr.write("final 0: %s\nfinal 1: %s\n" % (zero, one))
    for b in gen:
        key = (b[1], b[2], b[3], brand_code(b[4]))
        if key not in final:
            sys.stderr.write("box without stock row: %d %s\n" % (b[0], key))
            break
    for b in gen:
        key = (b[1], b[2], b[3], brand_code(b[4]))
        if final.get(key) == 0:
            sys.stderr.write("box with zero stock: %d %s\n" % (b[0], key))
            break


if __name__ == "__main__":
    main()
