/*
 * Turns the XML of one object or class definition into the tables, joins, conditions, attributes
 * and outriggers of a TMDO. The steps share that object and lean on each other's results:
 * transforms come before attributes, which test Object.Transforms for their captions, and tables
 * come before attributes, which look up their table among them. Contract fields are taken from the
 * attributes already read. Joins, object references and additive attributes also write to the
 * universe that the object belongs to.
 */
#include "dimmod/md_object_reading.h"

#include <algorithm>
#include <cstdlib>

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_condition_text.h"
#include "dimmod/md_field_types.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/expr/expr_text.h"
#include "server/common/hash/delimited_text.h"

namespace kuv::MDModel {

namespace {

constexpr int32_t kDefaultSize = 2147483647;
constexpr uint8_t kIntegerType = 3;
constexpr uint8_t kDataSetType = 29;

bool IsTrue(const TXmlElement& e, std::string_view name) { return e.Attribute(name) == "true"; }

bool Flag(const TXmlElement& e, std::string_view name) { return e.IntAttribute(name) != 0; }

// The table part and the field part of a join end.
void SplitEnd(TMDO& object, const std::string& text, TRelationField& end) {
  SplitLastDot(text, end.Table, end.Field);
  // Puts a bare table name under this object's key: with key K, table T becomes K%T. A name that
  // already has a percent sign keeps its prefix, and an empty one stays empty.
  if (!end.Table.empty() && end.Table.find('%') == std::string::npos) end.Table = object.Key + "%" + end.Table;
}

}  // namespace

std::string InheritedMethodMessage() {
  return std::string("Objetos herdados não podem "_w) + std::string(" ter métodos KUV associados"_w);
}

void MakeMainLevel(TMDOLevel& level) {
  level.SetMain(true);
  level.Owner->MainLevel = &level;
}

uint8_t ForcedFromText(std::string_view text) {
  return SameTextAscii(text, "always") ? 1 : SameTextAscii(text, "connect") ? 2 : 0;
}

// The list must already be sorted by CompareTextAscii, as upper_bound relies on it to find the
// place. With a and c in the list, the text "B,A" adds only B, between them.
void AddCommaNames(TStringList& names, std::string_view text) {
  for (const std::string& name : SplitCommaText(text)) {
    if (Listed(names, name)) continue;
    names.insert(std::upper_bound(names.begin(), names.end(), name,
                                  [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; }),
                 name);
  }
}

std::string WithoutExtension(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  const auto slash = fileName.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: a.b/c comes back whole, while a/b.c gives
  // a/b.
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return fileName;
  return fileName.substr(0, dot);
}

std::string FileBaseOf(const std::string& fileName) {
  const std::string bare = WithoutExtension(fileName);
  const auto slash = bare.find_last_of("/\\");
  return slash == std::string::npos ? bare : bare.substr(slash + 1);
}

void TObjectFileReader::ReadSizeAndTransforms(const TXmlElement& root) {
  // ReadAttribute can only turn this flag on, so it is cleared here, before the first attribute.
  Object.HasDegenerate = false;
  Object.Size = root.IntAttribute("size", kDefaultSize);
  Object.Transforms = root.Attribute("transforms");
  Object.HasTransforms = !Object.Transforms.empty();
}

void TObjectFileReader::AddMethodTable(const std::string& method, const std::string& fileBase) {
  TTablesSchema& table = Object.Tables->AddTable();
  table.MethodName = method;
  // Each name is built from the one before, so the order matters: identifier M gives MTD_M, then
  // #replace(MTD_M), then K%#replace(MTD_M) for an object with key K.
  table.PhysicalName = "MTD_" + NameToIdent(method);
  table.TableName = "#replace(" + table.PhysicalName + ")";
  table.Key = Object.Key + "%" + table.TableName;
  table.ContractName = fileBase;
  std::unique_ptr<TKUVSymbolDefs> outputs = TKUVSymbolDefs::CreateForInterface(method, kResultKind, true);
  for (int i = 0; i < outputs->Count(); ++i) {
    const TKUVSymbolDef& definition = outputs->GetItem(i);
    const TDbInfo info = format_to_db_info(std::string(1, definition.DataType()), definition.Size(), definition.Decimals());
    table.AddField(definition.Name(), info.FieldType, info.Size);
  }
}

TTablesSchema& TObjectFileReader::AddContractTable(const std::string& fileBase) {
  TTablesSchema& table = Object.Tables->AddTable();
  table.NoDescribe = true;
  table.ContractName = fileBase;
  table.PhysicalName = "CONTRACT_" + NameToIdent(FileName);
  table.TableName = "#replace(" + table.PhysicalName + ")";
  table.Key = Object.Key + "%" + table.TableName;
  return table;
}

// Call it after the attributes have been read: it adds fields for those present at that moment,
// and a later attribute gets none.
void TObjectFileReader::AddContractFields(TTablesSchema& table) {
  for (int i = 0; i < Object.Attributes->Count(); ++i) {
    const TMDOAttribute& attribute = Object.Attributes->Item(i);
    table.AddField(attribute.Name, attribute.DataType, attribute.DataSize);
  }
}

void TObjectFileReader::ReadTables(const TXmlElement& root, std::string_view rightEdge, const std::string& fileBase) {
  for (const TXmlElement& e : Xml.ChildNodesOf(root, "tables")) {
    const std::string name = e.Attribute("name");
    TTablesSchema& table = Object.Tables->AddTable();
    table.TableName = name;
    table.Key = Object.Key + "%" + BeforePercent(name);
    table.ContractName = fileBase;
    if (Flag(e, "materialize")) {
      table.PhysicalName = "MAT_" + AfterPercent(name);
      table.SourceName = BeforePercent(name);
    }
    table.DesignRect[0] = e.IntAttribute("designrectleft", 0);
    table.DesignRect[1] = e.IntAttribute("designrecttop", 0);
    table.DesignRect[2] = e.IntAttribute(rightEdge, 200);
    table.DesignRect[3] = e.IntAttribute("designrectbottom", 200);
  }
}

// Makes one relation per condition. The conditions of a join share a group number and count up
// from 0 within it: with the counter at 7, a join of two conditions gives 7/0 and 7/1, and the
// next join gets group 8. The counter lives in the universe, so objects that share one don't reuse
// each other's groups.
void TObjectFileReader::ReadJoins(const TXmlElement& root) {
  TMDUniverse& universe = *Object.Universe;
  for (const TXmlElement& join : Xml.ChildNodesOf(root, "relations")) {
    int index = 0;
    for (const TXmlElement& c : Xml.ElementsByTagName(join, "condition")) {
      TRelation& relation = Object.TableRelations->AddNewRelation();
      relation.ObjectType = Object.MDOType;
      relation.Left->EndKind = relation.Right->EndKind = 2;
      relation.Group = universe.RelationCounter;
      relation.GroupIndex = index++;
      relation.Transform = c.Attribute("transform");
      relation.Connector = c.Attribute("connector");
      const std::string op = c.Attribute("operator");
      relation.Operator = op.empty() ? "=" : op;
      relation.Forced = ForcedFromText(join.Attribute("forced"));
      relation.Cardinality = join.Attribute("cardinality");
      SplitEnd(Object, c.Attribute("left"), *relation.Left);
      SplitEnd(Object, c.Attribute("right"), *relation.Right);
    }
    ++universe.RelationCounter;
  }
}

void TObjectFileReader::ReadOutriggerRelations(TOutrigger& outrigger, const TXmlElement& element) {
  TXmlNodeList joins = Xml.ElementsByTagName(element, "relation");
  const TXmlNodeList& nested = Xml.ChildNodesOf(element, "relations");
  joins.insert(joins.end(), nested.begin(), nested.end());
  for (const TXmlElement& join : joins) {
    // Here the operator is read from the join and holds for all its conditions, while ReadJoins
    // takes it from each condition.
    const std::string op = join.Attribute("operator");
    for (const TXmlElement& c : Xml.ElementsByTagName(join, "condition")) {
      TMDORelation& relation = outrigger.Relations->AddRelation();
      relation.ObjectType = Object.MDOType;
      relation.Operator = op.empty() ? "=" : op;
      relation.Cardinality = join.Attribute("cardinality");
      relation.Declared = true;
      relation.LeftEnd().Name = c.Attribute("left");
      relation.RightEnd().Name = c.Attribute("right");
      relation.Forced = ForcedFromText(join.Attribute("forced"));
    }
  }
}

void TObjectFileReader::ReadConditions(const TXmlElement& root, bool appendAlways) {
  const TXmlElement element = Xml.FirstElementByTagName(root, "conditions");
  const std::string text = element ? element.Text() : std::string();
  if (text.empty() && !(appendAlways && Object.Conditions->Count() > 0)) return;
  auto parse = [&](TMDConditionList& list, const std::string& prefix) {
    // An empty list takes the conditions directly. A filled one gets them in a new AND group,
    // which keeps the new ones together and apart from the existing entries.
    if (list.Count() == 0) return ParseConditions(list, text, prefix);
    TMDCondition& group = list.AddCondition();
    group.SetLogical(loAnd);
    ParseConditions(group.Conditions(), text, prefix);
  };
  // The same text is parsed twice, once without a prefix and once with the object key, so both
  // lists receive the same conditions.
  parse(*Object.Conditions, "");
  parse(*Object.QualifiedConditions, Object.Key);
}

TMDOAttribute& TObjectFileReader::FindOrAddAttribute(const std::string& owner, const std::string& name) {
  if (!Object.ParentName.empty()) {
    const std::string path = owner.empty() ? name : owner + "." + name;
    TMDOAttribute* found = Object.Attributes->Find(ClassFile ? name : path);
    if (found && (ClassFile || SameTextAscii(found->FullName, path))) return *found;
  }
  return Object.Attributes->AddAttribute(owner, name, true);
}

int TObjectFileReader::ReadFieldType(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Accepts a number only if the whole text is one from 1 to 255, which fits the byte in DataType:
  // 12 gives 12, while 12x, 0 and 256 are looked up as type names with ft in front.
  const bool number = !text.empty() && *end == '\0' && value > 0 && value < 256;
  return number ? static_cast<int>(value) : FieldTypeByName("ft" + text);
}

// Handles a datatype that gave no field type: it refers to another object, or to a list of them if
// it contains []. The result is an outrigger on this object and, for a single object, also a
// relation in the universe. The value is a copy because it is cut and prefixed on the way, while
// ObjectReference keeps the text as written.
void TObjectFileReader::ReadObjectReference(TMDOAttribute& attribute, std::string value, const TXmlElement& e) {
  attribute.ObjectReference = value;
  attribute.DataType = 0;
  const auto brackets = value.find("[]");
  const bool list = brackets != std::string::npos;
  if (list) {
    value.resize(brackets);
    attribute.DataType = kDataSetType;
  }
  TOutrigger* outrigger = Object.Outriggers->FindOutrigger(value);
  if (value.find('$') == std::string::npos) value = attribute.Name + "$" + value;
  if (!outrigger) outrigger = &Object.Outriggers->AddOutrigger();
  const TSplitName split = SplitFullName(value);
  outrigger->Name = split.Name;
  outrigger->FullName = split.FullName;
  outrigger->FileBase = split.FileBase;
  outrigger->Attribute = attribute.FullName;
  ReadOutriggerRelations(*outrigger, e);
  outrigger->ImpliedRelation = outrigger->Relations->Count() == 0;
  if (outrigger->ImpliedRelation) {
    TMDORelation& relation = outrigger->Relations->AddRelation();
    relation.ObjectType = Object.MDOType;
    // A list is 1-N. A single reference is N-1 if required and N-0 if not, so Required must be set
    // before this call.
    relation.Cardinality = list ? "1-N" : attribute.Required ? "N-1" : "N-0";
    relation.Declared = true;
    TMDOLevel* main = Object.MainLevel;
    if (list) {
      // A list is joined from this object's main key to the OWNER of its entries. Without a main
      // level the left end stays empty.
      relation.LeftEnd().Name = main ? main->KeyAttribute : std::string();
      relation.RightEnd().Name = value + ".OWNER";
      relation.OwnerLink = true;
    } else {
      relation.LeftEnd().Name = attribute.FullName;
      relation.RightEnd().Name = value + ".OID";
      outrigger->KeyLink = main && SameTextAscii(main->KeyAttribute, attribute.FullName);
    }
  }
  if (list) return;
  TMDUniverse& universe = *Object.Universe;
  // An object made for an earlier reference of the same attribute name serves again.
  TMDO* target = universe.Objects->FindByKey(value);
  if (!target) target = universe.Objects->FindByKey(attribute.Name + "$" + attribute.Name);
  if (!target) target = &universe.NewObject(AfterDollar(value) + Object.FileExtension, attribute.Name, attribute.Name);
  TMDORelation& relation = universe.Relations->AddRelation();
  relation.ObjectType = Object.MDOType;
  relation.Cardinality = attribute.Required ? "N-1" : "N-0";
  relation.Declared = true;
  relation.LeftEnd().Name = Object.Key + "." + attribute.FullName;
  relation.RightEnd().Name = target->Key + ".OID";
  universe.RegisterRelation(relation);
}

// Tries the attribute's own tablename, the level's table, for a class file the table of that file,
// then the object's first table, and brings the result to the form key%table. FieldName must be
// set before the call, as the key join at the end uses it.
void TObjectFileReader::ResolveTable(TMDOAttribute& attribute, const std::string& table, const TXmlElement& e) {
  std::string& name = attribute.TableName;
  const bool unnamed = name.empty();
  if (unnamed && !table.empty()) name = table;
  if (name.empty() && ClassFile) {
    const std::string base = WithoutExtension(FileName);
    const std::string flat = NameToIdent(base);
    TTablesSchema* own = nullptr;
    int owned = 0;
    bool present = false;
    for (int i = 0; i < Object.Tables->Count(); ++i) {
      TTablesSchema& t = Object.Tables->Item(i);
      if (t.ContractName != base) continue;
      own = &t;
      ++owned;
      present = present || t.TableName == flat;
    }
    // A single table of this file is used as it is; otherwise the flattened file name serves, and
    // its table is added if absent. So the first attribute may add the table, and the next one
    // finds it as the single owned one.
    if (owned == 1) {
      name = own->TableName;
    } else {
      name = Object.Key + "%" + flat;
      if (!present) {
        TTablesSchema& added = Object.Tables->AddTable();
        added.TableName = flat;
        added.Key = name;
        added.ContractName = base;
      }
    }
  }
  if (name.empty() && Object.Tables->Count() > 0) name = Object.Tables->Item(0).TableName;
  // A bare name gets this object's key. If the part before the dollar sign is this file's base
  // name, the key replaces the prefix: with key K and base F, F$x%T becomes K%T. Other prefixes
  // stay.
  if (name.find('%') == std::string::npos)
    name = Object.Key + "%" + name;
  else if (SameTextAscii(BeforeDollar(name), Object.FileBaseName))
    name = Object.Key + "%" + AfterPercent(name);
  // Ties the class's own key one to one to the main key held before its attributes were read. With
  // no such key, KeyField is empty and nothing is joined.
  if (ClassFile && unnamed && IsTrue(e, "OID") && !KeyField.empty()) {
    TRelation& relation = Object.TableRelations->AddNewRelation();
    relation.Cardinality = "1-1";
    relation.Left->Field = KeyField;
    relation.Left->Table = KeyTable;
    relation.Right->Field = attribute.FieldName;
    relation.Right->Table = name;
  }
}

// Runs before the datatype is read, because an implied list relation takes the main level's
// KeyAttribute. One attribute may hold several roles, and a later attribute with the same mark
// takes the role over.
void TObjectFileReader::RecordLevelRoles(TMDOAttribute& attribute, const TXmlElement& e) {
  TMDOLevel* level = Object.Levels->FindLevel(attribute.LevelName);
  if (!level) return;
  if (IsTrue(e, "OID")) level->KeyAttribute = attribute.FullName;
  if (IsTrue(e, "OKA")) level->CodeAttribute = attribute.FullName;
  if (IsTrue(e, "ODA")) level->DisplayAttribute = attribute.FullName;
  if (IsTrue(e, "owner")) level->OwnerAttribute = attribute.FullName;
}

// Reads the plain settings, then the type, which may create an outrigger, then table, caption and
// measure, and last the derived attributes, which copy the result. Mask in a class file and
// Required in an object file are not read here.
TObjectFileReader::TAttributeRead TObjectFileReader::ReadAttribute(const std::string& owner, const std::string& table, const TXmlElement& e) {
  TMDOAttribute& a = FindOrAddAttribute(owner, e.Attribute("name"));
  a.KuvMap = e.Attribute("kuvmap");
  a.KuvField = e.Attribute("kuvfield");
  a.TableName = e.Attribute("tablename");
  a.SetFieldName(e.Attribute("fieldname"));
  a.CanGroup = e.IntAttribute("cangroup", 1) != 0;
  a.TypeText = e.Attribute("type");
  a.TableKey = e.Attribute("tablekey");
  a.PivotKey = e.Attribute("pivotkey");
  a.Virtual = Flag(e, "virtual");
  // A found attribute may still hold names from the parent, which AddCommaNames would keep.
  a.Implements.clear();
  AddCommaNames(a.Implements, e.Attribute("implements"));
  if (!ClassFile) a.Mask = e.Attribute("mask");
  const std::string pivot_order = e.Attribute("pivotorder");
  a.Pivot = !pivot_order.empty();
  a.Ordering = a.Pivot ? pivot_order : e.Attribute("ordering");
  if (ClassFile) {
    RecordLevelRoles(a, e);
    a.Required = Flag(e, "required") || IsTrue(e, "owner");
  }

  int type = 0;
  a.ObjectReference.clear();
  if (e.HasAttribute("datatype")) {
    const std::string value = e.Attribute("datatype");
    type = ReadFieldType(value);
    // Text that gives no type is a reference; it leaves the list type or 0, and an OID or owner
    // with 0 becomes an integer below.
    if (type <= 0 && !value.empty()) {
      ReadObjectReference(a, value, e);
      type = a.DataType;
    }
  }
  if (type <= 0 && (IsTrue(e, "OID") || IsTrue(e, "owner"))) type = kIntegerType;
  a.DataType = static_cast<uint8_t>(std::max(type, 0));

  a.DataSize = e.IntAttribute("datasize");
  // Optional: without it a number takes the scale of its table's column.
  a.Decimals = e.IntAttribute("decimals", -1);
  a.Additive = Flag(e, "addictive");
  a.PreAggregated = Flag(e, "preaggregated");
  // In an object file a subselect set earlier stays set even if the element lacks it; a class file
  // takes just the element's value.
  a.SubSelect = Flag(e, "subselect") || (!ClassFile && a.SubSelect);
  if (a.FieldName.empty()) a.FieldName = a.Name;
  ResolveTable(a, table, e);

  const bool code_or_display = ClassFile && (IsTrue(e, "OKA") || IsTrue(e, "ODA"));
  // An object with its own transforms text takes no captions from the file; a class file still
  // captions its OKA and ODA attributes by name.
  a.Caption = Object.Transforms.empty() ? NameToCaption(e.Attribute("caption")) : std::string();
  if (a.Caption.empty() && code_or_display) a.Caption = NameToCaption(a.Name);
  const bool captioned = !a.Caption.empty();
  a.DataHint = LowerCaseAscii(e.Attribute("datahint"));
  a.DisplayFormat = LowerCaseAscii(e.Attribute("displayformat"));
  // Only a fact has degenerate attributes; in a class file the OKA or ODA mark alone is enough.
  a.Degenerate = Object.MDOType == mtFact && (Flag(e, "degenerate") || code_or_display);
  Object.HasDegenerate = Object.HasDegenerate || a.Degenerate;
  Object.HasCaptionedDegenerate = Object.HasCaptionedDegenerate || (a.Degenerate && captioned);

  if (ClassFile && a.Additive) {
    // For object O and attribute A this adds a measure with the expression sum(O.A) under
    // measures.O.
    TMDOAttribute& measure = Object.Universe->Measures->AddAttribute("measures." + Object.FullName, a.Name, false);
    measure.Expression = "sum(" + Object.FullName + "." + a.FullName + ")";
    measure.Caption = NameToCaption(a.Name);
  }
  ReadDerivedAttributes(a, e);
  return {a, captioned};
}

void TObjectFileReader::ReadDerivedAttributes(TMDOAttribute& source, const TXmlElement& e) {
  for (const TXmlElement& t : Xml.ChildNodesOf(e, "transforms")) {
    const std::string transform = t.Attribute("name");
    // The transform is checked before the derived attribute is added, so an unknown name doesn't
    // leave a half-filled one behind.
    if (!Object.Universe->Transforms->FindTransform(transform))
      throw Exception("Unknown transform \"" + transform + " used in " + Object.Name);
    TMDOAttribute& derived = Object.Attributes->AddAttribute(source.LevelName, t.Attribute("attribute"), true);
    derived.Assign(source);
    derived.TransformSource = source.FullName;
    derived.TransformName = transform;
    derived.SetFieldName(t.Attribute("fieldname"));
    derived.CanGroup = t.IntAttribute("cangroup", 1) != 0;
    // Read as the writer writes it: a type name, or a number.
    derived.DataType = static_cast<uint8_t>(std::max(ReadFieldType(t.Attribute("datatype")), 0));
    derived.DataSize = t.IntAttribute("datasize");
    derived.Caption.clear();
  }
}

void TObjectFileReader::FlagUnnamedLevel(bool captioned) {
  if (TMDOLevel* unnamed = Object.Levels->FindLevel("")) {
    unnamed->HasCaptions = unnamed->HasCaptions || captioned;
    unnamed->CaptionFlag = unnamed->CaptionFlag || captioned;
  }
}

void TObjectFileReader::MergeExtensions(const TStringList& extensions) {
  // Merged in list order, so a later extension works on the result of the earlier ones.
  for (const std::string& extension : extensions) Object.MergeFile(extension);
}

}  // namespace kuv::MDModel
