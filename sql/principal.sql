/*
  Gavinet - main database schema (Firebird 3, dialect 3, default character set WIN1252).

  Only the tables of the suite that this program reads or writes, with the
  triggers, generators and indexes the stock posting path relies on.
  Every statement ends with a semicolon and is committed on its own by the
  script runner. Trigger and procedure bodies are wrapped in terminator switches, as in isql.
*/

/* ---------------------------------------------------------------- company */

-- one-row table: also the row source of the server date/time query
CREATE TABLE CONFIG (
    CODIGO          INTEGER DEFAULT 1 NOT NULL,
    SIGLAREP        VARCHAR(10),
    RAZAO_SOCIAL    VARCHAR(60),
    NOME_FANTASIA   VARCHAR(60)
);
ALTER TABLE CONFIG ADD CONSTRAINT PK_CONFIG PRIMARY KEY (CODIGO);

CREATE TABLE FILIAL (
    COD_FI          INTEGER NOT NULL,
    NOME_FI         VARCHAR(60),
    CIDADE_FI       VARCHAR(40),
    UF_FI           VARCHAR(2)
);
ALTER TABLE FILIAL ADD CONSTRAINT PK_FILIAL PRIMARY KEY (COD_FI);

/* ------------------------------------------------------------- parameters */

CREATE TABLE PARAM (
    GRUPO_PA        VARCHAR(40) NOT NULL,
    PARAM_PA        VARCHAR(40) NOT NULL,
    VALOR_PA        VARCHAR(1000)
);
-- at most one value per group and name
ALTER TABLE PARAM ADD CONSTRAINT PK_PARAM PRIMARY KEY (GRUPO_PA, PARAM_PA);

-- suppliers already sent to the representative's copy of the database
CREATE TABLE SINC_FORNECEDORES (
    FORNECEDOR_SF   INTEGER NOT NULL,
    DATA_SF         TIMESTAMP
);
ALTER TABLE SINC_FORNECEDORES ADD CONSTRAINT PK_SINC_FORNECEDORES PRIMARY KEY (FORNECEDOR_SF);

/* ------------------------------------------------------ general code lists */

-- list 70 holds the brands
CREATE TABLE TABELA (
    NUM_TA          VARCHAR(3) NOT NULL,
    COD_TA          VARCHAR(10) NOT NULL,
    DESC_TA         VARCHAR(60)
);
ALTER TABLE TABELA ADD CONSTRAINT PK_TABELA PRIMARY KEY (NUM_TA, COD_TA);
CREATE INDEX IDX_TABELA_DESC ON TABELA (NUM_TA, DESC_TA);

/* ---------------------------------------------------------------- products */

CREATE TABLE PRODUTO (
    COD_PR          VARCHAR(8) NOT NULL,
    DESC_PR         VARCHAR(100),
    NCM_PR          VARCHAR(15)
);
ALTER TABLE PRODUTO ADD CONSTRAINT PK_PRODUTO PRIMARY KEY (COD_PR);

-- patterns (padronizações) of a product
CREATE TABLE PADRONIZ_PRODUTO (
    PROD_PP         VARCHAR(8) NOT NULL,
    PADRONIZ_PP     VARCHAR(5) NOT NULL,
    DESC_PP         VARCHAR(60)
);
ALTER TABLE PADRONIZ_PRODUTO ADD CONSTRAINT PK_PADRONIZ_PRODUTO PRIMARY KEY (PROD_PP, PADRONIZ_PP);

-- unit boxes, one pair each, looked up by the barcode number.
-- NUMERIC(18,0) keeps 18-digit barcodes exact
CREATE TABLE CODCXUNIT (
    CODIGO_CX       NUMERIC(18,0) NOT NULL,
    PROD_CX         VARCHAR(8),
    PADRON_CX       VARCHAR(5),
    TAM_CX          VARCHAR(2),
    MARCA_CX        VARCHAR(60),
    DATA_CX         TIMESTAMP
);
ALTER TABLE CODCXUNIT ADD CONSTRAINT PK_CODCXUNIT PRIMARY KEY (CODIGO_CX);

/* ------------------------------------------------------------------- stock */

CREATE GENERATOR ID_PROD_ESTOQUE;

