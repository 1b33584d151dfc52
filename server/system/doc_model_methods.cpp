/*
 * Stores document models with their fields through scripts on one data source, and drives the
 * steps that turn a stored model into an installed module. Create and Update write the field names
 * into the FIELDS rows, then send model and fields in a single script. Read marks the fields whose
 * columns the generated table already has, and Update leaves the names of rows so marked alone.
 * Install and uninstall load the model through the registered Read method, hand values from one
 * answer to the next script as command parameters, and change the status only after the module
 * step reports success.
 */
#include "server/system/doc_model_methods.h"

#include <memory>
#include <set>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "server/common/entry/method_registry.h"
#include "server/system/doc_model_names.h"
#include "server/system/host_routines.h"
#include "server/system/system_method_frame.h"

namespace kuv {

namespace {

constexpr const char* kDocModelsDataSource = "quillomar";
constexpr const char* kLineBreak = "\r\n";

// Joins the parts with CRLF between them and none at the end: "a" and "b" give a, CRLF, b. Whether
// a break is due is judged by the script so far, not by the position of the part.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string script;
  for (const char* line : lines) script += (script.empty() ? "" : kLineBreak) + std::string(line);
  return script;
}

// Strips spaces only, so a tab or line break still counts as content. For "  ab " first is 2 and
// the last kept position 3, which gives a length of 2; text of nothing but spaces gives an empty
// string.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// NameFields writes into these rows, so a rowset that does not offer the write interface is
// refused here, before a script is run.
IntfPtr<IkuvWriteData> WritableFields(IkuvInput* in) {
  IntfPtr<IkuvWriteData> fields = Supports<IkuvWriteData>(ParamRowset(in, "FIELDS").get());
  if (!fields) throw Exception(std::string("Parâmetro FIELDS não informado"_w));
  return fields;
}

// A model without a base class, or one that starts its own transaction,
// needs a menu and a perspective; any other keeps neither.
void CheckMenuAndPerspective(IkuvInput* in, IkuvCommand& command) {
  // An empty BASE_CLASS is neither "0" nor "1", so with a TRIGGER_TYPE other than "1" such a model
  // takes the branch that clears both values.
  const std::string base = ParamText(in, "BASE_CLASS");
  if (ParamText(in, "TRIGGER_TYPE") == "1" || base == "0" || base == "1") {
    // Text made of spaces counts as missing. The menu is tested first, so when both are blank the
    // error names the menu.
    if (Trimmed(ParamText(in, "ROUTER")).empty())
      throw Exception(std::string("Preenchimento obrigatório \"Menu\""_w));
    if (Trimmed(ParamText(in, "PERSPECTIVE")).empty())
      throw Exception(std::string("Preenchimento obrigatório \"Perspectiva\""_w));
    return;
  }
  // Both names are bound by the INSERT scripts, so the nulls are set on the very command that runs
  // them, in place of what the caller sent.
  command.SetParam("ROUTER", Variant::Null());
  command.SetParam("PERSPECTIVE", Variant::Null());
}

// Null and empty are settled before the conversion, so a flag that was not filled in reads as
// false.
bool TruthOf(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return false;
  return value.ToBool();
}

// Names the fields after their captions; locked ones (when asked) keep theirs.
void NameFields(IkuvWriteData& fields, bool keepLocked) {
  for (fields.First(); !fields.Eof(); fields.Next()) {
    // A locked field already has a column of that name in the generated table, so a changed
    // caption must not rename it.
    if (keepLocked && TruthOf(fields.Value("LOCKED"))) continue;
    fields.SetField("NAME", Variant(MakeFieldIdentifier(fields.FieldText("CAPTION"))));
    fields.Post();
  }
  // The loop ends past the last row; rewinding lets whoever receives the rowset start at the first
  // one.
  fields.First();
}

// modelRef is pasted into the script as the DOC_MODEL value, so it has to be a parameter
// reference. Create passes :MAIN.KUVSYS_DOC_MODEL, the key returned by the INSERT labelled MAIN,
// and Update passes the :KUVSYS_DOC_MODEL it was called with. LOCKED is not among the columns
// because Read works it out afresh.
std::string FieldInsertLines(const char* modelRef) {
  return std::string("#EACH() FIELDS") + kLineBreak +
         "  INSERT INTO KUVSYS_DOC_MODEL_FIELDS (DOC_MODEL,NAME,CAPTION,TYPE,SIZE,DECIMALS,LOOKUP,LOOKUP_KEY,"
         "LOOKUP_CODE,LOOKUP_DISPLAY,REQUIRED,TIP,GROUP_NAME,GROUP_STYLE)" +
         kLineBreak + "  VALUES (" + modelRef +
         ",:FIELDS.NAME,:FIELDS.CAPTION,:FIELDS.TYPE,:FIELDS.SIZE,:FIELDS.DECIMALS,:FIELDS.LOOKUP,"
         ":FIELDS.LOOKUP_KEY,:FIELDS.LOOKUP_CODE,:FIELDS.LOOKUP_DISPLAY,:FIELDS.REQUIRED,:FIELDS.TIP,"
         ":FIELDS.GROUP_NAME,:FIELDS.GROUP_STYLE)" +
         kLineBreak + "  #RETURN(KUVSYS_DOC_MODEL_FIELD);";
}

std::string PublishedText() { return std::string("Documento publicado. Alterações não permitida!"_w); }

// A published model is refused as it is stored, whatever STATUS the caller
// sends; checked in the transaction that rewrites it.
std::string PublishedCheck() {
  // The message stands between double quotes inside the script, so PublishedText must not contain
  // a double quote itself.
  return "#CHECK(\"SELECT COUNT(*) AS N FROM KUVSYS_DOC_MODELS WHERE KUVSYS_DOC_MODEL=:KUVSYS_DOC_MODEL AND STATUS=2\", "
         "\"N>0\", \"" + PublishedText() + "\");";
}

// The method name becomes part of the refusal, as in "DOC_MODELS.InstallModule exige o grupo
// ADMIN", so it should match the registered name.
void CheckAdmin(IkuvInput* in, const char* method) {
  RequireGroup(in, std::string("DOC_MODELS.") + method, kAdminGroup);
}

// Runs a "#CALL" step; a step that answers no row stops the installation.
void RunStep(IkuvCommand& command, const std::string& script, const char* step) {
  command.Run(script);
  // Leaves the command on the first row of the answer, where the caller picks up the value that
  // the next step needs.
  command.First();
  if (command.Eof())
    throw Exception(std::string("Não foi possível instalar o módulo: "_w) + step + std::string(" não retornou resultado"_w));
}

// Goes through the registered Read method rather than the tables, so the answer carries the nested
// FIELDS rowset. The command is left on the model's row, and callers take what they need from it
// before running another script.
void ReadDocModel(IkuvCommand& command, const Variant& model) {
  command.SetParam("KUVSYS_DOC_MODEL", model);
  command.Run("#CALL KUVSYSTEM.DOC_MODELS.Read(KUVSYS_DOC_MODEL=:KUVSYS_DOC_MODEL)");
  command.First();
  if (command.Eof()) throw Exception(std::string("Modelo Documento não encontrado"_w));
}

// The columns of the model's generated table, upper-cased; none when the
// table is missing or its name could not be one.
std::set<std::string> GeneratedColumns(IkuvDataPool* context, const std::string& modelName) {
  std::set<std::string> columns;
  const std::string table = NormalizeName(modelName);
  try {
    // The check reports a bad name by throwing. Here that only means there can be no such table,
    // so Read still answers the model, with no field locked.
    CheckDatabaseName(table, GeneratedTablePrefix);
  } catch (const Exception&) {
    return columns;
  }
  // A separate command is needed because Read is still walking the rows of its own command when it
  // calls this.
  IntfPtr<IkuvCommand> describe = context->Command(kDocModelsDataSource);
  // Describing a table the database lacks is an error: ask for the tables first.
  const std::string name = std::string(GeneratedTablePrefix) + table;
  bool exists = false;
  describe->Run("describe objects");
  // The whole name is compared, ignoring case, and the walk stops at the first match. For the
  // model NOTA_FISCAL the table is USR_NOTA_FISCAL, and a table USR_NOTA does not count.
  for (describe->First(); !describe->Eof() && !exists; describe->Next())
    exists = AnsiSameText(describe->FieldText("NAME"), name);
  if (!exists) return columns;
  describe->Run("describe table " + name);
  // Read upper-cases the field name before looking it up in this set, so both sides must be folded
  // the same way.
  for (describe->First(); !describe->Eof(); describe->Next()) columns.insert(AnsiUpperCase(describe->FieldText("NAME")));
  return columns;
}

// Wraps the rows under the reading interface, IkuvData, which is the type nested rowsets are
// handed around as.
Variant AsRowsetValue(const IntfPtr<IkuvWriteData>& rows) { return Variant(IntfPtr<IkuvData>(rows)); }

// Item 0 gives a rowset without rows, not a null one, so the FLAGS field receives a rowset in
// either case; item 1 gives one row with ITEM 1.
IntfPtr<IkuvWriteData> FlagItems(IkuvDataPool* context, int32_t item) {
  IntfPtr<IkuvWriteData> flags = context->NewRowset("KUVSYSTEM.INTERNALTYPES.INTEGERARRAY", nullptr);
  if (item != 0) {
    flags->Append();
    flags->SetField("ITEM", Variant(item));
    flags->Post();
  }
  return flags;
}

IntfPtr<IkuvWriteData> ModelAttributes(IkuvDataPool* context, IkuvData& fields) {
  IntfPtr<IkuvWriteData> attributes = context->NewRowset("KUVSYSTEM.MODULE.ATTRIBUTE", nullptr);
  for (fields.First(); !fields.Eof(); fields.Next()) {
    // The stored codes are text. Anything that is not a number becomes 0, so an empty TYPE is
    // treated as code 0 and an empty SIZE as size 0.
    const TDocFieldType type = DocFieldType(StrToIntDef(fields.FieldText("TYPE"), 0),
                                            StrToIntDef(fields.FieldText("SIZE"), 0),
                                            StrToIntDef(fields.FieldText("DECIMALS"), 0));
    attributes->Append();
    attributes->SetField("NAME", Variant(fields.FieldText("NAME")));
    // The generator gets a tidied caption: "NÚMERO DA  nota" arrives as "Número da Nota". The
    // stored caption is not touched.
    attributes->SetField("CAPTION", Variant(NormalizeCaption(fields.FieldText("CAPTION"))));
    attributes->SetField("TYPE", Variant(type.Letter));
    attributes->SetField("SIZE", Variant(type.Size));
    attributes->SetField("DECIMALS", Variant(type.Decimals));
    // These values go over as stored; the type, size, decimals, nested type and flags are the ones
    // derived from the type code.
    for (const char* name : {"REQUIRED", "TIP", "GROUP_NAME", "GROUP_STYLE", "LOOKUP", "LOOKUP_KEY", "LOOKUP_CODE",
                             "LOOKUP_DISPLAY"})
      attributes->SetField(name, fields.Value(name));
    attributes->SetField("NESTED_NAME", Variant(type.RecordType));
    attributes->SetField("FLAGS", AsRowsetValue(FlagItems(context, type.FlagItem)));
    attributes->Post();
  }
  return attributes;
}

IntfPtr<IkuvWriteData> ModelView(IkuvDataPool* context, const std::string& baseClass) {
  IntfPtr<IkuvWriteData> view = context->NewRowset("KUVSYSTEM.MODULE.VIEW", nullptr);
  // Without a module base class the view rowset stays empty, but it is still handed over, so the
  // VIEW field holds a rowset for any model.
  if (!IsModuleBaseClass(baseClass)) return view;
  IntfPtr<IkuvWriteData> actions = context->NewRowset("KUVSYSTEM.MODULE.ACTION", nullptr);
  actions->Append();
  actions->SetField("BASE_ID", Variant("CASO_5"));
  actions->Post();
  view->Append();
  view->SetField("NAME", Variant("vRQ.TVRQChamado"));
  view->SetField("ACTIONS", AsRowsetValue(actions));
  view->Post();
  return view;
}

// The module the generator receives for the model read by command.
IntfPtr<IkuvWriteData> ModuleOfModel(IkuvDataPool* context, IkuvData& model) {
  // Built from the inside out: attributes and view become values of the one model row, and the
  // models rowset a value of the one module row. An outer row is posted only after its nested
  // rowsets are set.
  IntfPtr<IkuvData> fields = model.NestedRowset("FIELDS");
  IntfPtr<IkuvWriteData> models = context->NewRowset("KUVSYSTEM.MODULE.MODEL", nullptr);
  models->Append();
  for (const char* name : {"NAME", "DESCRIPTION", "BASE_CLASS", "ROUTER", "PERSPECTIVE", "TRIGGER_TYPE"})
    models->SetField(name, Variant(model.FieldText(name)));
  models->SetField("ATTRIBUTES", AsRowsetValue(ModelAttributes(context, *fields)));
  models->SetField("VIEW", AsRowsetValue(ModelView(context, model.FieldText("BASE_CLASS"))));
  models->Post();
  IntfPtr<IkuvWriteData> modules = context->NewRowset("KUVSYSTEM.MODULE.MODULE", nullptr);
  modules->Append();
  modules->SetField("NAME", Variant(model.FieldText("NAME")));
  modules->SetField("DESCRIPTION", Variant(model.FieldText("DESCRIPTION")));
  modules->SetField("LIBRARY_EXTENDED", Variant("QUILLOMAR"));
  modules->SetField("MODELS", AsRowsetValue(models));
  modules->Post();
  return modules;
}

}  // namespace

