#pragma once
// Table definitions that the system keeps in a data source (kuvsys_tables,
// kuvsys_table_fields) and the host turns into physical tables: the target
// tables of KPI groups and the tables of installed modules. A caller outside
// ADMIN is refused both methods; methods that call them in process pass.
#include "server/common/entry/host_interfaces.h"

namespace kuv {

// "DBMETA.AddOrAlterTable": stores or replaces the definition of NAME with
// the rows of fields, then asks the host to apply it.
void DbMetaAddOrAlterTable(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
// "DBMETA.DropTable": removes the definition of name and drops the table;
// a name without a definition drops nothing. The name must be an SQL
// identifier ("Nome de tabela inválido: " + name).
void DbMetaDropTable(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
