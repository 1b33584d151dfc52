/*
 * Turns document models into a folder of project files, module by module. EvolveRun completes the
 * models' keys, checks the names, writes the project and route files, and then runs the generator
 * methods by script and stores what they answer. EvolveDataDictionary is one of those generators:
 * it maps models to tables, collects them in one TMetadataPersister and answers its stream. The
 * order in EvolveRun matters, because added keys must pass the name check too, and names must be
 * checked before they become paths. Rowsets are walked by a cursor that helpers share with their
 * callers, so each walk begins with First.
 */
#include "server/system/module_evolve.h"

#include <array>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "dimmod/md_field_types.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/cp1252.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"
#include "server/common/defs/custom_symbol_defs.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/entry/method_registry.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_symbol_defs.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/recordset/interface_stream.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"
#include "server/system/caller_rights.h"
#include "server/system/doc_model_names.h"
#include "server/system/generated_interfaces.h"
#include "server/system/generated_md_metadata.h"
#include "server/system/metadata_persister.h"
#include "server/system/module_project.h"
#include "server/system/route_file.h"
#include "server/system/system_method_frame.h"

namespace kuv {

namespace {

constexpr const char* kEvolveDataSource = "quillomar";

// Asks the rowset for its writing interface, so that one which can't be changed fails here under
// its name instead of at the first edit.
IntfPtr<IkuvWriteData> WritableRows(const IntfPtr<IkuvData>& rows, const char* name) {
  IntfPtr<IkuvWriteData> writable = Supports<IkuvWriteData>(rows.get());
  if (!writable) throw Exception(std::string("O conjunto ") + name + std::string(" não pode ser alterado"_w));
  return writable;
}

// ---- key attributes ---------------------------------------------------------

bool HasAttribute(IkuvData& attributes, const std::string& name) {
  // The walk moves the caller's cursor and leaves it on the match or at the end, so callers can't
  // rely on the position afterwards.
  for (attributes.First(); !attributes.Eof(); attributes.Next())
    if (AnsiSameText(attributes.FieldText("NAME"), name)) return true;
  return false;
}

// The key attributes the model lacks: its own name when it has no "+"
// attribute and no base class; the base interface's "+" parameters it has
// no attribute for.
std::vector<std::string> MissingKeys(IkuvData& model, IkuvData& attributes) {
  const std::string base = model.FieldText("BASE_CLASS");
  std::vector<std::string> keys;
  if (!IsModuleBaseClass(base)) {
    // A model NOTA without attributes gets a key attribute NOTA; one that already has a "+"
    // attribute gets nothing.
    if (KeyAttributeName(&attributes).empty()) keys.push_back(model.FieldText("NAME"));
    return keys;
  }
  TKUVInterfaces& registry = KuvInterfacesInstance();
  // A base class that isn't registered adds no keys and raises no error.
  if (!registry.Exists(base)) return keys;
  TKUVInterfaceSymbolDefs& params = registry.InterfaceByName(base).ParamDefs();
  for (int i = 0; i < params.Count(); ++i) {
    const TKUVSymbolDef& param = params.GetItem(i);
    // With "+" parameters CHAMADO and OUTRO in the base and an attribute OUTRO in the model, only
    // CHAMADO is returned.
    if (param.DataType() == kTypeAutoInc && !HasAttribute(attributes, param.Name())) keys.push_back(param.Name());
  }
  return keys;
}

// Lets the caller's rowset leave out columns: a value whose column doesn't exist is dropped
// without an error.
void SetIfPresent(IkuvWriteData& rows, const char* field, const Variant& value) {
  if (rows.FieldIndex(field) >= 0) rows.SetField(field, value);
}

void AppendKeyAttribute(IkuvWriteData& attributes, const std::string& name) {
  // The new row goes to the end, so an added key becomes the last column of the generated table.
  attributes.Append();
  for (const char* field : {"NAME", "CAPTION"}) SetIfPresent(attributes, field, Variant(name));
  SetIfPresent(attributes, "TYPE", Variant("+"));
  SetIfPresent(attributes, "SIZE", Variant(8));
  SetIfPresent(attributes, "DECIMALS", Variant(0));
  SetIfPresent(attributes, "REQUIRED", Variant(true));
  SetIfPresent(attributes, "GROUP_STYLE", Variant(0));
  for (const char* field :
       {"NESTED_NAME", "LOOKUP", "LOOKUP_KEY", "LOOKUP_CODE", "LOOKUP_DISPLAY", "TIP", "GROUP_NAME"})
    SetIfPresent(attributes, field, Variant(""));
  attributes.Post();
}

// Gives every model the key attributes it lacks.
void CompleteKeys(IkuvWriteData& models) {
  for (models.First(); !models.Eof(); models.Next()) {
    IntfPtr<IkuvData> attributes = models.NestedRowset("ATTRIBUTES");
    // The missing names are collected before anything is appended, because the search and the
    // append move the same cursor.
    const std::vector<std::string> keys = MissingKeys(models, *attributes);
    if (keys.empty()) continue;
    // Writing is asked for only when a key is missing, so a complete model may carry a read-only
    // attribute rowset.
    IntfPtr<IkuvWriteData> writable = WritableRows(attributes, "ATTRIBUTES");
    for (const std::string& key : keys) AppendKeyAttribute(*writable, key);
    // The changed rowset is set back into the model's field and posted, so that the later steps
    // and the generators see the added keys.
    models.SetField("ATTRIBUTES", Variant(IntfPtr<IkuvData>(writable)));
    models.Post();
  }
}

// ---- files --------------------------------------------------------------------

void WriteTextFile(const std::string& path, const std::string& bytes) {
  // Folders appear only when a file is written, which is why a generator without rows leaves no
  // folder behind.
  ForceDirectories(ExtractFilePath(path));
  // Binary mode keeps the bytes as they are, line ends included; an existing file is replaced.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first makes errors of buffered writes visible to the test below, which also catches a
  // file that couldn't be opened.
  file.flush();
  if (!file) throw Exception(std::string("Não foi possível gravar o arquivo "_w) + path);
}

// The generator's answer stored under folder: one file per row, named by
// name (or by the row's "NAME" when name is empty); no row, no file.
void WriteGenerated(IkuvCommand& command, const std::string& script, const std::string& folder,
                    const std::string& name) {
  command.Run(script);
  for (command.First(); !command.Eof(); command.Next()) {
    const std::string fileName = name.empty() ? command.FieldText("NAME") : name;
    // The name comes from a generator's answer: it must stay in its folder.
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..")
      throw Exception(std::string("Nome de arquivo inválido: "_w) + fileName);
    WriteTextFile(folder + AnsiLowerCase(fileName), FieldBytes(command, "FILE"));
    // With a fixed name a second row would overwrite the first one's file, so only the first row
    // counts.
    if (!name.empty()) break;
  }
}

void WriteModuleProject(const std::string& path, IkuvData& module, IkuvInput* in) {
  ForceDirectories(ExtractFilePath(path));
  TModuleProject project(path);
  project.Version = "1.0";
  project.Description = module.FieldText("DESCRIPTION");
  // The author is the user making the call, not something the module carries.
  project.Author = in->UserName();
  project.SaveToFile();
}

// A route file when the first model has trigger type 1, or 0 without a base class.
void WriteRouteFileOf(const std::string& path, IkuvData& module, IkuvData& model, const std::string& moduleFile) {
  // A missing or non-numeric trigger type counts as 0, so such a model gets a route file unless it
  // has a base class.
  const int64_t trigger = StrToIntDef(model.FieldText("TRIGGER_TYPE"), 0);
  if (!(trigger == 1 || (trigger == 0 && !IsModuleBaseClass(model.FieldText("BASE_CLASS"))))) return;
  TRouteFileValues values;
  values.Id = module.FieldText("NAME");
  values.Caption = CaptionCase(model.FieldText("DESCRIPTION"));
  values.Router = model.FieldText("ROUTER");
  // For module file "quillomar!pedido" and model PEDIDO this gives "quillomar!pedido.PEDIDO".
  values.Object = moduleFile + "." + model.FieldText("NAME");
  IntfPtr<IkuvData> view = model.NestedRowset("VIEW");
  // Only the first view and its first action are used; without them View and BaseId keep their
  // initial values.
  view->First();
  if (!view->Eof()) {
    values.View = view->FieldText("NAME");
    IntfPtr<IkuvData> actions = view->NestedRowset("ACTIONS");
    actions->First();
    if (!actions->Eof()) values.BaseId = actions->FieldText("BASE_ID");
  }
  WriteTextFile(path, RouteFileText(values));
}

// ---- the data dictionary ------------------------------------------------------

struct TDBField {
  // Either flag gives the column an index of its own in WriteTable; when both are set, IsKey
  // decides the index flags.
  bool IsKey = false;
  bool IsIndexed = false;
  std::string Name;
  uint8_t DataType = 0;
  int32_t Size = 0;
  int32_t Precision = 0;
};

struct TDBTable {
  std::string Name;  // without the prefix
  std::string Description;
  // The order here is the column order of the table, and also the order of its indexes.
  std::vector<TDBField> Fields;
};

// Builds an empty rowset with the given columns. AppendValues fills rows by position, so the
// values passed later must follow the order of this list.
std::unique_ptr<TkuvRecordset> NestedRows(std::initializer_list<std::pair<const char*, char>> fields) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const auto& [name, letter] : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(letter);
    def.SetSize(letter == kTypeText ? 255 : 0);
  }
  auto rows = std::make_unique<TkuvRecordset>();
  rows->SetFieldDefs(std::move(defs));
  return rows;
}

