/*
 * Serves the KPI-planning methods, which split into readers and writers. The readers list
 * perspectives and measures from a model held in one process-wide pointer, which StartKpiPlanning
 * fills and StopKpiPlanning clears; while it is null they return no rows. The writers keep no
 * state: they take their inputs from the request, get a command for the data source from the pool
 * and run a script on it. Their checks of names and caller come before any statement that changes
 * data, so a refused request leaves the tables as they were.
 */
#include "reports/methods/kpi_planning_methods.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/core/exception.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "reports/methods/universe_kpi_reader.h"
#include "server/common/entry/method_registry.h"
#include "server/system/caller_rights.h"
#include "server/system/kpi_names.h"

namespace kuv {
namespace {

constexpr const char* kDataSource = "quillomar";
constexpr size_t kIdentifierLength = 31;

// Returns the owning pointer by reference, so start and stop can replace or reset it through this
// one function. It is null before the first start and after a stop, and callers must test it.
std::unique_ptr<TMDOPerspectives>& Perspectives() {
  static std::unique_ptr<TMDOPerspectives> model;
  return model;
}

// The static empty list lets this return a reference even without a model. A reference into the
// model dies when Perspectives() is reset or replaced.
const std::vector<TMDOPerspective>& PerspectiveList() {
  static const std::vector<TMDOPerspective> none;
  return Perspectives() ? Perspectives()->Items : none;
}

// Returns a reference to one of its arguments, so both must outlive the use of the result.
const std::string& CaptionOr(const std::string& caption, const std::string& name) {
  return caption.empty() ? name : caption;
}

void GetPerspectiveList(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
  for (const TMDOPerspective& p : PerspectiveList()) {
    out->NewRow();
    out->SetValue("NAME", p.Name);
    out->SetValue("CAPTION", CaptionOr(p.Caption, p.Name));
  }
}

void GetMeasureList(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  const std::string name = in->Text("PERSPECTIVE");
  // An empty name, an unknown one and an unloaded model all end in null, which answers with no
  // rows and no error.
  const TMDOPerspective* perspective = Perspectives() && !name.empty() ? Perspectives()->Find(name) : nullptr;
  if (!perspective) return;
  for (const TMDOMeasure& m : perspective->Measures) {
    out->NewRow();
    // Measure names go out qualified: measure "Total" of perspective "Vendas" becomes
    // "Vendas.Total", while the caption stays unqualified.
    out->SetValue("NAME", perspective->Name + "." + m.Name);
    out->SetValue("CAPTION", CaptionOr(m.Caption, m.Name));
  }
}

// The letter ranges are spelled out so that only ASCII passes, whatever the locale. The limit
// counts bytes: 31 pass, 32 fail.
bool IsIdentifier(const std::string& name) {
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || name.size() > kIdentifierLength || !isLetter(name.front())) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$'; });
}

// Returns the name unchanged so that the check can sit inside the expression that builds the SQL;
// refusal is the message text that goes before the name.
std::string CheckedName(const std::string& name, std::string_view refusal) {
  if (!IsIdentifier(name)) throw Exception(std::string(refusal) + name);
  return name;
}

IntfPtr<IkuvData> RowsetParam(IkuvInput* in, const std::string& name) {
  IntfPtr<IkuvData> rows = in->Rowset(name);
  if (!rows) throw Exception("Parameter " + name + " is not a rowset");
  return rows;
}

// The KPI group whose target table is table (ignoring case), or "" when none.
std::string GroupOfTargetTable(IkuvCommand& command, const std::string& table) {
  command.Run("select name from kuvmd_kpigroups");
  // The table name is computed from each group's name by KpiGroupTargetTable, so the match is made
  // here row by row and not in the query.
  for (command.First(); !command.Eof(); command.Next()) {
    const std::string group = command.FieldText("name");
    if (SameTextAscii(KpiGroupTargetTable(group), table)) return group;
  }
  return {};
}

void UpdateData(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  const std::string table = CheckedName(in->Text("TABLENAME"), "Nome de tabela inválido: "_w);
  IntfPtr<IkuvData> data = RowsetParam(in, "DATA");
  IntfPtr<IkuvData> fields = RowsetParam(in, "FIELDS");
  std::string columns, values;
  // Both lists grow in step, which pairs each column with its value by position. Rows (MES, M) and
  // (VALOR, V) give columns "MES,VALOR" and values ":DATA.M,:DATA.V".
  for (fields->First(); !fields->Eof(); fields->Next()) {
    constexpr std::string_view refusal = "Nome de campo inválido: "_w;
    columns += (columns.empty() ? "" : ",") + CheckedName(fields->FieldText("FIELDTABLE"), refusal);
    values += (values.empty() ? ":DATA." : ",:DATA.") + CheckedName(fields->FieldText("FIELDDATASET"), refusal);
  }
  if (columns.empty()) throw Exception("FIELDS has no rows");
  IntfPtr<IkuvCommand> command = context->Command(kDataSource);
  // Administrators skip the group query altogether. For others it runs on the same command, before
  // DATA is bound and the writing script replaces it.
  if (!CallerIsAdmin(in) && GroupOfTargetTable(*command, table).empty())
    throw Exception(std::string("Tabela de metas inválida: "_w) + table);
  command->SetRowsetParam("DATA", data.get());
  // Table and column names are joined into the text because parameters stand only for values; that
  // is why each one went through CheckedName first. The row values themselves stay bound through
  // DATA.
  command->Run("DELETE FROM " + table + "; #EACH() DATA; INSERT INTO " + table + " ( " + columns + " ) VALUES (" +
               values + " );");
}

// Binds the KPI's values and runs the script of kuvsystem.mdmeta.universe.kpi.create or .update.
void RunKpiScript(IkuvInput* in, IkuvCommand& command, const std::string& script) {
  command.SetParam("UNIVERSENAME", kDataSource);
  command.SetParam("NAME", in->Value("NAME"));
  command.SetParam("EXPRESSION", in->Value("MEASURE"));
  command.SetParam("GROUPNAME", in->Value("KPIGROUPNAME"));
  command.SetParam("DESCRIPTION", in->Value("DESCRIPTION"));
  command.SetParam("PERSPECTIVE", in->Value("PERSPECTIVE"));
  command.Run(script);
}

void BindGroup(IkuvInput* in, IkuvCommand& command) {
  command.SetParam("UNIVERSENAME", kDataSource);
  command.SetParam("NAME", in->Value("KPIGROUPNAME"));
  command.SetParam("TIMEDIMENSIONNAME", in->Value("KPIGROUPTIME"));
  command.SetRowsetParam("DIMENSIONS", RowsetParam(in, "DIMENSIONS").get());
}

// A missing number counts as 0, which neither CreateKpi nor UpdateKpi takes as a request for a new
// group.
int32_t KpiGroupOf(IkuvInput* in) {
  const std::string text = in->Text("KPIGROUP");
  return text.empty() ? 0 : in->Value("KPIGROUP").ToInt();
}

// Creating or changing a KPI changes the universe's shared definitions:
// the metadata group's, as the KPI methods these call are.
void CreateKpi(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  RequireMetadataGroupAtTopLevel(in, "PLANNING.KPI.Create");
  IntfPtr<IkuvCommand> command = context->Command(kDataSource);
  // Any negative number asks for a new group, so -1 and -2 both create one; 0 and above go
  // straight to the KPI.
  if (KpiGroupOf(in) < 0) {
    BindGroup(in, *command);
    command->SetParam("KPIGROUPDESCRIPTION", in->Value("KPIGROUPDESCRIPTION"));
    command->Run(
        "#CALL KUVSYSTEM.MDMETA.UNIVERSE.KPIGROUP.CREATE(UNIVERSENAME=:UNIVERSENAME, NAME=:NAME, "
        "TIMEDIMENSIONNAME=:TIMEDIMENSIONNAME, DIMENSIONS=:DIMENSIONS, KPIGROUPDESCRIPTION=:KPIGROUPDESCRIPTION)");
  }
  // Runs after the group script, since the KPI names its group by KPIGROUPNAME. It binds NAME
  // again, replacing the group's name that BindGroup left on the same command.
  RunKpiScript(in, *command,
               "#CALL KUVSYSTEM.MDMETA.UNIVERSE.KPI.CREATE(UNIVERSENAME=:UNIVERSENAME, NAME=:NAME, "
               "EXPRESSION=:EXPRESSION, GROUPNAME=:GROUPNAME, DESCRIPTION=:DESCRIPTION, PERSPECTIVE=:PERSPECTIVE);");
}

// Only -1 makes the group here, and without a description.
void UpdateKpi(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  RequireMetadataGroupAtTopLevel(in, "PLANNING.KPI.Update");
  IntfPtr<IkuvCommand> command = context->Command(kDataSource);
  if (KpiGroupOf(in) == -1) {
    BindGroup(in, *command);
    command->Run(
        "#CALL KUVSYSTEM.MDMETA.UNIVERSE.KPIGROUP.CREATE(UNIVERSENAME=:UNIVERSENAME, NAME=:NAME, "
        "TIMEDIMENSIONNAME=:TIMEDIMENSIONNAME, DIMENSIONS=:DIMENSIONS)");
  }
  RunKpiScript(in, *command,
               "#CALL KUVSYSTEM.MDMETA.UNIVERSE.KPI.UPDATE(UNIVERSENAME=:UNIVERSENAME, NAME=:NAME, "
               "EXPRESSION=:EXPRESSION, GROUPNAME=:GROUPNAME, DESCRIPTION=:DESCRIPTION, PERSPECTIVE=:PERSPECTIVE);");
}

}  // namespace

void StartKpiPlanning() {
  // The model is loaded before any method is registered, so a load that throws leaves none of them
  // registered.
  Perspectives() = std::make_unique<TMDOPerspectives>(LoadPerspectives(ProgramFolder() + "mdmeta/quillomar.mdu"));
  KuvRegisterMethod("PLANNING.KPI.UPDATEDATA", UpdateData);
  KuvRegisterMethod("PLANNING.KPI.GetPerspectiveList", GetPerspectiveList);
  KuvRegisterMethod("PLANNING.KPI.GetMeasureList", GetMeasureList);
  KuvRegisterMethod("PLANNING.KPI.Create", CreateKpi);
  KuvRegisterMethod("PLANNING.KPI.Update", UpdateKpi);
}

void StopKpiPlanning() { Perspectives().reset(); }

}  // namespace kuv