-- stock balance per product, pattern, branch, size, grid and brand
CREATE TABLE PROD_ESTOQUE (
    CODIGO_ES       INTEGER NOT NULL,
    PROD_ES         VARCHAR(8) NOT NULL,
    PADRON_ES       VARCHAR(5) NOT NULL,
    FILIAL_ES       INTEGER NOT NULL,
    NUMERACAO_ES    VARCHAR(2) NOT NULL,
    GRADE_ES        VARCHAR(4) NOT NULL,
    MARCA_ES        VARCHAR(3) NOT NULL,
    QTDE_ES         INTEGER DEFAULT 0
);
ALTER TABLE PROD_ESTOQUE ADD CONSTRAINT PK_PROD_ESTOQUE PRIMARY KEY (CODIGO_ES);
-- one balance row per stock key: the movement trigger and the stock check look it up
CREATE UNIQUE INDEX IDX_PROD_ESTOQUE_CHAVE ON PROD_ESTOQUE
    (PROD_ES, PADRON_ES, FILIAL_ES, NUMERACAO_ES, GRADE_ES, MARCA_ES);

SET TERM ^ ;

CREATE TRIGGER PROD_ESTOQUE_BI0 FOR PROD_ESTOQUE
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO_ES IS NULL OR NEW.CODIGO_ES = 0) THEN
    NEW.CODIGO_ES = GEN_ID(ID_PROD_ESTOQUE, 1);
END
^

SET TERM ; ^

/* ------------------------------------------------------------ sales orders */

CREATE TABLE ITENSPV (
    PEDIDO_IT       INTEGER NOT NULL,
    ITEM_IT         INTEGER NOT NULL,
    PROD_IT         VARCHAR(8),
    PADRON_IT       VARCHAR(5),
    MARCA_IT        VARCHAR(3),
    GRADE_IT        VARCHAR(4),
    SIT_IT          VARCHAR(1),
    CODESTOQUE_IT   INTEGER,
    MULTGRADE_IT    INTEGER,
    PRECO_IT        NUMERIC(15,2)
);
ALTER TABLE ITENSPV ADD CONSTRAINT PK_ITENSPV PRIMARY KEY (PEDIDO_IT, ITEM_IT);
CREATE INDEX IDX_ITENSPV_CODESTOQUE ON ITENSPV (CODESTOQUE_IT);
-- reserved items are few among many: the reservation sum starts from them
CREATE INDEX IDX_ITENSPV_SIT ON ITENSPV (SIT_IT);

-- quantities of an item per size, each size with its own stock row
CREATE TABLE ITENSPVGRADE (
    PEDIDO_IT       INTEGER NOT NULL,
    ITEM_IT         INTEGER NOT NULL,
    TAM_IT          VARCHAR(2) NOT NULL,
    QTPED_IT        INTEGER,
    CODESTOQUE_IT   INTEGER
);
ALTER TABLE ITENSPVGRADE ADD CONSTRAINT PK_ITENSPVGRADE PRIMARY KEY (PEDIDO_IT, ITEM_IT, TAM_IT);
CREATE INDEX IDX_ITENSPVGRADE_CODESTOQUE ON ITENSPVGRADE (CODESTOQUE_IT);

/* --------------------------------------------------------- stock movements */

CREATE GENERATOR ID_PROD_ESTOQUE_MOV;

CREATE TABLE PROD_ESTOQUE_MOV (
    CODIGO_MV           INTEGER NOT NULL,
    DOCTO_MV            VARCHAR(8) NOT NULL,
    DATA_MV             TIMESTAMP NOT NULL,
    ENTSAI_MV           VARCHAR(1) NOT NULL,
    PROD_MV             VARCHAR(8) NOT NULL,
    PADRON_MV           VARCHAR(5) NOT NULL,
    MARCA_MV            VARCHAR(3) NOT NULL,
    FILIAL_MV           INTEGER NOT NULL,
    NUMERACAO_MV        VARCHAR(2) NOT NULL,
    GRADE_MV            VARCHAR(4) NOT NULL,
    QTDE_MV             INTEGER NOT NULL,
    PRECO_MV            NUMERIC(15,2),
    OBS_MV              BLOB SUB_TYPE TEXT,
    CODENT_MV           INTEGER,
    QTPEND_MV           INTEGER NOT NULL,
    USUARIO_MV          VARCHAR(10),
    MULTIPLICADOR_MV    INTEGER,
    TIPOMOV_MV          VARCHAR(2),
    CODIGO_CXCOLET_MV   INTEGER,
    CODIGO_CXUNIT_MV    NUMERIC(18,0)
);
ALTER TABLE PROD_ESTOQUE_MOV ADD CONSTRAINT PK_PROD_ESTOQUE_MOV PRIMARY KEY (CODIGO_MV);
-- "box already posted" check, once per scan
CREATE INDEX IDX_PROD_ESTOQUE_MOV_CXUNIT ON PROD_ESTOQUE_MOV (CODIGO_CXUNIT_MV, ENTSAI_MV);
-- entry lookup of the linked exit posting
CREATE INDEX IDX_PROD_ESTOQUE_MOV_ESTOQUE ON PROD_ESTOQUE_MOV
    (PROD_MV, PADRON_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, MARCA_MV, ENTSAI_MV);