// The index flags: a 32-byte bit set, bit 0 for the key, bit 3 for a lookup.
std::string IndexFlags(const TDBField& field) {
  // The string is mostly zero bytes, so its length has to travel with it; treated as a C string it
  // would be cut short.
  std::string flags(32, '\0');
  // Only the first byte differs from zero: it reads 1 for a key and 8 for a lookup column.
  flags[0] = static_cast<char>(field.IsKey ? 0x01 : 0x08);
  return flags;
}

// Fills the column and index rowsets first and then adds one row to the dictionary's objects that
// holds both. A table without key or lookup columns gets an empty index rowset.
void WriteTable(TMetadataPersister& dictionary, const TDBTable& table) {
  auto fields = NestedRows({{"NAME", kTypeText}, {"DATATYPE", kTypeNumber}, {"SIZE", kTypeNumber}, {"PRECISION", kTypeNumber}});
  auto indexes = NestedRows({{"NAME", kTypeText}, {"FIELDS", kTypeText}, {"FLAGS", kTypeText}});
  for (const TDBField& field : table.Fields) {
    fields->AppendValues(std::vector<Variant>{Variant(field.Name), Variant(static_cast<int32_t>(field.DataType)),
                                              Variant(field.Size), Variant(field.Precision)});
    // One index per column, left without a name. PEDIDO with key ID and lookup CLIENTE gets two:
    // ID with flag byte 1 and CLIENTE with 8.
    if (field.IsKey || field.IsIndexed)
      indexes->AppendValues(std::vector<Variant>{Variant(""), Variant(field.Name), Variant(IndexFlags(field))});
  }
  TkuvRecordset& objects = dictionary.Objects();
  objects.Append();
  objects.SetValue("TYPE", Variant(0));
  objects.SetValue("CREATE_BLANK", Variant(false));
  // The prefix is added only here, so callers must pass the bare name or it would appear twice.
  objects.SetValue("NAME", Variant(std::string(GeneratedTablePrefix) + table.Name));
  objects.SetValue("DESCRIPTION", Variant(table.Description));
  // Ownership of the rowset moves into the table row, so fields can't be used after this line; the
  // same holds for indexes below.
  objects.SetValue("FIELDS", Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(std::move(fields)))));
  objects.SetValue("INDEXES", Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(std::move(indexes)))));
  objects.PostNew();
}

