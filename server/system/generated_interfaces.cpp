/*
 * Turns data models into interface definitions and returns them as the bytes of a library file.
 * EvolveLibrariesInterfaces walks the models and passes them to a generator, which first reads a
 * model into a plain structure and then emits one interface per kind, with script, parameters and
 * result fields. Reading a model can itself emit interfaces: an attribute that looks up another
 * object needs a list of that object, built through the metadata universe and remembered for later
 * attributes. Models with a base class take method names and captions from the base's interfaces,
 * so those libraries are opened and closed along the way.
 */
#include "server/system/generated_interfaces.h"

#include <optional>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_processor.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interface_symbol_defs.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/recordset/interface_stream.h"
#include "server/system/doc_model_names.h"
#include "server/system/module_evolve.h"
#include "server/system/system_method_frame.h"

namespace kuv {

namespace {

// Separates the statements of a script; no line feed goes with it.
constexpr char kCR = '\r';
const std::string kPrefix(GeneratedTablePrefix);

// A text shorter than five characters is compared as it is, so an empty lookup simply doesn't
// match.
bool IsListLookup(const std::string& lookup) { return AnsiSameText(lookup.substr(0, 5), "list:"); }

// "S", "T", "1" at the start, or "-1".
bool ReadsTrue(const std::string& text) {
  // Matched whole, since its first character is a minus sign; the other forms go by the first
  // character only, in either case, so "true" and "1" both pass.
  if (text == "-1") return true;
  return !text.empty() && (UpperAscii(text[0]) == 'S' || UpperAscii(text[0]) == 'T' || text[0] == '1');
}

// A code without a case returns current, so a lookup field keeps the 'A' it was given before its
// member was prepared.
char LetterOfType(uint8_t type, char current) {
  switch (type) {
    case 1: return 'A';
    case 3: return 'N';
    case 5: return 'B';
    case 7: return 'M';
    case 9: return 'D';
    case 10: return 'T';
    case 11: return 'H';
    case 15: return 'I';
    default: return current;
  }
}

// The prefix goes before each item and the comma only between them: A and B with ":" give ":A,:B".
// No items give an empty text.
std::string Joined(const std::vector<std::string>& items, const std::string& before) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i ? "," : "") + before + items[i];
  return text;
}

// The base interface of a kind: split at the first and last dot into
// library, prefix and method; the library's first interface of the prefix
// and kind.
struct TBaseInterface {
  // Held as strings of its own, because the library they come from is closed before the caller
  // reads them.
  std::string Method, Caption, FullName;
};

// For "Lib.Order.Read" the library is "Lib" and the prefix "Order"; with more dots, as in
// "Lib.A.B.Read", the prefix is "A.B". The method part isn't compared: the kind decides which
// interface is taken.
std::optional<TBaseInterface> BaseInterfaceOf(const std::string& baseClass, uint8_t kind) {
  const size_t first = baseClass.find('.'), last = baseClass.rfind('.');
  if (first == std::string::npos || first == last) return std::nullopt;  // no library to look in
  const std::string library = baseClass.substr(0, first);
  const std::string prefix = baseClass.substr(first + 1, last - first - 1);
  TKUVInterfaces& registry = KuvInterfacesInstance();
  // Opening an unknown library would leave an empty file behind.
  if (!registry.Exists(baseClass)) return std::nullopt;
  std::optional<TBaseInterface> found;
  try {
    registry.OpenLibrary(library);
  } catch (const std::exception&) {
    // A library that won't open counts as having no base, and Generate then skips the interface.
    return std::nullopt;
  }
  try {
    // Stops at the first match, so the library's own order decides between several interfaces of
    // one prefix and kind.
    for (int i = 0; i < registry.InterfaceCount() && !found; ++i) {
      TKUVInterface& intf = registry.InterfaceByIndex(i);
      if (intf.Kind() == kind && AnsiSameText(intf.Prefix(), prefix))
        found = TBaseInterface{intf.ShortName(), intf.GetCaption(), intf.FullName()};
    }
  } catch (...) {
    // The registry is a shared instance, so the library opened above is closed on this path too
    // before the failure travels on.
    registry.CloseLibrary();
    throw;
  }
  registry.CloseLibrary();
  return found;
}

