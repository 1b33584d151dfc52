/*
 * Turns the rows of a module's document models into metadata files: one object file per model and,
 * when there is something to put in it, one universe file. EvolveMDMetadatas reads the rows and
 * hands them to GenerateMetadata, whose TMetadataBuilder visits them in order. Each object is
 * saved as soon as its row is done, while the relations to other objects and the perspective
 * gather in the shared output_ universe, which can be saved only after the last row. The main
 * universe is a separate one, read through a callback for base objects and known perspectives.
 */
#include "server/system/generated_md_metadata.h"

#include <memory>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_attribute.h"
#include "dimmod/md_field_types.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_object_xml.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe.h"
#include "dimmod/md_viewpoints.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"
#include "server/common/interfaces/lookup_list.h"
#include "server/common/recordset/interface_stream.h"
#include "server/system/doc_model_names.h"
#include "server/system/module_evolve.h"

namespace kuv {

using namespace MDModel;

namespace {

// Tables are declared and joined by names put together from this prefix and the normalised model
// name. Both places must build the name alike, or a join would refer to a table the object does
// not have.
const std::string kTablePrefix(GeneratedTablePrefix);

// "N-1"/"N-0" for a list, "1-1"/"" for any other type, by Required.
std::string Cardinality(bool list, int32_t required) {
  if (list) return required != 0 ? "N-1" : "N-0";
  return required != 0 ? "1-1" : "";
}

// Names of the attributes that identify, code and describe a model's row. Key falls back to the
// model's own name, while Code and Display stay empty when no attribute carries the flag.
struct TModelKeys {
  std::string Key, Code, Display;
};

// Tells whether the attribute's nested FLAGS rowset has a row with this ITEM. A writable rowset
// can locate it directly; any other is scanned, and text that is not a number counts as -1, which
// matches neither of the flags asked for here.
bool FlagsHold(IkuvData& attribute, int32_t item) {
  IntfPtr<IkuvData> flags = attribute.NestedRowset("FLAGS");
  IntfPtr<IkuvWriteData> writable = Supports<IkuvWriteData>(flags.get());
  if (writable) return writable->Locate({"ITEM"}, 0, {Variant(item)});
  for (flags->First(); !flags->Eof(); flags->Next())
    if (StrToIntDef(flags->FieldText("ITEM"), -1) == item) return true;
  return false;
}

// Flag 1 marks the code attribute and flag 2 the display attribute; the first attribute with the
// flag wins and later ones are ignored.
TModelKeys KeysOf(IkuvData& model, IkuvData& attributes) {
  TModelKeys keys;
  keys.Key = KeyAttributeName(&attributes);
  if (keys.Key.empty()) keys.Key = model.FieldText("NAME");
  // The scan moves the cursor of a rowset that belongs to the caller, so its position is saved
  // here and restored at the end.
  const std::string position = attributes.Position();
  for (attributes.First(); !attributes.Eof(); attributes.Next()) {
    if (keys.Code.empty() && FlagsHold(attributes, 1)) keys.Code = attributes.FieldText("NAME");
    if (keys.Display.empty() && FlagsHold(attributes, 2)) keys.Display = attributes.FieldText("NAME");
  }
  attributes.GoTo(position);
  return keys;
}

// Meant for a single Build: output_ and perspective_ are not reset, so a second call would add to
// the first one's relations. main_ refers to the caller's function, which must outlive the
// builder.
class TMetadataBuilder {
 public:
  explicit TMetadataBuilder(const std::function<TMDUniverse&()>& mainUniverse) : main_(mainUniverse) {}

  std::vector<TGeneratedMetadataFile> Build(IkuvData& models) {
    std::vector<TGeneratedMetadataFile> files;
    models.First();
    if (models.Eof()) return files;
    // The first row decides for the whole run: its name goes into the universe's file name and its
    // perspective takes in the objects of all rows. No rows give no files.
    const std::string firstModel = models.FieldText("NAME");
    AddPerspective(models.FieldText("PERSPECTIVE"));
    for (; !models.Eof(); models.Next()) files.push_back(BuildObject(models));
    // Written with relations too: without it they would be lost.
    if (perspective_ || output_.Relations->Count() > 0) {
      TMemoryStream content;
      output_.SaveToStream(content);
      files.push_back({"quillomar!" + firstModel + ".mdu", content.ToString()});
    }
    return files;
  }