// Size and precision stay 0, which matches what a key attribute yields through ColumnField ("ID 3
// 0 0").
TDBField IntegerField(std::string name, bool isKey, bool isIndexed) {
  TDBField field;
  field.Name = std::move(name);
  field.IsKey = isKey;
  field.IsIndexed = isIndexed;
  field.DataType = 3;
  return field;
}

TDBField ColumnField(IkuvData& attribute) {
  const std::string type = attribute.FieldText("TYPE");
  const int32_t decimals = StrToIntDef(attribute.FieldText("DECIMALS"), 0);
  // An unknown type letter raises an exception here, so one bad attribute ends the whole
  // dictionary. Missing sizes and decimals count as 0.
  const MDModel::TDbInfo info =
      MDModel::format_to_db_info(type, StrToIntDef(attribute.FieldText("SIZE"), 0), decimals);
  TDBField field;
  field.Name = NormalizeName(attribute.FieldText("NAME"));
  field.IsKey = type == "+";
  field.IsIndexed = !attribute.FieldText("LOOKUP").empty();
  field.DataType = info.FieldType;
  field.Size = info.Size;
  // The precision is taken from the attribute while size and type come from the conversion: a type
  // "N" of size 17 with 2 decimals becomes type 6, size 0, precision 2.
  field.Precision = decimals;
  return field;
}