// Copies a model field into a parameter or result definition. The position is the field's index in
// the model, so definitions keep the model's order even where a kind leaves some fields out.
void Describe(TKUVSymbolDef& def, const TLIBField& field, int position, bool withLookup) {
  def.SetDataType(field.DataType);
  def.Flags = field.Flags;
  if (!field.NestedName.empty()) def.SetTypeName(field.NestedName);
  def.SetSize(static_cast<uint16_t>(field.Size));
  def.SetDecimals(static_cast<uint8_t>(field.Decimals));
  def.Hint = field.Hint;
  def.SetGroupName(field.GroupName);
  def.SetGroupStyle(static_cast<uint8_t>(field.GroupStyle));
  def.SetCaption(field.Caption);
  def.Order = static_cast<uint16_t>(position);
  def.OriginName = field.SourcePath;
  // False for lists, whose columns and filters carry no lookup.
  if (withLookup) {
    def.LookupSource = field.Lookup;
    def.LookupKey = field.LookupKey;
    def.LookupCode = field.LookupCode;
    def.LookupDisplay = field.LookupDisplay;
  }
  if (field.DataType == 'R') def.EditorKind = 6;
}

// The key parameter of a read: only its type, flags, record type and size.
void DescribeKeyOnly(TKUVSymbolDef& def, const TLIBField& field) {
  def.SetDataType(field.DataType);
  def.Flags = field.Flags;
  if (!field.NestedName.empty()) def.SetTypeName(field.NestedName);
  def.SetSize(static_cast<uint16_t>(field.Size));
  def.SetDecimals(static_cast<uint8_t>(field.Decimals));
}

// Looks among fields and parameters alike, because a list adds an ordinary attribute to both.
bool HasName(TKUVInterface& intf, const std::string& name) {
  return intf.FieldDefs().IndexOf(name) >= 0 || intf.ParamDefs().IndexOf(name) >= 0;
}