-- exits that consumed a given entry
CREATE INDEX IDX_PROD_ESTOQUE_MOV_CODENT ON PROD_ESTOQUE_MOV (CODENT_MV);
CREATE INDEX IDX_PROD_ESTOQUE_MOV_DATA ON PROD_ESTOQUE_MOV (DATA_MV);

SET TERM ^ ;

/* Adds QTDE to the balance of one stock key (negative to take out),
   creating the balance row when the key has none yet.
   Two workstations posting the same key at the same moment meet on that row.
   In a read committed transaction the one that waited gets an update conflict
   (or a duplicate key for a row both tried to create) once the other commits.
   A fresh statement then sees the committed row, so the change is retried a
   few times instead of failing the scan. */
CREATE PROCEDURE PROD_ESTOQUE_SOMA (
    PROD        VARCHAR(8),
    PADRON      VARCHAR(5),
    FILIAL      INTEGER,
    NUMERACAO   VARCHAR(2),
    GRADE       VARCHAR(4),
    MARCA       VARCHAR(3),
    QTDE        INTEGER)
AS
  DECLARE VARIABLE TENTATIVA INTEGER = 0;
  DECLARE VARIABLE FEITO SMALLINT = 0;
BEGIN
  IF (QTDE IS NULL OR QTDE = 0) THEN
    EXIT;

  WHILE (FEITO = 0) DO
  BEGIN
    TENTATIVA = TENTATIVA + 1;
    BEGIN
      UPDATE PROD_ESTOQUE E
         SET E.QTDE_ES = COALESCE(E.QTDE_ES, 0) + :QTDE
       WHERE E.PROD_ES = :PROD
         AND E.PADRON_ES = :PADRON
         AND E.FILIAL_ES = :FILIAL
         AND E.NUMERACAO_ES = :NUMERACAO
         AND E.GRADE_ES = :GRADE
         AND E.MARCA_ES = :MARCA;

      IF (ROW_COUNT = 0) THEN
        INSERT INTO PROD_ESTOQUE (CODIGO_ES, PROD_ES, PADRON_ES, FILIAL_ES,
                                  NUMERACAO_ES, GRADE_ES, MARCA_ES, QTDE_ES)
        VALUES (GEN_ID(ID_PROD_ESTOQUE, 1), :PROD, :PADRON, :FILIAL,
                :NUMERACAO, :GRADE, :MARCA, :QTDE);
      FEITO = 1;

      WHEN GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK, GDSCODE NO_DUP,
           GDSCODE UNIQUE_KEY_VIOLATION DO
      BEGIN
        -- a snapshot transaction would only meet the same conflict again
        IF (TENTATIVA >= 5 OR
            RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') <> 'READ COMMITTED') THEN
          EXCEPTION;
      END
    END
  END
END
^

-- the program sends CODIGO_MV = 0 and never reads the number back
CREATE TRIGGER PROD_ESTOQUE_MOV_BI0 FOR PROD_ESTOQUE_MOV
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO_MV IS NULL OR NEW.CODIGO_MV = 0) THEN
    NEW.CODIGO_MV = GEN_ID(ID_PROD_ESTOQUE_MOV, 1);
END
^

/* Keeps PROD_ESTOQUE.QTDE_ES in step with the movements: an entry ("E")
   adds its quantity, an exit ("S") takes it out, any other kind leaves the
   balance alone. An update reverses the old row and applies the new one, but
   only when a column that counts changed, so that consuming the pending
   quantity of an entry (QTPEND_MV) does not touch the balance. */
