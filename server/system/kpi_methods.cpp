/*
 * Carries out the KPI methods as SQL scripts on the data source of the universe named in the call.
 * A write first checks the caller's right, then opens one command and uses it for all its
 * statements, so a value needed later is taken from the current row before the next Run. The
 * scripts also use parameters that no code here binds, such as :universename and :expression;
 * these have to come with the call. Changes to groups and KPIs are stored first and the group is
 * evolved afterwards, because KpiGroupEvolve derives the target table's columns from the stored
 * rows.
 */
#include "server/system/kpi_methods.h"

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/system/caller_rights.h"
#include "server/system/kpi_names.h"
#include "server/system/system_method_frame.h"

namespace kuv {
namespace {

// Expects the group's name in :name. KpiCreate and KpiUpdate spell the same call with :groupname,
// since their :name is the KPI's.
constexpr const char* kEvolveScript = "#call kuvsystem.mdmeta.universe.kpigroup.evolve(:name,:universename);";

IntfPtr<IkuvCommand> UniverseCommand(IkuvInput* in, IkuvDataPool* context) {
  return context->Command(ParamText(in, "UNIVERSENAME"));
}

// Runs a script and answers whether its result has a row (the command is then on it).
bool RunHasRow(IkuvCommand& command, const std::string& script) {
  command.Run(script);
  command.First();
  return !command.Eof();
}

// Sends the notice to the caller and ends the call with it.
[[noreturn]] void Refuse(IkuvOutput* out, const std::string& notice) {
  out->Message(nullptr, notice);
  throw Exception(notice);
}

// Replaces the group's dimensions by the rows of DIMENSIONS, from its current
// row on, each with its column name shortened to fit an identifier.
void ReplaceDimensions(IkuvInput* in, IkuvCommand& command, const Variant& group) {
  IntfPtr<IkuvData> dimensions = ParamRowset(in, "DIMENSIONS");
  // Tested before the delete, so that a call without the rowset does not clear the stored
  // dimensions.
  if (!dimensions) throw Exception("Parameter DIMENSIONS is not a rowset");
  command.SetParam("kuvmd_kpigroup", group);
  command.Run("delete from kuvmd_kpigroup_dims where kuvmd_kpigroup=:kuvmd_kpigroup;");
  // The position counts the rows from 0 and gives each shortened name its own suffix: two long
  // names that begin alike, at positions 3 and 4, end in "_3" and "_4".
  for (int position = 0; !dimensions->Eof(); dimensions->Next(), ++position) {
    const std::string name = dimensions->FieldText("name");
    command.SetParam("kuvmd_kpigroup", group);
    command.SetParam("type", dimensions->Value("type"));
    command.SetParam("name", name);
    // The full name stays in name; field_name is what KpiGroupEvolve makes the column from.
    command.SetParam("field_name", ShortenFieldName(name, position));
    command.Run(
        "insert into kuvmd_kpigroup_dims(kuvmd_kpigroup,name,type,field_name) "
        "values(:kuvmd_kpigroup,:name,:type,:field_name) #return(kuvmd_kpigroup_dim);");
  }
}

// Binds grp to the key of the group named groupname; a group that is not
// found ends the call with "Grupo " + groupname + notFound.
void BindGroupKey(IkuvInput* in, IkuvOutput* out, IkuvCommand& command, const std::string& notFound) {
  if (!RunHasRow(command, "select kuvmd_kpigroup from kuvmd_kpigroups where name=:groupname"))
    Refuse(out, "Grupo " + ParamText(in, "groupname") + notFound);
  // The query selects a single column, so index 0 is the key. KpiCreate and KpiUpdate use :grp in
  // their next script, which is why this has to run before it.
  command.SetParam("grp", command.ValueByIndex(0));
}

void EvolveGroup(IkuvCommand& command, const std::string& groupName) {
  command.SetParam("name", groupName);
  command.Run(kEvolveScript);
}

void AppendField(IkuvWriteData& fields, const std::string& name, int32_t datatype) {
  fields.Append();
  // Applied to dimensions and KPIs alike, so that a KPI "A/B" gets the column "A_B_target".
  fields.SetField("name", SafeFieldName(name));
  // The type code is narrowed to one byte, so it has to lie between 0 and 255.
  fields.SetField("datatype", static_cast<uint8_t>(datatype));
  fields.SetField("datasize", static_cast<uint8_t>(0));
  fields.Post();
}

}  // namespace

void KpiGroupCreate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  RequireMetadataGroupAtTopLevel(in, "MDMETA.Universe.KPIGroup.Create");
  IntfPtr<IkuvCommand> command = UniverseCommand(in, context);
  const std::string name = ParamText(in, "name");
  // Unlike Refuse, this only sends the notice and goes on; the insert script below makes its own
  // check for the same name.
  if (RunHasRow(*command, "select kuvmd_kpigroup from kuvmd_kpigroups where name=:name"))
    out->Message(nullptr, "O Grupo de KPI " + name + std::string(" já existe."_w));
  command->SetParam("name", name);
  command->Run(
      "#check(\"select count(*) as N from kuvmd_kpigroups where name=:name\",\"N>0\",\"" +
      std::string("Já existe um grupo de KPI com este nome."_w) +
      "\");insert:tbl into kuvmd_kpigroups(name,timedimensionname,description) values(:name,:timedimensionname, "
      ":KPIGROUPDESCRIPTION) #return(kuvmd_kpigroup);");
  // The key of the new row, handed back by the script's #return. The dimensions need it, so the
  // group has to be inserted before them.
  const Variant group = command->Value("kuvmd_kpigroup");
  ReplaceDimensions(in, *command, group);
  command->SetParam("kuvmd_kpigroup", group);
  EvolveGroup(*command, name);
}