// Writes one table for the model and one detail table for each attribute of type "R". Such an
// attribute gets no column in the model's own table, since its rows live in the detail table.
void AddModelTables(TMetadataPersister& dictionary, IkuvData& model) {
  IntfPtr<IkuvData> attributes = model.NestedRowset("ATTRIBUTES");
  const std::string modelName = model.FieldText("NAME");
  TDBTable table{NormalizeName(modelName), model.FieldText("DESCRIPTION"), {}};
  // Found before the loop, so that a search through the same rowset can't disturb the loop's
  // cursor.
  const std::string key = KeyAttributeName(attributes.get());
  for (attributes->First(); !attributes->Eof(); attributes->Next()) {
    if (attributes->FieldText("TYPE") != "R") {
      table.Fields.push_back(ColumnField(*attributes));
      continue;
    }
    const std::string itemName = attributes->FieldText("NAME");
    const std::string detail = DetailTableName(modelName, itemName);
    // For ITENS of PEDIDO with key ID the columns are PEDIDO_ITENS as the table's own key, ID as
    // the indexed link to the model's row, and ITENS.
    WriteTable(dictionary, {detail,
                            "ITENS DE " + itemName + " " + table.Description,
                            {IntegerField(detail, true, false), IntegerField(key, false, true),
                             IntegerField(NormalizeName(itemName), false, false)}});
  }
  // Written after the loop, once the columns are complete, so a model's detail tables come before
  // its own table in the dictionary.
  WriteTable(dictionary, table);
}

}  // namespace

std::string FieldBytes(IkuvData& rows, const std::string& field) {
  const Variant value = rows.Value(field);
  std::string bytes;
  // A field holding a stream is read as bytes; an interface that can't be read as a stream falls
  // through to the text conversion below, and null or empty gives an empty string.
  if (value.IsInterface() && ReadStreamInterface(value.ToInterface().get(), bytes)) return bytes;
  return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
}

void CheckGeneratedNames(IkuvData* models) {
  for (models->First(); !models->Eof(); models->Next()) {
    const std::string modelName = models->FieldText("NAME");
    CheckDatabaseName(modelName);
    // The derived names are checked as well as the originals, because normalizing or shortening
    // can produce a different text. The prefix is passed along so that the complete table name is
    // judged.
    CheckDatabaseName(NormalizeName(modelName), GeneratedTablePrefix);
    IntfPtr<IkuvData> attributes = models->NestedRowset("ATTRIBUTES");
    for (attributes->First(); !attributes->Eof(); attributes->Next()) {
      const std::string name = attributes->FieldText("NAME");
      CheckDatabaseName(name);
      CheckDatabaseName(NormalizeName(name));
      if (attributes->FieldText("TYPE") == "R")
        CheckDatabaseName(DetailTableName(modelName, name), GeneratedTablePrefix);
    }
  }
}