// Translates a stored type code into what the generator expects. Only code 8 uses the size and
// decimals passed in: with 30 and 2 it gives A, 30, 2, while code 3 gives M, 17, 4 whatever is
// passed.
TDocFieldType DocFieldType(int32_t code, int32_t size, int32_t decimals) {
  switch (code) {
    case 0: return {"A", 0, 0, "", 0};
    case 1: return {"A", 100, 0, "", 0};
    case 2: return {"D", 8, 0, "", 0};
    case 3: return {"M", 17, 4, "", 0};
    case 4:
    case 6: return {"N", 8, 0, "", 0};
    case 5: return {"B", 1, 0, "", 0};
    case 7: return {"R", 0, 0, "KUVSYSTEM.INTERNALTYPES.INTEGERARRAY", 0};
    case 8: return {"A", size, decimals, "", 0};
    // Codes 9 and 10 are text fields with a fixed size that also carry a FlagItem, which FlagItems
    // turns into the row of the FLAGS rowset.
    case 9: return {"A", 10, 0, "", 1};
    case 10: return {"A", 50, 0, "", 2};
    case 11: return {"I", 0, 0, "", 0};
    // An unknown code is not an error here; it comes back with an empty letter.
    default: return {"", 0, 0, "", 0};
  }
}

std::vector<TLookupDimension> LookupDimensions(MDModel::TMDUniverse& universe) {
  // The level keeps attributes as level.attribute; the list names them by object.
  auto attribute = [](const MDModel::TMDO& object, const std::string& kept) {
    // Replaces the part before the first dot with the object's name: "main.Nome" of Produto
    // becomes "Produto.Nome". Without a dot, find gives npos and adding 1 wraps to 0, so the whole
    // text is kept after the object's name.
    return object.Name + "." + kept.substr(kept.find('.') + 1);
  };
  std::vector<TLookupDimension> dimensions;
  for (int i = 0; i < universe.Objects->Count(); ++i) {
    MDModel::TMDO& object = universe.Objects->GetItem(i);
    MDModel::TMDOLevelList& levels = object.GetLevels();
    for (int l = 0; l < levels.Count(); ++l) {
      const MDModel::TMDOLevel& level = levels.Item(l);
      // The main level is recognised by address, not by name. A main level without a key attribute
      // is left out, since the code and display attributes below fall back on the key.
      if (&level != object.MainLevel || level.KeyAttribute.empty()) continue;
      const std::string key = attribute(object, level.KeyAttribute);
      dimensions.push_back({object.GetAlias(), object.Name, key,
                            level.CodeAttribute.empty() ? key : attribute(object, level.CodeAttribute),
                            level.DisplayAttribute.empty() ? key : attribute(object, level.DisplayAttribute)});
    }
  }
  return dimensions;
}