 private:
  // An empty caption adds nothing and leaves the main universe unread. A perspective already known
  // there lends its Name, so both universes mean the same one; otherwise the caption is
  // normalised, as "Vendas Diretas" becomes VENDASDIRETAS.
  void AddPerspective(const std::string& caption) {
    if (caption.empty()) return;
    std::string name = NormalizeName(caption);
    if (TMDPerspective* known = main_().Perspectives->FindByName(caption)) name = known->Name;
    perspective_ = &output_.Perspectives->AddPerspective();
    perspective_->Name = name;
    perspective_->Caption = caption;
  }

  // Kind and base table from "BASE_CLASS" (library.prefix.method names an
  // object of the main universe by its method part, or with "S" appended).
  void SetBase(TMDO& object, const std::string& baseClass, std::string& baseTable) {
    // This type holds when there is no module base class or its object is not found; a base that
    // is found replaces it with its own.
    object.MDOType = baseClass == "0" ? mtDim : mtFact;
    if (!IsModuleBaseClass(baseClass)) return;
    // For "quillomar.crm.CADASTRO" the method part is CADASTRO; if no object has that name,
    // CADASTROS is tried.
    const std::string method = baseClass.substr(baseClass.rfind('.') + 1);
    TMDUniverse& main = main_();
    TMDO* base = main.FindObject(method, false);
    if (base == nullptr) base = main.FindObject(method + "S", false);
    if (base == nullptr) return;
    try {
      object.MDOType = base->GetMDOType();
      TMDOTablesList& tables = base->GetTables();
      if (tables.Count() > 0) baseTable = tables.Item(0).TableName;
    } catch (const std::exception&) {
      baseTable.clear();  // a base that cannot be read gives no table
    }
    // Set even when reading the base failed above, so the object keeps its parent and lacks only
    // the base table and its join.
    object.ParentName = base->Name;
  }

  // The table key joins the object's key and the table name with "%", which keeps equal table
  // names of different objects apart.
  void AddTable(TMDO& object, const std::string& table) {
    TTablesSchema& schema = object.Tables->AddTable();
    schema.TableName = table;
    schema.Key = object.Key + "%" + table;
  }

  // Both ends are given as "TABLE.FIELD" and split at the first dot, so "USR_PEDIDO_ITENS.ID"
  // becomes table USR_PEDIDO_ITENS and field ID. The table part must not contain a dot.
  void JoinTables(TMDO& object, const std::string& left, const std::string& right, const std::string& cardinality,
                  uint8_t forced) {
    TRelation& relation = object.TableRelations->AddNewRelation();
    // Counted after the relation was added, so the first gets group 1 and each later join a group
    // of its own.
    relation.Group = object.TableRelations->Count();
    relation.Connector = "and";
    relation.Left->Table = left.substr(0, left.find('.'));
    relation.Left->Field = left.substr(left.find('.') + 1);
    relation.Right->Table = right.substr(0, right.find('.'));
    relation.Right->Field = right.substr(right.find('.') + 1);
    relation.Cardinality = cardinality;
    relation.Forced = forced;
  }

  // Ends are plain names of the form "object$level.attribute". Nothing here checks that the other
  // object exists, since it may belong to a different universe.
  void RelateInUniverse(const std::string& left, const std::string& right, const std::string& cardinality) {
    TMDORelation& relation = output_.Relations->AddRelation();
    relation.LeftEnd().Name = left;
    relation.RightEnd().Name = right;
    relation.Cardinality = cardinality;
    relation.Forced = 0;
    ++output_.RelationCounter;
  }

  // Uses the object's name for its level too: "cliente" with "cliente.codigo", or with the bare
  // "codigo", gives "cliente$cliente.codigo".
  static std::string LookupEnd(const std::string& object, const std::string& key) {
    return object + "$" + object + "." + LookupAttribute(key);
  }

