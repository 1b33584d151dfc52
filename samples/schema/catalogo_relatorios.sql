-- The report catalogue: one stored definition per entry. DADOS is a binary
-- blob, so a definition's bytes survive any connection character set.
-- GRUPO_USUARIO is who stored the entry, group + '\' + user, taken from the
-- session; only that group or ADMIN changes or deletes the entry.
CREATE TABLE CATALOGO_RELATORIOS (
  GUID VARCHAR(38) NOT NULL PRIMARY KEY,
  NOME VARCHAR(255),
  CATEGORIA VARCHAR(255),
  DESCRICAO VARCHAR(1000),
  NIVEL INTEGER,
  TIPO VARCHAR(60),
  DADOS BLOB SUB_TYPE 0,
  POSSUI_AGENDAMENTO SMALLINT,
  GRUPO_USUARIO VARCHAR(255)
);
-- The sample definitions kuvhost has inserted once: a sample deleted later
-- is not inserted again.
CREATE TABLE CATALOGO_AMOSTRAS (
  GUID VARCHAR(38) NOT NULL PRIMARY KEY
);
