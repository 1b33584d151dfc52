#include "server/system/module_install.h"

#include "platform/core/stream.h"
#include "platform/os/file_names.h"
#include "platform/text/ansi_case.h"
#include "server/common/remote/kuv_call.h"
#include "server/system/metadata_persister.h"
#include "server/system/update_set_maker.h"

namespace kuv {

namespace {

bool EndsWithText(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && AnsiSameText(text.substr(text.size() - end.size()), end);
}

// The columns of the current object as "KUVSYSTEM.DBMETA.FIELDS" rows in
// the recordset stream format.
std::string TableFieldsText(TkuvRecordset& objects) {
  TkuvRecordset fields;
  fields.SetResultDefinitions(true);
  fields.SetDefinitionName("KUVSYSTEM.DBMETA.FIELDS");
  if (auto columns = objects.GetNestedRecordset("FIELDS"))
    for (columns->First(); !columns->Eof(); columns->Next()) {
      fields.Append();
      fields.SetValue("NAME", columns->GetValue("NAME"));
      fields.SetValue("DATATYPE", columns->GetValue("DATATYPE"));
      fields.SetValue("DATASIZE", columns->GetValue("SIZE"));
      fields.PostNew();
    }
  // With its definitions: the host reads a text parameter as rows only when
  // the text names its fields.
  TMemoryStream text;
  fields.SaveToStream(text, TkuvRecordset::kFlagDefinitions | TkuvRecordset::kFlagFullDefinitions);
  return text.ToString();
}

}  // namespace

void ApplyDataDictionary(const std::string& dictionaryFile) {
  TMetadataFilePersister dictionary;
  dictionary.LoadFromFile(dictionaryFile, false);
  TkuvRecordset& objects = dictionary.Objects();
  static const std::string names[] = {"DATASOURCE", "NAME", "FIELDS"};
  for (objects.First(); !objects.Eof(); objects.Next()) {
    const Variant values[] = {Variant("QUILLOMAR"), objects.GetValue("NAME"), Variant(TableFieldsText(objects))};
    KuvCall("KUVSYSTEM.DBMETA.AddOrAlterTable", names, values);
  }
}

TModuleInstall::TModuleInstall(const std::string& packFile, const std::string& serverFolder)
    : TModuleUnZip(packFile) {
  Extract();
  for (const std::string& dictionary : dictionary_files_) ApplyDataDictionary(dictionary);
  TModuleUPD(serverFolder, app_files_).Run();
}

void TModuleInstall::FileExtracted(const std::string& path) {
  extracted_files_.push_back(path);
  if (AnsiSameText(ExtractFileExt(path), ".dbd")) dictionary_files_.push_back(path);
  if (EndsWithText(ExcludeTrailingPathDelimiter(ExtractFilePath(path)), "/files/apps"))
    app_files_.push_back(ExtractFileName(path));
  if (AnsiSameText(ExtractFileExt(path), ".mproj")) LoadFromFile(path);
}

}  // namespace kuv