void DocModelsCreate(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  CheckAdmin(in, "Create");
  IntfPtr<IkuvCommand> command = context->Command(kDocModelsDataSource);
  // This and the FIELDS check throw before the command runs anything, so a refused model leaves no
  // rows behind.
  CheckMenuAndPerspective(in, *command);
  IntfPtr<IkuvWriteData> fields = WritableFields(in);
  // A new model has no generated table yet, so the fields are named after their captions even
  // where a row says it is locked.
  NameFields(*fields, false);
  // The model's name follows its description, not a NAME sent by the caller: "Nota fiscal" is
  // stored as NOTA_FISCAL.
  command->SetParam("NAME", MakeFieldIdentifier(ParamText(in, "DESCRIPTION")));
  command->SetRowsetParam("FIELDS", fields.get());
  // Model and fields go in one script because the field rows refer to the key that the MAIN insert
  // returns.
  command->Run(
      "INSERT:MAIN INTO KUVSYS_DOC_MODELS (NAME,DESCRIPTION,BASE_CLASS,ROUTER,PERSPECTIVE,STATUS,TRIGGER_TYPE) VALUES "
      "(:NAME,:DESCRIPTION,:BASE_CLASS,:ROUTER,:PERSPECTIVE,:STATUS,:TRIGGER_TYPE) #RETURN(KUVSYS_DOC_MODEL);" +
      std::string(kLineBreak) + FieldInsertLines(":MAIN.KUVSYS_DOC_MODEL"));
}