void KpiGroupUpdate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  RequireMetadataGroupAtTopLevel(in, "MDMETA.Universe.KPIGroup.Update");
  IntfPtr<IkuvCommand> command = UniverseCommand(in, context);
  const std::string name = ParamText(in, "name");
  if (!RunHasRow(*command, "select kuvmd_kpigroup from kuvmd_kpigroups where name=:name"))
    Refuse(out, "O grupo " + name + std::string(" não foi encontrado."_w));
  // RunHasRow has left the command on the group's row, from which the key is read.
  ReplaceDimensions(in, *command, command->Value("kuvmd_kpigroup"));
  EvolveGroup(*command, name);
}

void KpiGroupDelete(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  RequireMetadataGroupAtTopLevel(in, "MDMETA.Universe.KPIGroup.Delete");
  IntfPtr<IkuvCommand> command = UniverseCommand(in, context);
  command->SetParam("kuvmd_kpigroup", ParamText(in, "KUVMD_KPIGROUP"));
  command->Run("select count(*) as qdte from kuvmd_kpis where kuvmd_kpigroup =:kuvmd_kpigroup");
  command->First();
  // Stands before the deletes, so a group that KPIs still refer to is refused with its rows
  // untouched.
  if (command->Value("qdte").ToInt() > 0) throw Exception(std::string("Este grupo não pode ser excluído."_w));
  // The name has to be read while the row exists, because the target table's name is derived from
  // it: group "Sales" owns "kpigroup_sales_target".
  command->Run("select name from kuvmd_kpigroups where kuvmd_kpigroup =:kuvmd_kpigroup");
  command->First();
  const std::string name = command->FieldText("name");
  command->Run("delete from kuvmd_kpigroups where kuvmd_kpigroup =:kuvmd_kpigroup");
  command->Run("delete from kuvmd_kpigroup_dims where kuvmd_kpigroup =:kuvmd_kpigroup");
  // From here on :name is the table to drop, no longer a group.
  command->SetParam("name", KpiGroupTargetTable(name));
  command->Run("#call kuvsystem.dbmeta.droptable(:universename, :name)");
}

void KpiGroupEvolve(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  RequireMetadataGroupAtTopLevel(in, "MDMETA.Universe.KPIGroup.Evolve");
  IntfPtr<IkuvCommand> command = UniverseCommand(in, context);
  // One query brings the group's row with two nested rowsets, dims and kpis. A dimension whose
  // field_name is null falls back to its name.
  command->Run(
      "select:main name,kuvmd_kpigroup,#rowset({select:dims #if(field_name is null, name, field_name) as field_name, "
      "type from kuvmd_kpigroup_dims where kuvmd_kpigroup=:main.kuvmd_kpigroup}),#rowset({select:kpis k.name, "
      "g.timedimensionname from kuvmd_kpis k inner join kuvmd_kpigroups g on (g.kuvmd_kpigroup = k.kuvmd_kpigroup) "
      "where  k.kuvmd_kpigroup=:main.kuvmd_kpigroup}) from kuvmd_kpigroups where name=:name");
  command->First();
  if (command->Eof()) throw Exception("O grupo " + ParamText(in, "name") + std::string(" não foi encontrado."_w));
  IntfPtr<IkuvData> dims = command->NestedRowset("dims");
  IntfPtr<IkuvData> kpis = command->NestedRowset("kpis");
  IntfPtr<IkuvWriteData> fields = context->NewRowset("kuvsystem.dbmeta.fields", nullptr);
  // Dimension columns keep their stored type and come first; the KPI columns follow as
  // floating-point fields, so a KPI "Margin" becomes "Margin_target".
  for (dims->First(); !dims->Eof(); dims->Next())
    AppendField(*fields, dims->FieldText("field_name"), dims->Value("type").ToInt());
  for (kpis->First(); !kpis->Eof(); kpis->Next()) AppendField(*fields, kpis->FieldText("name") + "_target", kuvftFloat);
  // Rebinds :name from the group to its table, which is done after the query above has used it for
  // the group.
  command->SetParam("name", KpiGroupTargetTable(ParamText(in, "name")));
  command->SetRowsetParam("tblflds", fields.get());
  command->Run("#call kuvsystem.dbmeta.addoraltertable(datasource=:universename,name=:name,fields=:tblflds)");
}

