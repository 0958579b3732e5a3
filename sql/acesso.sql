/*
  Gavinet - access database schema (Firebird 3, dialect 3, default character set WIN1252).

  Users, the branches each user may work in, user groups and each user's own
  menu. The LOGIN table is not here: the program creates it on first use.
  Every statement ends with a semicolon and is committed on its own by the
  script runner. Only integer and text columns, so that the dialect 1
  connection of the InterBase route reads them the same way.
*/

-- NOME_US is the key by which every other table refers to a user
CREATE TABLE USUARIOS (
    NOME_US             VARCHAR(10) NOT NULL,
    NOME_COMPLETO_US    VARCHAR(60),
    EMAIL_US            VARCHAR(100),
    SENHA_US            VARCHAR(32),
    PRIVILEGIO_US       VARCHAR(1),
    GRUPOS_US           VARCHAR(100),
    ATIVO_US            VARCHAR(1) DEFAULT 'S'
);
ALTER TABLE USUARIOS ADD CONSTRAINT PK_USUARIOS PRIMARY KEY (NOME_US);

CREATE TABLE GRUPOS (
    CODIGO_GR           VARCHAR(5) NOT NULL,
    DESC_GR             VARCHAR(40)
);
ALTER TABLE GRUPOS ADD CONSTRAINT PK_GRUPOS PRIMARY KEY (CODIGO_GR);
-- groups are looked up by their description
CREATE INDEX IDX_GRUPOS_DESC ON GRUPOS (DESC_GR);

-- one row per branch a user may work in
CREATE TABLE FILIAL_USUARIOS (
    USUARIO_FU          VARCHAR(10) NOT NULL,
    FILIAL_FU           INTEGER NOT NULL
);
ALTER TABLE FILIAL_USUARIOS ADD CONSTRAINT PK_FILIAL_USUARIOS PRIMARY KEY (USUARIO_FU, FILIAL_FU);

-- a user's own menu groups, numbered per user from 1 upwards
CREATE TABLE GRUPOS_MENU_USUARIO (
    USUARIO_GM          VARCHAR(10) NOT NULL,
    CODGRUPO_GM         INTEGER NOT NULL,
    DESC_GM             VARCHAR(50) NOT NULL
);
ALTER TABLE GRUPOS_MENU_USUARIO ADD CONSTRAINT PK_GRUPOS_MENU_USUARIO PRIMARY KEY (USUARIO_GM, CODGRUPO_GM);
-- a caption appears once per user
CREATE UNIQUE INDEX IDX_GRUPOS_MENU_USUARIO_DESC ON GRUPOS_MENU_USUARIO (USUARIO_GM, DESC_GM);

-- menu entries in a user's groups. GRUPO_MENU_OP is the CODGRUPO_GM of the
-- same user's group, or 0 when the option was added under a missing group.
-- No foreign key: deleting a group keeps its options.
CREATE TABLE OPCOES_MENU_USUARIO (
    USUARIO_OP          VARCHAR(10) NOT NULL,
    GRUPO_MENU_OP       INTEGER NOT NULL,
    OPCAO_OP            VARCHAR(100) NOT NULL
);
ALTER TABLE OPCOES_MENU_USUARIO ADD CONSTRAINT PK_OPCOES_MENU_USUARIO PRIMARY KEY (USUARIO_OP, GRUPO_MENU_OP, OPCAO_OP);

-- stored password of the main database. Only tested for being non-empty.
CREATE TABLE BD_PRINCIPAL (
    SENHA               VARCHAR(255)
);