  TMDOAttribute& AddAttribute(TMDO& object, const std::string& level, const std::string& name) {
    TMDOAttribute& attribute = object.Attributes->AddAttribute(level, name, true);
    attribute.Caption = name;
    return attribute;
  }

  // Adds a plain column to the main level and, depending on its type and lookup, one relation at
  // most.
  void AddColumnAttribute(TMDO& object, const std::string& level, IkuvData& row, int32_t required) {
    const std::string name = row.FieldText("NAME");
    const std::string type = row.FieldText("TYPE");
    const std::string lookup = row.FieldText("LOOKUP");
    TMDOAttribute& attribute = AddAttribute(object, level, name);
    attribute.Caption = row.FieldText("CAPTION");
    attribute.DataSize = StrToIntDef(row.FieldText("SIZE"), 0);
    attribute.Degenerate = true;
    // Throws for an unknown type letter, which ends the whole run and not just this attribute.
    const TDbInfo info = format_to_db_info(type, attribute.DataSize, StrToIntDef(row.FieldText("DECIMALS"), 0));
    if (type == "I")
      attribute.DataHint = "image";
    else
      attribute.DataType = info.FieldType;
    const std::string from = object.FullName + "$" + object.Name + "." + name;
    // Tested before the lookup, so an attribute of these types relates to the object "data"
    // whatever lookup it names.
    if (info.FieldType == 9 || info.FieldType == 10 || info.FieldType == 11) {
      RelateInUniverse(from, LookupEnd("data", "data.data"), Cardinality(false, required));
    } else if (AnsiSameText(lookup.substr(0, kLookupListPrefix.size()), kLookupListPrefix)) {
      // The column now shows the caption instead of the stored value, so the type and size set
      // above are replaced; 100 agrees with the VARCHAR(100) of the expression.
      attribute.SetFieldName(TranslatedListField(name, lookup));
      attribute.DataType = 1;
      attribute.DataSize = 100;
    } else if (!lookup.empty() && !row.FieldText("LOOKUP_KEY").empty()) {
      RelateInUniverse(from, LookupEnd(lookup, row.FieldText("LOOKUP_KEY")), Cardinality(false, required));
    }
  }

  // Gives a list its own table, joined to the main one by the model's key, and a level whose key
  // and display are the list's single attribute.
  void AddListLevel(TMDO& object, const std::string& level, const TModelKeys& keys, IkuvData& row,
                    int32_t required) {
    const std::string name = row.FieldText("NAME");
    // A model keyed by its own name has no attribute for the key, so one is added. A second list
    // of the same model finds it and adds none.
    if (object.Attributes->FindIndexed(level + "." + keys.Key) == nullptr)
      AddAttribute(object, level, keys.Key).DataType = 3;
    const std::string detail = kTablePrefix + DetailTableName(object.Name, name);
    AddTable(object, detail);
    // The detail table stands on the left, the many side, so a required ITENS gives "N-1" and an
    // optional one "N-0".
    JoinTables(object, detail + "." + keys.Key, kTablePrefix + NormalizeName(object.Name) + "." + keys.Key,
               Cardinality(true, required), 0);
    TMDOLevel& items = object.Levels->AddLevel();
    items.Name = name;
    items.KeyAttribute = name + "." + name;
    items.DisplayAttribute = name + "." + name;
    items.TableName = detail;
    AddAttribute(object, name, name).DataType = 3;
    RelateInUniverse(object.FullName + "$" + object.Name + "." + name,
                     LookupEnd(row.FieldText("LOOKUP"), row.FieldText("LOOKUP_KEY")), Cardinality(false, required));
  }