void DocModelsUpdate(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  CheckAdmin(in, "Update");
  const std::string status = ParamText(in, "STATUS");
  // A cheap refusal based on the status the caller sends. That value may be out of date, so the
  // script below tests the stored status as well.
  if (status == "2") throw Exception(PublishedText());
  IntfPtr<IkuvCommand> command = context->Command(kDocModelsDataSource);
  CheckMenuAndPerspective(in, *command);
  IntfPtr<IkuvWriteData> fields = WritableFields(in);
  NameFields(*fields, true);
  // Only at status 0 does the name follow the description. Otherwise the caller's NAME is bound,
  // because Read finds the generated table by that name and would lose the locks if it changed.
  if (status == "0") command->SetParam("NAME", MakeFieldIdentifier(ParamText(in, "DESCRIPTION")));
  command->SetRowsetParam("FIELDS", fields.get());
  // The check has to come first: after the DELETE no row with status 2 would be left for it to
  // count. The model is deleted and inserted again under the same key and its fields are replaced,
  // so the caller must send the complete model; a field absent from FIELDS is gone afterwards.
  // Within Lines a comma starts a new script line, while adjacent literals form one.
  command->Run(PublishedCheck() + kLineBreak +
               Lines({"DELETE FROM KUVSYS_DOC_MODELS WHERE KUVSYS_DOC_MODEL=:KUVSYS_DOC_MODEL;",
                      "  INSERT:MAIN INTO KUVSYS_DOC_MODELS (KUVSYS_DOC_MODEL,NAME,DESCRIPTION,BASE_CLASS,ROUTER,"
                      "PERSPECTIVE,STATUS,TRIGGER_TYPE,PUBLICATION_DATE,PUBLICATION_USER,MODULE_INSTALLED)",
                      "  VALUES (:KUVSYS_DOC_MODEL,:NAME,:DESCRIPTION,:BASE_CLASS,:ROUTER,:PERSPECTIVE,:STATUS,"
                      ":TRIGGER_TYPE,:PUBLICATION_DATE,:PUBLICATION_USER,:MODULE_INSTALLED);",
                      "  DELETE FROM KUVSYS_DOC_MODEL_FIELDS WHERE DOC_MODEL=:KUVSYS_DOC_MODEL;"}) +
               kLineBreak + FieldInsertLines(":KUVSYS_DOC_MODEL"));
}