void KpiGroupList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  IntfPtr<IkuvCommand> command = UniverseCommand(in, context);
  // KpiGroupsDocument reads these columns by name, including the nested rowset dimension_names, so
  // the aliases must change together with it.
  command->Run(
      "select:main name,kuvmd_kpigroup,timedimensionname#rowset({select:dimension_names name, #if(field_name is "
      "null, name, field_name) as field_name from kuvmd_kpigroup_dims where "
      "kuvmd_kpigroup=:main.kuvmd_kpigroup}) from kuvmd_kpigroups");
  out->SetResult(command.get());
}

void KpiCreate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  RequireMetadataGroupAtTopLevel(in, "MDMETA.Universe.KPI.Create");
  IntfPtr<IkuvCommand> command = UniverseCommand(in, context);
  // The query has no group condition, so a KPI's name must be unique in the whole universe, not
  // just within its group.
  if (RunHasRow(*command, "select kuvmd_kpi from kuvmd_kpis where name=:name"))
    Refuse(out, "O KPI " + ParamText(in, "name") + std::string(" já existe."_w));
  BindGroupKey(in, out, *command, std::string(" não encontrado."_w));
  command->Run(
      "insert into kuvmd_kpis(kuvmd_kpigroup,name,expression,description,perspective) "
      "values(:grp,:name,:expression,:description,:perspective) #return(kuvmd_kpi);#call "
      "kuvsystem.mdmeta.universe.kpigroup.evolve(:groupname,:universename);");
}

void KpiUpdate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  RequireMetadataGroupAtTopLevel(in, "MDMETA.Universe.KPI.Update");
  IntfPtr<IkuvCommand> command = UniverseCommand(in, context);
  BindGroupKey(in, out, *command, std::string(" não encontrado"_w));  // Update's notice has no full stop
  // The KPI is matched by its name, so the name itself cannot be changed here; its group can,
  // through :grp.
  command->Run(
      "update kuvmd_kpis set kuvmd_kpigroup=:grp,expression=:expression,description=:description, "
      "perspective=:perspective where name=:name;#call "
      "kuvsystem.mdmeta.universe.kpigroup.evolve(:groupname,:universename);");
}

void KpiDelete(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  RequireMetadataGroupAtTopLevel(in, "MDMETA.Universe.KPI.Delete");
  IntfPtr<IkuvCommand> command = UniverseCommand(in, context);
  // A KPI that is not found, or whose group has no row, ends the call quietly with nothing
  // deleted.
  if (!RunHasRow(*command,
                 "select g.kuvmd_kpigroup, g.name from kuvmd_kpis k inner join kuvmd_kpigroups g on "
                 "(g.kuvmd_kpigroup = k.kuvmd_kpigroup) where k.kuvmd_kpi =:kuvmd_kpi"))
    return;
  // Key and name are copied out now because the statements below reuse the command, and after the
  // delete this join would no longer find the KPI.
  const int32_t group = command->Value("kuvmd_kpigroup").ToInt();
  const std::string groupName = command->FieldText("name");
  command->Run("delete from kuvmd_kpis where kuvmd_kpi =:kuvmd_kpi");
  command->SetParam("groupname", groupName);
  command->Run("#call kuvsystem.mdmeta.universe.kpigroup.evolve(:groupname,:universename);");
  command->SetParam("kuvmd_kpigroup", group);
  command->Run("select count(*) as qdte from kuvmd_kpis where kuvmd_kpigroup =:kuvmd_kpigroup;");
  command->First();
  // Other KPIs keep the group alive. At 0 the group goes too, which works only because the KPI's
  // row is already deleted: KpiGroupDelete refuses a group that still has one.
  if (command->Value("qdte").ToInt() != 0) return;
  command->SetParam("kuvmd_kpigroup", group);
  command->Run("#call kuvsystem.mdmeta.Universe.KPIGroup.delete(:universename, :kuvmd_kpigroup);");
}

void KpiList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  IntfPtr<IkuvCommand> command = UniverseCommand(in, context);
  // The left join keeps a KPI whose group row is missing; its groupname is then null.
  command->Run(
      "select kpi.name,kpi.expression,grps.name as groupname, kpi.description, perspective from kuvmd_kpis kpi left "
      "join kuvmd_kpigroups grps on kpi.kuvmd_kpigroup=grps.kuvmd_kpigroup");
  out->SetResult(command.get());
}

}  // namespace kuv
