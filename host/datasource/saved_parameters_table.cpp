/*
 * Creates PARAMETROS_SALVOS in a committed transaction of its own; the statement has no existence
 * check, so it raises when the table is already there.
 */
#include "host/datasource/saved_parameters_table.h"

namespace kuv {

void CreateSavedParametersTable(TFirebirdConnection& connection) {
  TTransactionScope ddl(connection);
  connection.ExecuteImmediate(
      "CREATE TABLE PARAMETROS_SALVOS (USUARIO VARCHAR(60) NOT NULL, CHAVE VARCHAR(500) NOT NULL, "
      "TIPO CHAR(1) NOT NULL, PARAMETRO VARCHAR(255) NOT NULL, VALOR_M BLOB SUB_TYPE 0, "
      "PRIMARY KEY (USUARIO, CHAVE, TIPO, PARAMETRO))");
  ddl.Commit();
}

}  // namespace kuv