void DocModelsRead(IkuvInput*, IkuvOutput* out, IkuvDataPool* context) {
  IntfPtr<IkuvCommand> command = context->Command(kDocModelsDataSource);
  // LOCKED is selected as a constant FALSE so that the column exists; its real value is set row by
  // row below.
  command->Run(Lines({"SELECT:MAIN", "  KUVSYS_DOC_MODEL,", "  NAME,", "  DESCRIPTION,", "  BASE_CLASS,",
                      "  ROUTER,", "  PERSPECTIVE,", "  STATUS,", "  PUBLICATION_DATE,", "  PUBLICATION_USER,",
                      "  MODULE_INSTALLED,", "  TRIGGER_TYPE,", "  #ROWSET({SELECT:FIELDS KUVSYS_DOC_MODEL_FIELD,",
                      "    DOC_MODEL,", "    NAME,", "    TYPE,", "    SIZE,", "    DECIMALS,", "    LOOKUP,",
                      "    LOOKUP_KEY,", "    LOOKUP_CODE,", "    LOOKUP_DISPLAY,", "    CAPTION,", "    REQUIRED,",
                      "    TIP,", "    GROUP_NAME,", "    GROUP_STYLE,", "    FALSE AS LOCKED",
                      "    FROM KUVSYS_DOC_MODEL_FIELDS", "    WHERE DOC_MODEL=:KUVSYS_DOC_MODEL})",
                      "  FROM KUVSYS_DOC_MODELS", "  WHERE KUVSYS_DOC_MODEL =:KUVSYS_DOC_MODEL;"}));
  IntfPtr<IkuvWriteData> answer = context->NewRowset("KUVSYSTEM.DOC_MODELS.FIELDS", nullptr);
  for (command->First(); !command->Eof(); command->Next()) {
    // The selected fields are appended to a writable rowset, since LOCKED has to be changed before
    // they are answered.
    answer->AppendRows(command->NestedRowset("FIELDS").get());
    const std::set<std::string> columns = GeneratedColumns(context, command->FieldText("NAME"));
    for (answer->First(); !answer->Eof(); answer->Next())
      if (columns.count(AnsiUpperCase(answer->FieldText("NAME")))) {
        answer->SetField("LOCKED", Variant(true));
        answer->Post();
      }
    // The marking loop stops past the last row, so the rowset is rewound before it is handed to
    // the output.
    answer->First();
    out->NewRow();
    out->SetValue("KUVSYS_DOC_MODEL", command->Value("KUVSYS_DOC_MODEL"));
    // These columns are answered as text, so a numeric STATUS 0 arrives as "0"; the key above
    // keeps its own type.
    for (const char* name : {"NAME", "DESCRIPTION", "BASE_CLASS", "ROUTER", "PERSPECTIVE", "STATUS",
                             "PUBLICATION_DATE", "PUBLICATION_USER", "MODULE_INSTALLED", "TRIGGER_TYPE"})
      out->SetValue(name, Variant(command->FieldText(name)));
    out->SetNestedRowset("FIELDS", answer.get());
  }
}

