/*
 * Binds a universe to a database by sending it scripts through one replaceable function,
 * pass_through_. The system method is the default; the tests put their own runner there. Each
 * script goes to the data source that DataSourceName derives from FileName, so a file has to be
 * loaded before tables are listed or described. Columns of an answer are found by name, not by
 * position.
 */
#include "dimmod/kuv_md_universe.h"

#include "dimmod/md_functions.h"
#include "dimmod/md_server_storage.h"
#include "dimmod/md_tables_schema.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/runtime/sql_identifier.h"

namespace kuv::MDModel {

// With duplicate names the first column wins.
int TScriptResult::ColumnIndex(std::string_view name) const {
  for (size_t i = 0; i < Columns.size(); ++i)
    if (SameTextAscii(Columns[i], name)) return static_cast<int>(i);
  return -1;
}

TScriptResult SystemPassThrough(const std::string& server, const std::string& dataSource, const std::string& script) {
  const std::vector<std::string> names{"DATASOURCE", "SCRIPT"};
  const std::vector<Variant> values{Variant(dataSource), Variant(script)};
  // Names and values are paired by position, so both lists must keep the same order.
  std::unique_ptr<TkuvRecordset> answer = KuvCall("kuvsystem.direct.passthrough", names, values, server);
  TScriptResult result;
  for (int32_t f = 0; f < answer->FieldCount(); ++f) result.Columns.push_back(answer->FieldDef(f).Name());
  for (answer->First(); !answer->Eof(); answer->Next()) {
    std::vector<Variant>& row = result.Rows.emplace_back();
    for (int32_t f = 0; f < answer->FieldCount(); ++f)
      row.push_back(answer->IsNull(f) ? Variant() : answer->GetValueByIndex(f));
  }
  return result;
}

TkuvMDUniverse::TkuvMDUniverse() : TkuvMDUniverse(SystemPassThrough, std::make_shared<TMDOMetaStorage>()) {}

TkuvMDUniverse::TkuvMDUniverse(TScriptPassThrough passThrough, std::shared_ptr<IMDOMetaStorage> storage)
    : pass_through_(std::move(passThrough)) {
  MetaStorage = std::move(storage);
  // The list belongs to the base class and exists by the time this body runs.
  RegisterBaseFunctions(*Functions);
}

void TkuvMDUniverse::ListDatabaseObjects(TStringList& list) {
  const TScriptResult result = pass_through_(Server, DataSourceName(), "describe objects");
  // Must come before the check for NAME: an answer without rows may have no columns either, and
  // then the list is left as it was.
  if (result.Rows.empty()) return;
  const int name = result.ColumnIndex("NAME");
  if (name < 0) throw Exception("describe objects: NAME ausente");
  for (const auto& row : result.Rows) list.push_back(row[name].ToString());
}

void TkuvMDUniverse::DescribeTable(const std::string& tableName, TFieldsList& fields) {
  // The name comes from object files; pasted into the script, anything else could run as SQL.
  CheckTableName(tableName);
  const TScriptResult result = pass_through_(Server, DataSourceName(), "describe table " + tableName);
  const int name = result.ColumnIndex("NAME");
  const int type = result.ColumnIndex("TYPE");
  const int size = result.ColumnIndex("SIZE");
  const int caption = result.ColumnIndex("CAPTION");
  const int description = result.ColumnIndex("DESCRIPTION");
  const int visible = result.ColumnIndex("VISIBLE");
  const int decimals = result.ColumnIndex("DECIMALS");
  // Checked before the first field is added, so a bad answer leaves fields untouched and no row is
  // read at index -1.
  if (name < 0 || type < 0 || size < 0) throw Exception("describe table " + tableName + ": NAME, TYPE ou SIZE ausente");
  for (const auto& row : result.Rows) {
    TFieldsSchema& field = fields.AddFieldSchema();
    field.Name = row[name].ToString();
    field.DataType = static_cast<uint8_t>(row[type].ToInt());
    field.Size = row[size].ToInt();
    if (caption >= 0) field.Caption = row[caption].ToString();
    if (description >= 0) field.Description = row[description].ToString();
    if (visible >= 0) field.Visible = row[visible].ToBool();
    if (decimals >= 0) field.Decimals = row[decimals].ToInt();
  }
}

void TkuvMDUniverse::LoadFromFile(const std::string& fileName) {
  // A repeated name neither reads the file again nor repeats the probe.
  if (fileName == FileName) return;
  // Comes before the probe, which needs the new FileName to name its data source.
  TMDUniverse::LoadFromFile(fileName);
  try {
    // The rows are ignored; only whether the call throws matters. The server is left empty on
    // purpose of the probe, even when Server is set.
    pass_through_(std::string(), DataSourceName(), "select min((select dual from dual)) from dual");
  } catch (const std::exception&) {
    Capabilities->Views |= 1;  // the database rejects a scalar sub-select
  }
}

// Cuts the folder first, so a dot or "!" in a folder name has no effect: "dir/quillomar!extra.mdu"
// becomes "quillomar!extra.mdu", then "quillomar!extra", then "quillomar". Where a separator is
// missing, that step keeps the whole name.
std::string TkuvMDUniverse::DataSourceName() const {
  std::string name = FileName.substr(FileName.find_last_of("/\\") + 1);
  name = name.substr(0, name.rfind('.'));
  return name.substr(0, name.find('!'));
}

}  // namespace kuv::MDModel
