#pragma once
// The users' saved parameter sets of transactions, one row per user, key,
// kind and entry name:
//
//   PARAMETROS_SALVOS (USUARIO varchar(60), CHAVE varchar(500), TIPO char(1),
//                      PARAMETRO varchar(255), VALOR_M blob)
//
// The sample's configuration transactions read and write only the calling
// user's rows.
#include "host/datasource/firebird_connection.h"

namespace kuv {

void CreateSavedParametersTable(TFirebirdConnection& connection);

}  // namespace kuv