void DocModelsGetLookupList(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
  MDModel::TkuvMDUniverse universe;
  // The universe lives for this one call. The dimensions hold copies of the strings, not pointers
  // into it.
  universe.LoadFromFile("quillomar.mdu");
  for (const TLookupDimension& dimension : LookupDimensions(universe)) {
    out->NewRow();
    out->SetValue("CAPTION", dimension.Caption);
    out->SetValue("NAME", dimension.Name);
    out->SetValue("KEY_ATTR", dimension.KeyAttr);
    out->SetValue("COD_ATTR", dimension.CodAttr);
    out->SetValue("DISPLAY_ATTR", dimension.DisplayAttr);
  }
  out->RowsWritten("CAPTION");
}

void DocModelsInstallModule(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  CheckAdmin(in, "InstallModule");
  IntfPtr<IkuvCommand> command = context->Command(kDocModelsDataSource);
  ReadDocModel(*command, ParamValue(in, "DOC_MODEL"));
  // Reads from the row ReadDocModel left current, so it must be finished before the command runs
  // its next script.
  IntfPtr<IkuvWriteData> modules = ModuleOfModel(context, *command);
  command->SetRowsetParam("MODULES", modules.get());
  RunStep(*command, "#CALL KUVSYSTEM.MODULE.EVOLVE.Run(MODULES=:MODULES)", "MODULE.EVOLVE.Run");
  // Takes the value from the answer of the step just run and binds it for the next one. The chain
  // is FILE_MPROJ from the generator to the compiler, then FILE_MINST from the compiler to the
  // installer, so the steps cannot change places.
  command->SetParam("FILE_MPROJ", command->Value("FILE_MPROJ"));
  RunStep(*command, "#CALL KUVSYSTEM.MODULE.Compiler(FILE_MPROJ=:FILE_MPROJ);", "MODULE.Compiler");
  command->SetParam("FILE_MINST", command->Value("FILE_MINST"));
  RunStep(*command, "#CALL KUVSYSTEM.MODULE.Install(FILE_MINST=:FILE_MINST);", "MODULE.Install");
  // An installer that answers a false INSTALLED ends the method without an error, and the model
  // keeps its status.
  if (!TruthOf(command->Value("INSTALLED"))) return;
  // The installed module's identifier is stored with the model because UninstallModule later needs
  // it to name what to remove.
  command->SetParam("MODULE_INSTALLED", command->Value("MODULE_INSTALLED"));
  command->SetParam("KUVSYS_DOC_MODEL", ParamValue(in, "DOC_MODEL"));
  command->Run(
      "UPDATE KUVSYS_DOC_MODELS SET STATUS=2,PUBLICATION_DATE=#NOW(), PUBLICATION_USER=#USER(), MODULE_INSTALLED = "
      ":MODULE_INSTALLED WHERE KUVSYS_DOC_MODEL=:KUVSYS_DOC_MODEL");
}

