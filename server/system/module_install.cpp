/*
 * Turns an extracted pack into installed tables and a fresh update set. FileExtracted sorts paths
 * into three lists while Extract runs, and the constructor then works through those lists, so
 * extraction has to come first. ApplyDataDictionary sends one AddOrAlterTable call per dictionary
 * object, with TableFields supplying the nested column rows.
 */
#include "server/system/module_install.h"

#include "platform/os/file_names.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset_data.h"
#include "server/common/remote/kuv_call.h"
#include "server/system/metadata_persister.h"
#include "server/system/update_set_maker.h"

namespace kuv {

namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool EndsWithText(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && AnsiSameText(text.substr(text.size() - end.size()), end);
}

// The columns of the current object as "KUVSYSTEM.DBMETA.FIELDS" rows.
std::unique_ptr<TkuvRecordset> TableFields(TkuvRecordset& objects) {
  auto fields = std::make_unique<TkuvRecordset>();
  fields->SetResultDefinitions(true);
  fields->SetDefinitionName("KUVSYSTEM.DBMETA.FIELDS");
  // An object without FIELDS gives a rowset with no rows, not a null pointer.
  if (auto columns = objects.GetNestedRecordset("FIELDS"))
    for (columns->First(); !columns->Eof(); columns->Next()) {
      fields->Append();
      fields->SetValue("NAME", columns->GetValue("NAME"));
      fields->SetValue("DATATYPE", columns->GetValue("DATATYPE"));
      fields->SetValue("DATASIZE", columns->GetValue("SIZE"));
      fields->PostNew();
    }
  return fields;
}

// The parameters of "KUVSYSTEM.DBMETA.AddOrAlterTable" for the current
// object: its columns travel as a nested rowset with their definitions, which
// the host reads as the rows of FIELDS.
std::unique_ptr<TkuvRecordset> AddOrAlterTableParams(TkuvRecordset& objects) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const char* name : {"DATASOURCE", "NAME"}) {
    TKUVSymbolDef& text = defs->AddSymbol(name);
    text.SetDataType(kTypeText);
    text.SetSize(0);
  }
  defs->AddSymbol("FIELDS").SetDataType(kTypeRecord);
  auto params = std::make_unique<TkuvRecordset>();
  params->SetFieldDefs(std::move(defs));
  params->Append();
  params->SetValue("DATASOURCE", Variant("QUILLOMAR"));
  params->SetValue("NAME", objects.GetValue("NAME"));
  // The column rowset is handed to a TkuvRecordsetData, which the Variant carries as an IkuvData
  // interface.
  params->SetValue("FIELDS", Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(TableFields(objects)))));
  params->PostNew();
  return params;
}

}  // namespace

void ApplyDataDictionary(const std::string& dictionaryFile) {
  TMetadataFilePersister dictionary;
  dictionary.LoadFromFile(dictionaryFile, false);
  TkuvRecordset& objects = dictionary.Objects();
  for (objects.First(); !objects.Eof(); objects.Next())
    KuvCallWith("KUVSYSTEM.DBMETA.AddOrAlterTable", *AddOrAlterTableParams(objects));
}

TModuleInstall::TModuleInstall(const std::string& packFile, const std::string& serverFolder)
    : TModuleUnZip(packFile) {
  // Called here and not in the base constructor, where the FileExtracted override could not yet be
  // reached.
  Extract();
  for (const std::string& dictionary : dictionary_files_) ApplyDataDictionary(dictionary);
  TModuleUPD(serverFolder, app_files_).Run();
}

void TModuleInstall::FileExtracted(const std::string& path) {
  extracted_files_.push_back(path);
  if (AnsiSameText(ExtractFileExt(path), ".dbd")) dictionary_files_.push_back(path);
  // The folder must end in files/apps itself: "KUV/files/apps/x.kuv" counts, while
  // "KUV/files/apps/sub/x.kuv" and "KUV/x.kuv" do not. Just the file name is kept.
  if (EndsWithText(ExcludeTrailingPathDelimiter(ExtractFilePath(path)), "/files/apps"))
    app_files_.push_back(ExtractFileName(path));
  if (AnsiSameText(ExtractFileExt(path), ".mproj")) LoadFromFile(path);
}

}  // namespace kuv