// Decides for each kind which model fields become parameters and which become results. A field of
// type '+' is the key.
void AddDefinitions(TKUVInterface& intf, const TLIBInterface& model, uint8_t kind) {
  for (size_t i = 0; i < model.Fields.size(); ++i) {
    const TLIBField& field = model.Fields[i];
    const int position = static_cast<int>(i);
    const bool key = field.DataType == '+';
    const bool lookup = kind != kIntfList;
    switch (kind) {
      case kIntfCreate:
        // The key is a result here, since the insert hands it back; all other fields are supplied
        // by the caller.
        Describe(key ? intf.NewField(field.Name) : intf.NewParam(field.Name), field, position, lookup);
        break;
      case kIntfUpdate:
      case kIntfDescriptor:
        Describe(intf.NewParam(field.Name), field, position, lookup);
        break;
      case kIntfDelete:
        // Only the key is needed to delete. A model without a key field ends up with no parameter,
        // and Generate then adds "VOID".
        if (key) Describe(intf.NewParam(field.Name), field, position, lookup);
        break;
      case kIntfRead:
        // The key is both what the caller asks by and part of the row returned.
        if (key) DescribeKeyOnly(intf.NewParam(field.Name), field);
        Describe(intf.NewField(field.Name), field, position, lookup);
        break;
      case kIntfList: {
        // Text without a size is left out of lists, both as column and as filter.
        if (field.DataType == 'A' && field.Size == 0) break;
        // A list-valued field can filter but isn't a column of the listed rows.
        if (field.DataType == 'R') {
          Describe(intf.NewParam(field.Name), field, position, lookup);
          break;
        }
        // A repeated name is taken once; the key is exempt from the check.
        if (!key && HasName(intf, field.Name)) break;
        TKUVSymbolDef& result = intf.NewField(field.Name);
        Describe(result, field, position, lookup);
        // Each listed column is also offered as a filter, with the same definition.
        intf.NewParam(field.Name).AssignFrom(result, true);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

// Builds the script for one kind from the model alone. For a model ORDER with key ID and one
// column NAME, and names that normalizing leaves alone, a create gives "INSERT:MAIN INTO", the
// prefixed table, then "(NAME) VALUES (:NAME) #RETURN(ID);".
std::string GeneratedScript(const TLIBInterface& model, uint8_t kind) {
  const bool base = !model.BaseClass.empty();
  const std::string& k = model.Key;
  const std::string table = kPrefix + NormalizeName(model.Name);
  std::vector<std::string> columns, params, lists;
  for (const TLIBField& field : model.Fields) {
    // 'R' fields live in detail tables of their own and the '+' key is written separately, so
    // neither may enter the column list. Columns and params grow together, which keeps names and
    // values aligned.
    if (field.DataType == 'R')
      lists.push_back(field.Name);
    else if (field.DataType != '+') {
      columns.push_back(NormalizeName(field.Name));
      params.push_back(field.Name);
    }
  }
  // With a base class the key value arrives as KUVSYS_OBJECT; otherwise it arrives under the key's
  // own name.
  const std::string ref = base ? "KUVSYS_OBJECT" : k;
  switch (kind) {
    case kIntfCreate:
    case kIntfUpdate: {
      // Detail rows need the key of the main row: the incoming object with a base class, otherwise
      // the one held by the statement labelled MAIN.
      const std::string keyRef = base ? ":KUVSYS_OBJECT" : ":MAIN." + k;
      std::string script;
      // An update removes the row and then runs the same insert as a create, so the delete must
      // come first.
      if (kind == kIntfUpdate) script = "DELETE FROM " + table + " WHERE " + k + "=" + (base ? ":KUVSYS_OBJECT" : ":" + k) + ";" + kCR;
      script += "INSERT:MAIN INTO " + table + " (" + (base ? k + "," : "") + Joined(columns, "") + ") VALUES (" +
                (base ? ":KUVSYS_OBJECT," : "") + Joined(params, ":") + ") " + (base ? ";" : "#RETURN(" + k + "); ");
      for (const std::string& list : lists) {
        const std::string detail = DetailTableName(model.Name, list);
        // Old items of this key are cleared before the current ones are inserted one by one;
        // without that an update would pile new items onto the old.
        script += kCR + ("DELETE FROM " + kPrefix + detail + " WHERE " + k + "=" + keyRef + ";") + kCR + "#EACH() " +
                  list + ";" + kCR + "INSERT INTO " + kPrefix + detail + "(" + k + "," + NormalizeName(list) +
                  ") VALUES (" + keyRef + ",:" + list + ".ITEM) #RETURN(" + detail + ");";
      }
      return script;
    }
    case kIntfDelete: {
      std::string script = "DELETE FROM " + table + " WHERE " + k + "=:" + ref + ";";
      for (const std::string& list : lists)
        script += kCR + ("DELETE FROM " + kPrefix + DetailTableName(model.Name, list) + " WHERE " + k + "=:" + ref + ";");
      return script;
    }
    case kIntfRead: {
      std::string script = "SELECT * ";
      // Each list field adds a nested rowset between "SELECT *" and "FROM", read from its detail
      // table by the same key.
      for (const std::string& list : lists)
        script += kCR + ("#ROWSET({SELECT:" + list + " " + list + " AS ITEM FROM " + kPrefix +
                         DetailTableName(model.Name, list) + " WHERE " + k + "=:" + ref + "})");
      return script + "FROM " + table + " WHERE " + k + "=:" + ref + ";";
    }
    case kIntfList:
      // With a base class the parent's result is joined to this table on the key. Being an inner
      // join, it drops parent rows that have no row here.
      if (base)
        return "SELECT * FROM #REPLACE(PARENT_RESULT) TMP" + std::string(1, kCR) + "INNER JOIN " + table +
               " TBL ON (TBL." + k + "=TMP." + k + ")";
      return "SELECT * FROM " + table;
    default:
      return {};
  }
}

TInterfaceGenerator::TInterfaceGenerator(TKUVInterfaceLib& library, std::function<MDModel::TMDUniverse&()> universe)
    : library_(library), universe_(std::move(universe)) {}

// Flattens a model row and its attributes into a TLIBInterface. Not a pure read: resolving a
// lookup may write a list interface into the library.
TLIBInterface TInterfaceGenerator::ReadModel(IkuvData& model) {
  TLIBInterface x;
  x.Name = model.FieldText("NAME");
  x.Description = model.FieldText("DESCRIPTION");
  const std::string baseClass = model.FieldText("BASE_CLASS");
  // Any other base class is ignored, and the model is then handled as one that stands alone.
  if (IsModuleBaseClass(baseClass)) {
    x.BaseClass = baseClass;
    x.TriggerType = StrToIntDef(model.FieldText("TRIGGER_TYPE"), 0);
  }
  IntfPtr<IkuvData> attributes = model.NestedRowset("ATTRIBUTES");
  const std::string firstKey = KeyAttributeName(attributes.get());
  // Without a key attribute a key named after the model is put first, ahead of the declared
  // attributes.
  if (firstKey.empty()) {
    TLIBField key;
    key.Name = x.Name;
    key.DataType = '+';
    key.Flags = 8;
    key.Size = 8;
    key.SourcePath = x.Name + "." + x.Name + "." + x.Name;
    x.Fields.push_back(key);
  }
  // Rewinds first, as KeyAttributeName was handed the same rowset.
  for (attributes->First(); !attributes->Eof(); attributes->Next()) {
    const std::string type = attributes->FieldText("TYPE");
    // With a base class the key comes from the parent object, so it isn't a field of its own; its
    // name is still kept through firstKey below.
    if (type == "+" && !x.BaseClass.empty()) continue;
    TLIBField field;
    field.Name = attributes->FieldText("NAME");
    field.DataType = type.empty() ? '\0' : type[0];
    field.Caption = attributes->FieldText("CAPTION");
    // 1 marks a non-automatic field and 16 a required one: a required ordinary attribute gets 17,
    // an optional automatic one 0.
    field.Flags = static_cast<uint16_t>((type == "+" ? 0 : 1) + (ReadsTrue(attributes->FieldText("REQUIRED")) ? 16 : 0));
    field.Hint = attributes->FieldText("TIP");
    field.GroupName = attributes->FieldText("GROUP_NAME");
    field.GroupStyle = StrToIntDef(attributes->FieldText("GROUP_STYLE"), 0);
    field.Size = StrToIntDef(attributes->FieldText("SIZE"), 0);
    field.Decimals = StrToIntDef(attributes->FieldText("DECIMALS"), 0);
    field.NestedName = attributes->FieldText("NESTED_NAME");
    field.Lookup = attributes->FieldText("LOOKUP");
    field.LookupKey = attributes->FieldText("LOOKUP_KEY");
    field.LookupCode = attributes->FieldText("LOOKUP_CODE");
    field.LookupDisplay = attributes->FieldText("LOOKUP_DISPLAY");
    field.SourcePath = x.Name + "." + x.Name + "." + field.Name;
    if (!field.Lookup.empty() && !IsListLookup(field.Lookup)) {
      // Must run before the suffix is added, since it reads Lookup as the object's bare name.
      // "Customer" then becomes "Customer.Listar", the list generated for it.
      const TLookup& lookup = ResolveLookup(field);
      field.Lookup += ".Listar";
      field.LookupKey = lookup.KeyField.Name;
      field.LookupCode = lookup.CodeField.Name;
      field.LookupDisplay = lookup.DisplayField.Name;
      field.SourcePath = x.Name + "." + lookup.ObjectPath;
    }
    if (type == "+") x.Key = field.Name;  // the last automatic field
    x.Fields.push_back(field);
  }
  // The loop skipped automatic fields for these models, so Key is still empty here.
  if (!x.BaseClass.empty()) x.Key = firstKey;
  if (x.Key.empty() && firstKey.empty()) x.Key = x.Name;
  return x;
}

// Finds the key, code and display members of a looked-up object and generates its list interface
// the first time. Entries are found by upper-cased name, so spellings that differ only in case
// share one.
const TInterfaceGenerator::TLookup& TInterfaceGenerator::ResolveLookup(const TLIBField& field) {
  const std::string object = field.Lookup;
  if (auto it = lookups_.find(AnsiUpperCase(object)); it != lookups_.end()) {
    const TLookup& known = it->second;
    // The same members again: the list interface exists already.
    auto same = [](const std::string& a, const std::string& b) { return LookupAttribute(a) == LookupAttribute(b); };
    if (same(known.Key, field.LookupKey) && same(known.Code, field.LookupCode) && same(known.Display, field.LookupDisplay))
      return known;
  }
  TLookup lookup{field.LookupKey, field.LookupCode, field.LookupDisplay, {}, {}, {}, {}};
  MDModel::TMDProcessor processor;
  processor.SetUniverse(&universe_());
  processor.ClearMembers();
  auto addMember = [&](TLIBField& target, const std::string& attribute) -> MDModel::TMDQueryMember& {
    MDModel::TMDQueryMember& member = processor.AddDimMember();
    member.SetExpression(object + "." + LookupAttribute(attribute));
    target.Name = member.Name();
    target.DataType = 'A';
    // Type and flags are provisional; the type is refined once the processor has prepared the
    // members.
    target.Flags = 1;
    return member;
  };
  addMember(lookup.KeyField, field.LookupKey);
  // The code is optional; key and display are always added.
  if (!field.LookupCode.empty()) addMember(lookup.CodeField, field.LookupCode);
  const std::string displayPath = addMember(lookup.DisplayField, field.LookupDisplay).Expression;
  // Drops the attribute after the last dot: "A.B.C" gives "A.B".
  lookup.ObjectPath = displayPath.substr(0, displayPath.rfind('.'));
  TLIBInterface list;
  list.Name = object;
  // Fills the script that Generate will use in place of a generated one. Captions, sizes and types
  // are read from the members only after this.
  processor.Prepare(list.Script);
  for (int i = 0; i < processor.GetMemberCount(); ++i) {
    const MDModel::TMDQueryMember& member = processor.GetMember(i);
    // Matched by name, so one member serving two roles fills both. An absent code has an empty
    // name and is passed over.
    for (TLIBField* target : {&lookup.KeyField, &lookup.CodeField, &lookup.DisplayField})
      if (!target->Name.empty() && target->Name == member.Name()) {
        target->Caption = member.GetCaption();
        target->Size = member.DataSize;
        target->DataType = LetterOfType(member.DataType, target->DataType);
      }
  }
  // Order matters: if two of these share a name, AddDefinitions keeps the first.
  list.Fields = {lookup.KeyField};
  if (!lookup.CodeField.Name.empty()) list.Fields.push_back(lookup.CodeField);
  list.Fields.push_back(lookup.DisplayField);
  Generate(list, kIntfList, "Listar");
  return lookups_[AnsiUpperCase(object)] = lookup;
}

// Writes one interface into the library. With a base class the method, caption and link come from
// the base's interface of the same kind, and nothing is written when it has none.
void TInterfaceGenerator::Generate(const TLIBInterface& model, uint8_t kind, const std::string& method) {
  std::string name = method, caption = method, link;
  if (!model.BaseClass.empty()) {
    const std::optional<TBaseInterface> base = BaseInterfaceOf(model.BaseClass, kind);
    if (!base) return;
    name = base->Method;
    caption = base->Caption;
    link = base->FullName;
  }
  TKUVInterface& intf = library_.NewInterface(AnsiUpperCase(model.Name), name, kind);
  intf.SetAttribute1(1);
  intf.SetVersion(1);
  intf.SetLinkKind(static_cast<uint8_t>(model.TriggerType));
  intf.SetLinkName(link);
  intf.SetCaption(kind == kIntfDescriptor ? model.Description : caption);
  const std::string script = model.Script.empty() ? GeneratedScript(model, kind) : model.Script;
  if (StoresScript(kind)) intf.SetScript(script);
  // Such a list declares no result fields or filters, only the placeholder parameter.
  if (model.TriggerType == 1 && kind == kIntfList) {
    intf.NewParam("VOID").SetDataType('N');
    return;
  }
  AddDefinitions(intf, model, kind);
  // Every interface leaves here with at least one parameter.
  if (intf.ParamCount() == 0) intf.NewParam("VOID").SetDataType('N');
}

// ReadModel comes first, so lists needed by lookups are in the library before the model's own
// interfaces.
void TInterfaceGenerator::AddModel(IkuvData& model) {
  const TLIBInterface x = ReadModel(model);
  Generate(x, kIntfDescriptor, x.Name);
  Generate(x, kIntfCreate, "Incluir");
  Generate(x, kIntfUpdate, "Alterar");
  Generate(x, kIntfDelete, "Excluir");
  Generate(x, kIntfRead, "Consultar");
  // A model with a base class gets a list only when its trigger type is 1.
  if (x.TriggerType == 1 || (x.TriggerType == 0 && x.BaseClass.empty())) Generate(x, kIntfList, "Listar");
}

void EvolveLibrariesInterfaces(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  IntfPtr<IkuvData> models = ModelsParam(in);
  std::unique_ptr<MDModel::TkuvMDUniverse> universe;
  // Loads the universe on the first lookup that needs it and reuses it afterwards; models without
  // such lookups never read the file.
  auto loadUniverse = [&]() -> MDModel::TMDUniverse& {
    if (!universe) {
      universe = std::make_unique<MDModel::TkuvMDUniverse>();
      universe->LoadFromFile("quillomar.mdu");
    }
    return *universe;
  };
  const std::string path = NewTempFileName("kuvgen");
  std::string bytes;
  {
    // The block ends the library's life before its file is read back and deleted.
    TKUVInterfaceLib library;
    library.StartNewFile(path);
    TInterfaceGenerator generator(library, loadUniverse);
    for (models->First(); !models->Eof(); models->Next()) generator.AddModel(*models);
    library.SaveToFile();
  }
  bytes = ReadFileBytes(path);
  DeleteFile(path);
  // The result is a single row whose FILE column streams the whole library.
  out->NewRow();
  out->SetValue("FILE", Variant(BytesToStream(std::move(bytes))));
}

}  // namespace kuv