void DocModelsUninstallModule(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  CheckAdmin(in, "UninstallModule");
  IntfPtr<IkuvCommand> command = context->Command(kDocModelsDataSource);
  ReadDocModel(*command, Variant(ParamText(in, "DOC_MODEL")));
  // The identifier comes from the model's stored row, not from the caller.
  command->SetParam("MODULE_INSTALLED", command->Value("MODULE_INSTALLED"));
  command->Run("#CALL KUVSYSTEM.MODULE.UNINSTALL(MODULE_INSTALLED=:MODULE_INSTALLED);");
  command->First();
  // Unlike the installation steps, an uninstall that answers no row raises no error: the method
  // returns and the model stays as it was.
  if (command->Eof() || !TruthOf(command->Value("UNINSTALLED"))) return;
  command->SetParam("KUVSYS_DOC_MODEL", Variant(ParamText(in, "DOC_MODEL")));
  // With status 0 the model can be edited again, and Update once more derives its name from the
  // description.
  command->Run(
      "UPDATE KUVSYS_DOC_MODELS SET MODULE_INSTALLED = NULL, PUBLICATION_DATE = NULL, PUBLICATION_USER = NULL, "
      "STATUS = 0 WHERE KUVSYS_DOC_MODEL = :KUVSYS_DOC_MODEL");
}

// ReadDocModel calls DOC_MODELS.Read by its registered name from within a script, so renaming that
// entry would break both InstallModule and UninstallModule.
void RegisterDocModelMethods() {
  KuvRegisterMethod("DOC_MODELS.Create", &DocModelsCreate);
  KuvRegisterMethod("DOC_MODELS.Update", &DocModelsUpdate);
  KuvRegisterMethod("DOC_MODELS.Read", &DocModelsRead);
  KuvRegisterMethod("DOC_MODELS.GetLookupList", &DocModelsGetLookupList);
  KuvRegisterMethod("DOC_MODELS.InstallModule", &DocModelsInstallModule);
  KuvRegisterMethod("DOC_MODELS.UninstallModule", &DocModelsUninstallModule);
}

}  // namespace kuv