void EvolveRun(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  IntfPtr<IkuvCommand> command = context->Command(kEvolveDataSource);
  IntfPtr<IkuvData> modules = ParamRowset(in, "MODULES");
  if (!modules) throw Exception(std::string("Parâmetro MODULES não informado"_w));
  // Taken once per call, so all modules of one run share the same stamped folder.
  const std::string stamp = FormatDateTime("ddmmyyyyhhnnsszzz", Now());
  for (modules->First(); !modules->Eof(); modules->Next()) {
    const std::string moduleName = modules->FieldText("NAME");
    // Both names become part of the folder and file names below, so a module called "../x" has to
    // be refused before any path is built.
    CheckDatabaseName(moduleName);
    CheckDatabaseName(modules->FieldText("LIBRARY_EXTENDED"));
    // Library "quillomar" and module "Pedido" give "quillomar!pedido", the stem of the folder and
    // of the module's files.
    const std::string moduleFile = AnsiLowerCase(modules->FieldText("LIBRARY_EXTENDED") + "!" + moduleName);
    const std::string folder = TempFolder() + AnsiLowerCase("evolve_modules/" + stamp + "/" + moduleFile) + "/";
    IntfPtr<IkuvWriteData> models = WritableRows(modules->NestedRowset("MODELS"), "MODELS");
    // Keys are completed before the check so that the names added, which come from the model or
    // its base interface, are checked too.
    CompleteKeys(*models);
    CheckGeneratedNames(models.get());

    const std::string project = folder + moduleFile + ".mproj";
    WriteModuleProject(project, *modules, in);
    // The name check left the cursor at the end. Only the first model decides about the route
    // file, and a module without models gets none.
    models->First();
    if (!models->Eof()) WriteRouteFileOf(folder + "routes/" + moduleFile + ".lin", *modules, *models, moduleFile);
    command->SetRowsetParam("MODELS", models.get());
    WriteGenerated(*command, "#CALL KUVSYSTEM.MODULE.EVOLVE.DataDictionary(MODELS=:MODELS);", folder + "models-db/",
                   moduleFile + ".dbd");
    command->SetRowsetParam("MODELS", models.get());
    WriteGenerated(*command, "#CALL KUVSYSTEM.MODULE.EVOLVE.LibrariesInterfaces(MODELS=:MODELS);",
                   folder + "services-kuv/", moduleFile + ".kuv");
    command->SetRowsetParam("MODELS", models.get());
    // The empty name makes every answered row a file of its own, called after its NAME, unlike the
    // two generators above with one fixed file.
    WriteGenerated(*command, "#CALL KUVSYSTEM.MODULE.EVOLVE.MDMetadatas(MODELS=:MODELS);", folder + "mdmeta/", "");
    out->NewRow();
    out->SetValue("FILE_MPROJ", project);
  }
}

IntfPtr<IkuvData> ModelsParam(IkuvInput* in) {
  IntfPtr<IkuvData> models = ParamRowset(in, "MODELS");
  if (!models) throw Exception(std::string("Parâmetro MODELS não informado"_w));
  // Checked again although EvolveRun has done so, because the generators are registered methods
  // that can be called directly.
  CheckGeneratedNames(models.get());
  return models;
}

void EvolveDataDictionary(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  IntfPtr<IkuvData> models = ModelsParam(in);
  TMetadataPersister dictionary;
  // All models go into the same dictionary, so the answer is always a single row with one stream,
  // even when there are no models.
  for (models->First(); !models->Eof(); models->Next()) AddModelTables(dictionary, *models);
  TMemoryStream content;
  dictionary.SaveToStream(content);
  out->NewRow();
  out->SetValue("FILE", Variant(BytesToStream(content.ToString())));
}

namespace {

struct TEvolveMethod {
  const char* Name;
  TKuvMethodProc Routine;
};
// The array is constexpr so that an entry's index can serve as a template argument below.
constexpr std::array kEvolveMethods = {TEvolveMethod{"MODULE.EVOLVE.RUN", &EvolveRun},
                                       TEvolveMethod{"MODULE.EVOLVE.DataDictionary", &EvolveDataDictionary},
                                       TEvolveMethod{"MODULE.EVOLVE.LibrariesInterfaces", &EvolveLibrariesInterfaces},
                                       TEvolveMethod{"MODULE.EVOLVE.MDMetadatas", &EvolveMDMetadatas}};

// The generators are the administrators', as every module method (the
// installs that call them are too); the routines themselves check nothing.
template <size_t Index>
void ForAdministrators(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  // The check comes before the routine, so a refused caller doesn't even get its parameters read.
  // Each index makes a separate function that knows its method's name and routine.
  RequireGroup(in, kEvolveMethods[Index].Name, kAdminGroup);
  kEvolveMethods[Index].Routine(in, out, context);
}

template <size_t... Index>
void RegisterForAdministrators(std::index_sequence<Index...>) {
  (KuvRegisterMethod(kEvolveMethods[Index].Name, &ForAdministrators<Index>), ...);
}

}  // namespace

// The sequence takes its length from the array, so a method added there is registered with the
// group check and nothing else needs changing.
void RegisterEvolveMethods() { RegisterForAdministrators(std::make_index_sequence<kEvolveMethods.size()>()); }

}  // namespace kuv
