/*
 * Keeps table definitions as rows of kuvsys_tables and kuvsys_table_fields, linked by the key
 * kuvsys_table. Both methods first check the caller's group, then look up the definition by name,
 * and its presence decides what follows: insert or replace in one, drop or return in the other.
 * The scripts go through one command object, which also holds the rows of the last query.
 */
#include "server/system/table_definitions.h"

#include "server/common/runtime/sql_identifier.h"
#include "server/system/host_routines.h"
#include "server/system/system_method_frame.h"

namespace kuv {

void DbMetaAddOrAlterTable(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  RequireGroupAtTopLevel(in, "DBMETA.AddOrAlterTable", kAdminGroup);
  IntfPtr<IkuvCommand> command = context->Command(ParamText(in, "DATASOURCE"));
  command->Run("select name,kuvsys_table from kuvsys_tables where name=:name");
  command->First();
  if (command->Eof()) {
    // The insert's returned key, named tbl, links each row of fields to the new table row.
    command->Run(
        "insert:tbl into kuvsys_tables(name) values(:name) #return(kuvsys_table);#each() fields as fld; insert into "
        "kuvsys_table_fields(kuvsys_table,name,datatype,datasize) "
        "values(:tbl.kuvsys_table,:fld.name,:fld.datatype,:fld.datasize) #return(kuvsys_table_field)");
  } else {
    command->SetParam("kuvsys_table", command->Value("kuvsys_table"));
    // Deleting the old fields first removes those that the new definition no longer has.
    command->Run(
        "delete from kuvsys_table_fields where kuvsys_table=:kuvsys_table;#each() fields as fld; insert into "
        "kuvsys_table_fields(kuvsys_table,name,datatype,datasize) "
        "values(:kuvsys_table,:fld.name,:fld.datatype,:fld.datasize) #return(kuvsys_table_field)");
  }
  context->DatabaseChanged();
  context->TableChanged(ParamText(in, "DATASOURCE"), ParamText(in, "NAME"));
}

void DbMetaDropTable(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  RequireGroupAtTopLevel(in, "DBMETA.DropTable", kAdminGroup);
  const std::string name = ParamText(in, "name");
  // Must come before the drop statement, into which the name is joined as text.
  CheckTableName(name);
  IntfPtr<IkuvCommand> command = context->Command(ParamText(in, "DATASOURCE"));
  command->Run("select kuvsys_table from kuvsys_tables where name =:name");
  command->First();
  if (command->Eof()) return;
  const int32_t key = command->Value("kuvsys_table").ToInt();
  command->SetParam("kuvsys_table", key);
  command->Run("delete from kuvsys_tables where kuvsys_table =:kuvsys_table");
  command->SetParam("kuvsys_table", key);
  command->Run("delete from kuvsys_table_fields where kuvsys_table =:kuvsys_table");
  command->Run("drop table " + name);
}

}  // namespace kuv