CREATE TRIGGER PROD_ESTOQUE_MOV_AIUD0 FOR PROD_ESTOQUE_MOV
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (UPDATING) THEN
  BEGIN
    IF (NEW.ENTSAI_MV IS NOT DISTINCT FROM OLD.ENTSAI_MV
        AND NEW.QTDE_MV IS NOT DISTINCT FROM OLD.QTDE_MV
        AND NEW.PROD_MV IS NOT DISTINCT FROM OLD.PROD_MV
        AND NEW.PADRON_MV IS NOT DISTINCT FROM OLD.PADRON_MV
        AND NEW.FILIAL_MV IS NOT DISTINCT FROM OLD.FILIAL_MV
        AND NEW.NUMERACAO_MV IS NOT DISTINCT FROM OLD.NUMERACAO_MV
        AND NEW.GRADE_MV IS NOT DISTINCT FROM OLD.GRADE_MV
        AND NEW.MARCA_MV IS NOT DISTINCT FROM OLD.MARCA_MV) THEN
      EXIT;
  END

  IF (UPDATING OR DELETING) THEN
  BEGIN
    IF (OLD.ENTSAI_MV = 'E') THEN
      EXECUTE PROCEDURE PROD_ESTOQUE_SOMA(OLD.PROD_MV, OLD.PADRON_MV, OLD.FILIAL_MV,
        OLD.NUMERACAO_MV, OLD.GRADE_MV, OLD.MARCA_MV, -OLD.QTDE_MV);
    ELSE IF (OLD.ENTSAI_MV = 'S') THEN
      EXECUTE PROCEDURE PROD_ESTOQUE_SOMA(OLD.PROD_MV, OLD.PADRON_MV, OLD.FILIAL_MV,
        OLD.NUMERACAO_MV, OLD.GRADE_MV, OLD.MARCA_MV, OLD.QTDE_MV);
  END

  IF (INSERTING OR UPDATING) THEN
  BEGIN
    IF (NEW.ENTSAI_MV = 'E') THEN
      EXECUTE PROCEDURE PROD_ESTOQUE_SOMA(NEW.PROD_MV, NEW.PADRON_MV, NEW.FILIAL_MV,
        NEW.NUMERACAO_MV, NEW.GRADE_MV, NEW.MARCA_MV, NEW.QTDE_MV);
    ELSE IF (NEW.ENTSAI_MV = 'S') THEN
      EXECUTE PROCEDURE PROD_ESTOQUE_SOMA(NEW.PROD_MV, NEW.PADRON_MV, NEW.FILIAL_MV,
        NEW.NUMERACAO_MV, NEW.GRADE_MV, NEW.MARCA_MV, -NEW.QTDE_MV);
  END
END
^

SET TERM ; ^

/* --------------------------------------------------------- period closings */

CREATE GENERATOR ID_FECHA_MOVIMENTO;

-- one row per closing. The most recently entered closing of a branch and
-- sector decides up to which date movements are closed
CREATE TABLE FECHA_MOVIMENTO (
    ID_FM               INTEGER NOT NULL,
    FILIAL_FM           INTEGER NOT NULL,
    SETOR_FM            VARCHAR(5) NOT NULL,
    DT_FECHAMENTO_FM    TIMESTAMP NOT NULL,
    DT_DIGITACAO_FM     TIMESTAMP,
    USUARIO_FM          VARCHAR(20)
);
ALTER TABLE FECHA_MOVIMENTO ADD CONSTRAINT PK_FECHA_MOVIMENTO PRIMARY KEY (ID_FM);
CREATE INDEX IDX_FECHA_MOVIMENTO_FILIAL ON FECHA_MOVIMENTO (FILIAL_FM, SETOR_FM);

SET TERM ^ ;

CREATE TRIGGER FECHA_MOVIMENTO_BI0 FOR FECHA_MOVIMENTO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID_FM IS NULL OR NEW.ID_FM = 0) THEN
    NEW.ID_FM = GEN_ID(ID_FECHA_MOVIMENTO, 1);
END
^

SET TERM ; ^

/* ------------------------------------------------------- change audit log */

CREATE GENERATOR ID_LOG_ALTERACOES;

-- one row per inserted row, deleted row or changed field, written by GRAVALOG
CREATE TABLE LOG_ALTERACOES (
    ID_LA           INTEGER NOT NULL,
    CHAVE_LA        VARCHAR(30),
    ARQ_LA          VARCHAR(25),
    CAMPO_LA        VARCHAR(30),
    USUARIO_LA      VARCHAR(20),
    DATA_LA         TIMESTAMP,
    VRANT_LA        VARCHAR(100),
    VRATU_LA        VARCHAR(100)
);
ALTER TABLE LOG_ALTERACOES ADD CONSTRAINT PK_LOG_ALTERACOES PRIMARY KEY (ID_LA);
CREATE INDEX IDX_LOG_ALTERACOES_ARQ ON LOG_ALTERACOES (ARQ_LA, CHAVE_LA);
CREATE INDEX IDX_LOG_ALTERACOES_DATA ON LOG_ALTERACOES (DATA_LA);

SET TERM ^ ;

CREATE TRIGGER LOG_ALTERACOES_BI0 FOR LOG_ALTERACOES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID_LA IS NULL OR NEW.ID_LA = 0) THEN
    NEW.ID_LA = GEN_ID(ID_LOG_ALTERACOES, 1);