  TGeneratedMetadataFile BuildObject(IkuvData& model) {
    const std::string name = model.FieldText("NAME");
    const std::string description = model.FieldText("DESCRIPTION");
    IntfPtr<IkuvData> attributes = model.NestedRowset("ATTRIBUTES");
    const TModelKeys keys = KeysOf(model, *attributes);
    TMDO& object = output_.NewObject(name + ".mdo", name, name);
    // A description equal to the name is dropped, so the alias is set only where it says something
    // more.
    object.Alias = description == name ? std::string() : description;
    object.Loaded = true;
    std::string baseTable;
    SetBase(object, model.FieldText("BASE_CLASS"), baseTable);
    const std::string table = kTablePrefix + NormalizeName(name);
    AddTable(object, table);
    if (!baseTable.empty()) {
      AddTable(object, baseTable);
      // The base table is joined on a column with the same name as this model's key, one row to
      // one. The last argument is saved as forced="always", unlike the list joins, which pass 0.
      JoinTables(object, baseTable + "." + keys.Key, table + "." + keys.Key, "1-1", 1);
    }
    attributes->First();
    // A model without attributes still gets its object and table, but no level.
    if (!attributes->Eof()) {
      TMDOLevel& level = object.Levels->AddLevel();
      level.Name = name;
      level.Caption = description;
      level.TableName = table;
      level.KeyAttribute = name + "." + keys.Key;
      if (!keys.Code.empty()) level.CodeAttribute = name + "." + keys.Code;
      if (!keys.Display.empty()) level.DisplayAttribute = name + "." + keys.Display;
      level.SetMain(true);
      for (; !attributes->Eof(); attributes->Next()) {
        const int32_t required = StrToIntDef(attributes->FieldText("REQUIRED"), 0);
        // An attribute of type "R" is a list. Without a lookup there is no object to relate it to,
        // and it is left out of the metadata entirely.
        if (attributes->FieldText("TYPE") != "R")
          AddColumnAttribute(object, name, *attributes, required);
        else if (!attributes->FieldText("LOOKUP").empty())
          AddListLevel(object, name, keys, *attributes, required);
      }
    }
    if (perspective_) perspective_->Dimensions.push_back(name);
    TMemoryStream content;
    TMDMDOXMLSaver::Save(object, 0, content);
    return {name + ".mdo", content.ToString()};
  }

  const std::function<TMDUniverse&()>& main_;
  TMDUniverse output_;
  TMDPerspective* perspective_ = nullptr;
};

}  // namespace

// The text must begin with the list prefix, which is cut off by length without being compared.
// "list:'A','Aberto';'F','Fechado'" becomes the pairs 'A':'Aberto','F':'Fechado'.
std::string TranslatedListField(const std::string& attribute, const std::string& listLookup) {
  TLookupList list;
  ParseLookupValues(std::string_view(listLookup).substr(kLookupListPrefix.size()), list);
  std::string pairs;
  // The list reader takes values between single quotes, so none holds one.
  for (int i = 0; i < list.Count(); ++i)
    pairs += (i ? "," : "") + ("'" + list.GetItem(i).Key + "':'" + list.GetItem(i).Caption + "'");
  return "CAST(#TRANSLATE($." + attribute + ", " + pairs + ") AS VARCHAR(100))";
}

std::vector<TGeneratedMetadataFile> GenerateMetadata(IkuvData& models,
                                                     const std::function<TMDUniverse&()>& mainUniverse) {
  return TMetadataBuilder(mainUniverse).Build(models);
}

void EvolveMDMetadatas(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  IntfPtr<IkuvData> models = ModelsParam(in);
  std::unique_ptr<TkuvMDUniverse> universe;
  // Loads the main universe on first use and keeps it for later calls. Models with neither a
  // perspective nor a module base class never open the file.
  const std::function<TMDUniverse&()> loadUniverse = [&]() -> TMDUniverse& {
    if (!universe) {
      universe = std::make_unique<TkuvMDUniverse>();
      universe->LoadFromFile("quillomar.mdu");
    }
    return *universe;
  };
  // All files are generated before the first output row is added, so an error in any model leaves
  // no partial result.
  for (const TGeneratedMetadataFile& file : GenerateMetadata(*models, loadUniverse)) {
    out->NewRow();
    out->SetValue("NAME", file.Name);
    out->SetValue("FILE", Variant(BytesToStream(file.Content)));
  }
}

}  // namespace kuv