END
^

-- the caller cuts every text to the parameter's length before the call
CREATE PROCEDURE GRAVALOG (
    CHAVE       VARCHAR(30),
    ARQ         VARCHAR(25),
    CAMPO       VARCHAR(30),
    USUARIO     VARCHAR(20),
    DATA        TIMESTAMP,
    VRANT       VARCHAR(100),
    VRATU       VARCHAR(100))
AS
BEGIN
  INSERT INTO LOG_ALTERACOES (ID_LA, CHAVE_LA, ARQ_LA, CAMPO_LA, USUARIO_LA,
                              DATA_LA, VRANT_LA, VRATU_LA)
  VALUES (0, :CHAVE, :ARQ, :CAMPO, :USUARIO,
          COALESCE(:DATA, CAST('NOW' AS TIMESTAMP)), :VRANT, :VRATU);
END
^

SET TERM ; ^

/* ---------------------------------------------------------------- reports */

-- the program takes new report codes itself with gen_id(COD_REPORTS, 1)
CREATE GENERATOR COD_REPORTS;

CREATE TABLE REPORTS (
    CODIGO_RP       INTEGER NOT NULL,
    DESCRICAO_RP    VARCHAR(255),
    NOMEARQUIVO_RP  VARCHAR(255),
    ARQUIVO_RP      BLOB SUB_TYPE 0,
    FORMULARIO_RP   VARCHAR(100),
    PADRAO_RP       SMALLINT DEFAULT 0,
    DTALTER_RP      TIMESTAMP,
    ORDEM_RP        VARCHAR(255),
    SISTEMA_RP      INTEGER,
    USUARIO_RP      VARCHAR(50)
);
ALTER TABLE REPORTS ADD CONSTRAINT PK_REPORTS PRIMARY KEY (CODIGO_RP);
CREATE INDEX IDX_REPORTS_FORMULARIO ON REPORTS (FORMULARIO_RP, DESCRICAO_RP);
CREATE INDEX IDX_REPORTS_NOMEARQUIVO ON REPORTS (NOMEARQUIVO_RP);

CREATE GENERATOR ID_REPORTS_ORDENACAO;

-- sort order of each dataset of a stored report
CREATE TABLE REPORTS_ORDENACAO (
    ID_RO               INTEGER NOT NULL,
    COD_REPORTS_RO      INTEGER NOT NULL,
    FRX_USER_NAME_RO    VARCHAR(50) NOT NULL,
    ORDENACAO_RO        VARCHAR(255)
);
ALTER TABLE REPORTS_ORDENACAO ADD CONSTRAINT PK_REPORTS_ORDENACAO PRIMARY KEY (ID_RO);
CREATE INDEX IDX_REPORTS_ORDENACAO_REPORT ON REPORTS_ORDENACAO (COD_REPORTS_RO, FRX_USER_NAME_RO);

SET TERM ^ ;

-- rows saved from the designer without a code still get one
CREATE TRIGGER REPORTS_BI0 FOR REPORTS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO_RP IS NULL OR NEW.CODIGO_RP = 0) THEN
    NEW.CODIGO_RP = GEN_ID(COD_REPORTS, 1);
END
^

-- the report runner always sends ID_RO = 0, several rows in one apply
CREATE TRIGGER REPORTS_ORDENACAO_BI0 FOR REPORTS_ORDENACAO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID_RO IS NULL OR NEW.ID_RO = 0) THEN
    NEW.ID_RO = GEN_ID(ID_REPORTS_ORDENACAO, 1);
END
^

SET TERM ; ^

/* ------------------------------------------------ tax classification (NCM) */

-- sections have 4-digit codes (TIPO_TT 'S'), items 8-digit codes ('I').
-- Firebird 3 numerics stop at 18 digits
CREATE TABLE TABELA_TIPI (
    CODIGO_TT           VARCHAR(15) NOT NULL,
    DESC_TT             VARCHAR(100) NOT NULL,
    DESC_COMPLETA_TT    BLOB SUB_TYPE TEXT,
    TIPO_TT             VARCHAR(2) NOT NULL,
    UN_TRIB_TT          VARCHAR(20),
    DESC_UN_TRIB_TT     VARCHAR(30),
    ALIQ_RET_TT         NUMERIC(18,2)
);
ALTER TABLE TABELA_TIPI ADD CONSTRAINT PK_TABELA_TIPI PRIMARY KEY (CODIGO_TT);
CREATE INDEX IDX_TABELA_TIPI_TIPO ON TABELA_TIPI (TIPO_TT, CODIGO_TT);
