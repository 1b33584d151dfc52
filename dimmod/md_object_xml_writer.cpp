// The object file writer (layout in md_object_xml.h). An attribute's object
// reference is written back as it was read, with its own relations, so
// reading the file again rebuilds the same outrigger; the outriggers such
// references made are not listed under "outriggers".
#include <string>
#include <utility>
#include <vector>

#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_condition_text.h"
#include "dimmod/md_item_list.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_mappings.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_reading.h"
#include "dimmod/md_object_xml.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/field_type.h"

namespace kuv::MDModel {

namespace {

// Answers "connect" for everything but 1, so callers test for 0 first and write no attribute then.
const char* ForcedText(uint8_t forced) { return forced == 1 ? "always" : "connect"; }

// Undoes the level prefix the reader puts on attribute roles: "Product.Code" gives "Code", and a
// text without a dot is returned whole.
std::string AfterDot(const std::string& text) {
  const auto dot = text.find('.');
  return dot == std::string::npos ? text : text.substr(dot + 1);
}

// An empty text writes no attribute at all, which matters because the reader uses HasAttribute to
// tell an absent value from an empty one.
void SetIf(const TXmlElement& e, const char* name, const std::string& value) {
  if (!value.empty()) e.SetAttribute(name, value);
}

void SetFlag(const TXmlElement& e, const char* name, bool value) {
  if (value) e.SetAttribute(name, "1");
}

// The field type's name without "ft", or its number when it has no name.
std::string TypeText(uint8_t type) {
  // The first two characters are the "ft" prefix, so "ftString" is written as "String".
  const std::string_view name = FieldTypeName(type);
  return name.empty() ? std::to_string(type) : std::string(name.substr(2));
}

// One outrigger relation: a "relation" with one "condition".
void WriteObjectRelation(const TXmlElement& parent, TMDORelation& relation) {
  const TXmlElement e = parent.AppendElement("relation");
  e.SetAttribute("cardinality", relation.Cardinality);
  // The plain cases, operator "=" and no forcing, are left out of the file.
  if (relation.Operator != "=") e.SetAttribute("operator", relation.Operator);
  if (relation.Forced != 0) e.SetAttribute("forced", ForcedText(relation.Forced));
  const TXmlElement condition = e.AppendElement("condition");
  condition.SetAttribute("left", relation.LeftEnd().Name);
  condition.SetAttribute("right", relation.RightEnd().Name);
}

// An XML attribute name with the member it is read from, so that one template writes both the
// mappings and the recursions.
template <class T>
using TNamedField = std::pair<const char*, std::string T::*>;

// A list element with one child per item carrying two of its texts; nothing
// for an empty list.
template <class T>
void WritePairs(const TXmlElement& root, const char* listName, const char* itemName, const TItemList<T>& items,
                TNamedField<T> first, TNamedField<T> second) {
  if (items.Count() == 0) return;
  const TXmlElement list = root.AppendElement(listName);
  for (int i = 0; i < items.Count(); ++i) {
    const TXmlElement e = list.AppendElement(itemName);
    e.SetAttribute(first.first, items.Item(i).*first.second);
    e.SetAttribute(second.first, items.Item(i).*second.second);
  }
}

// Builds the whole document in memory from one object. Tables or a method come first, then the
// conditions, mappings and recursions, and the attributes last, each part under its own element.
class TObjectXmlWriting {
 public:
  TObjectXmlWriting(TMDO& object, uint8_t asExtension) : o_(object), extension_(asExtension) {}

  std::string Write() {
    // Saving as a main file also changes the object: its DefinitionFile becomes its own name.
    // Saving as an extension leaves it alone.
    if (!extension_) o_.DefinitionFile = o_.Name;
    xml_.FormattedOutput = true;
    // The object's element goes inside a wrapping root element, because FindRoot in the reader
    // looks for "dimension", "fact" or "contract" below the document element.
    xml_.LoadMemory("<?xml version=\"1.0\"?><root/>");
    const TXmlElement root = xml_.DocumentElement().AppendElement(RootName());
    if (!o_.ParentName.empty()) {
      // The reader refuses an extension with an inheritance source, so such a file is not produced
      // either.
      if (extension_) Fail("Extensions must not have inheritance attribute");
      root.SetAttribute("inheritedfrom", o_.ParentName);
    }
    if (!extension_) {
      root.SetAttribute("size", std::to_string(o_.Size));
      root.SetAttribute("transforms", o_.Transforms);
    }
    // Read back, so that a saved object keeps its interfaces and aliases.
    SetIf(root, "implements", Joined(o_.Implements));
    SetIf(root, "aliases", Joined(o_.Aliases));
    SetIf(root, "caption", o_.AliasText());
    // A main file with a method holds only the method, since the reader stops there and reads no
    // tables, relations or outriggers. In an extension the reader ignores a method, so the tables
    // are written instead.
    if (extension_ || !HasMethodTable()) {
      WriteTables(root);
      WriteJoins(root);
      WriteOutriggers(root);
    } else {
      WriteMethod(root);
    }
    if (o_.Conditions->Count() > 0) root.AppendElement("conditions").AppendText(ConditionListText(*o_.Conditions));
    WritePairs(root, "kuvmappings", "kuvmapping", *o_.Mappings, {"alias", &TkuvMapping::Alias},
               {"name", &TkuvMapping::Name});
    WritePairs(root, "recursions", "recursion", *o_.Recursions, {"child", &TRecursionItem::Child},
               {"parent", &TRecursionItem::Parent});
    // Attributes built from the tables are left out: writing them would make the next reading take
    // them as declared and clear AttributesFromTables.
    if (!o_.AttributesFromTables) WriteAttributes(root);
    return xml_.SaveToString();
  }

 private:
  // Being noreturn, it can end a check without a return after it; it puts the object's name in
  // front of the message.
  [[noreturn]] void Fail(const std::string& message) const { throw Exception("MDO " + o_.Name + ": " + message); }

  // The contract flag counts only for a dimension or an unknown type; a fact is written as "fact"
  // whatever the flag says. An unknown type is written as a dimension, which is how it will then
  // be read back.
  const char* RootName() const {
    switch (o_.MDOType) {
      case mtFact: return "fact";
      case mtDim:
      case mtUnknown: return o_.IsContract ? "contract" : "dimension";
    }
    // Reached only by a type value outside the three cases.
    throw Exception("Invalid MDO.");
  }

  bool HasMethodTable() const {
    for (int i = 0; i < o_.Tables->Count(); ++i)
      if (!o_.Tables->Item(i).MethodName.empty()) return true;
    return false;
  }

  // Called only after HasMethodTable found a table with a method, so Item(0) exists. Both checks
  // run before the element is added, and the second makes sure that the one table is the one with
  // the method.
  void WriteMethod(const TXmlElement& root) {
    if (!o_.ParentName.empty()) Fail(InheritedMethodMessage());
    if (o_.Tables->Count() > 1) Fail(std::string("Não é permitido mais de um método associado."_w));
    const TXmlElement e = root.AppendElement("kuvmethod");
    e.SetAttribute("name", o_.Tables->Item(0).MethodName);
    e.SetAttribute("alias", o_.Tables->Item(0).Key);
  }

  void WriteTables(const TXmlElement& root) {
    static const char* const kRect[] = {"designrectleft", "designrecttop", "designrectright", "designrectbottom"};
    static const int32_t kDefaultRect[] = {0, 0, 200, 200};
    const TXmlElement tables = root.AppendElement("tables");
    for (int i = 0; i < o_.Tables->Count(); ++i) {
      const TTablesSchema& table = o_.Tables->Item(i);
      const TXmlElement e = tables.AppendElement("table");
      e.SetAttribute("name", table.TableName);
      // Takes both names: a table with only a physical or only a source name is not marked.
      SetFlag(e, "materialize", !table.PhysicalName.empty() && !table.SourceName.empty());
      // The default rectangle is left out. Once one side differs, all four are written: 0, 0, 200,
      // 300 gives four attributes, not just the bottom.
      if (!std::equal(std::begin(table.DesignRect), std::end(table.DesignRect), kDefaultRect))
        for (int side = 0; side < 4; ++side) e.SetAttribute(kRect[side], std::to_string(table.DesignRect[side]));
    }
  }

  void WriteJoins(const TXmlElement& root) {
    const TXmlElement joins = root.AppendElement("relations");
    // Kept outside the loop because following relations of the same group add their conditions to
    // the element opened earlier.
    TXmlElement join;
    for (int i = 0; i < o_.TableRelations->Count(); ++i) {
      const TRelation& relation = o_.TableRelations->TableRelationAt(i);
      // A new element starts whenever the group differs from the one before: groups 1, 1, 2 give
      // two elements, the first with two conditions. Members of a group must therefore stand next
      // to each other in the list. Cardinality and forcing are taken from the first member.
      if (i == 0 || relation.Group != o_.TableRelations->TableRelationAt(i - 1).Group) {
        join = joins.AppendElement("relation");
        join.SetAttribute("cardinality", relation.Cardinality);
        if (relation.Forced != 0) join.SetAttribute("forced", ForcedText(relation.Forced));
      }
      const TXmlElement c = join.AppendElement("condition");
      SetIf(c, "transform", relation.Transform);
      c.SetAttribute("connector", relation.Connector);
      c.SetAttribute("left", AfterPercent(relation.Left->Table) + "." + relation.Left->Field);
      if (relation.Operator != "=") c.SetAttribute("operator", relation.Operator);
      c.SetAttribute("right", AfterPercent(relation.Right->Table) + "." + relation.Right->Field);
    }
  }

  void WriteOutriggers(const TXmlElement& root) {
    TXmlElement outriggers;
    for (int i = 0; i < o_.Outriggers->Count(); ++i) {
      TOutrigger& outrigger = o_.Outriggers->Item(i);
      // An outrigger with an Attribute came from an attribute's object reference and is written
      // there by WriteReferenceRelations; listing it here too would make the reader add it twice.
      if (!outrigger.Attribute.empty()) continue;
      // Created at the first outrigger that is really written, so an object without one gets no
      // empty element.
      if (!outriggers) outriggers = root.AppendElement("outriggers");
      const TXmlElement e = outriggers.AppendElement("outrigger");
      // The reader splits this text back into the full name and the outrigger's own name.
      e.SetAttribute("fullname", outrigger.FullName + "$" + outrigger.Name);
      const TXmlElement relations = e.AppendElement("relations");
      for (int r = 0; r < outrigger.Relations->Count(); ++r) WriteObjectRelation(relations, outrigger.Relations->Item(r));
    }
  }

  // A level the reader would not rebuild by itself: named, captioned or
  // carrying a table or attribute roles. (The unnamed level of attributes
  // written directly under "attributes" comes back with the same flags.)
  static bool Written(const TMDOLevel& level) {
    // Path and Main do not count here: an unnamed level that has only these gets no element, and
    // its attributes go directly under "attributes".
    return !level.Name.empty() || !level.Caption.empty() || !level.TableName.empty() ||
           !level.KeyAttribute.empty() || !level.CodeAttribute.empty() || !level.DisplayAttribute.empty();
  }

  void WriteAttributes(const TXmlElement& root) {
    const TXmlElement attributes = root.AppendElement("attributes");
    // Pairs each written level with its element, so the attribute loop can find its parent. The
    // pointers refer to the object's own levels, so the list must not change before that loop
    // ends.
    std::vector<std::pair<const TMDOLevel*, TXmlElement>> levels;
    for (int i = 0; i < o_.Levels->Count(); ++i) {
      const TMDOLevel& level = o_.Levels->Item(i);
      if (!Written(level)) continue;
      const TXmlElement e = attributes.AppendElement("level");
      e.SetAttribute("name", level.Name);
      SetIf(e, "path", level.Path);
      SetIf(e, "caption", level.Caption);
      SetFlag(e, "main", level.Main);
      SetIf(e, "tablename", level.TableName);
      // The roles are stored with the level's name in front and the reader adds it again, so only
      // the part after the dot is written.
      SetIf(e, "keyattribute", AfterDot(level.KeyAttribute));
      SetIf(e, "codeattribute", AfterDot(level.CodeAttribute));
      SetIf(e, "displayattribute", AfterDot(level.DisplayAttribute));
      levels.emplace_back(&level, e);
    }
    for (int i = 0; i < o_.Attributes->Count(); ++i) {
      TMDOAttribute& attribute = o_.Attributes->Item(i);
      // A derived attribute is written by WriteDerived under the attribute it comes from, not as
      // one of its own.
      if (!attribute.TransformSource.empty()) continue;
      const TMDOLevel* level = nullptr;
      // Stays the parent when no written level has the attribute's level name, which puts the
      // attribute directly under "attributes".
      TXmlElement parent = attributes;
      for (const auto& [l, e] : levels)
        if (SameTextAscii(l->Name, attribute.LevelName)) {
          level = l;
          parent = e;
          break;
        }
      WriteAttribute(parent.AppendElement("attribute"), attribute, level);
    }
  }

  void WriteAttribute(const TXmlElement& e, TMDOAttribute& a, const TMDOLevel* level) {
    e.SetAttribute("name", a.Name);
    SetIf(e, "kuvmap", a.KuvMap);
    SetIf(e, "kuvfield", a.KuvField);
    const std::string table = AfterPercent(a.TableName);
    // The reader hands a level's table name to the attributes inside it, so a table equal to the
    // level's is left out. Outside a level it is written whenever it is not empty.
    if (!level || !SameTextAscii(table, level->TableName)) SetIf(e, "tablename", table);
    SetIf(e, "fieldname", a.FieldName);
    // Only the exception is written: an attribute that can group has no "cangroup" in the file.
    if (!a.CanGroup) e.SetAttribute("cangroup", "0");
    // A reference to another object takes the place of the field type in "datatype", so the type
    // itself is not written then. Type 0 writes nothing.
    if (!a.ObjectReference.empty())
      e.SetAttribute("datatype", a.ObjectReference);
    else if (a.DataType != 0)
      e.SetAttribute("datatype", TypeText(a.DataType));
    SetIf(e, "type", a.TypeText);
    SetIf(e, "tablekey", a.TableKey);
    SetIf(e, "pivotkey", a.PivotKey);
    SetFlag(e, "virtual", a.Virtual);
    SetIf(e, "implements", Joined(a.Implements));
    // One field serves both orderings; Pivot decides under which name it goes to the file.
    SetIf(e, a.Pivot ? "pivotorder" : "ordering", a.Ordering);
    if (a.DataSize != 0) e.SetAttribute("datasize", std::to_string(a.DataSize));
    if (a.Decimals > 0) e.SetAttribute("decimals", std::to_string(a.Decimals));
    SetFlag(e, "addictive", a.Additive);
    SetFlag(e, "preaggregated", a.PreAggregated);
    SetFlag(e, "subselect", a.SubSelect);
    SetFlag(e, "degenerate", a.Degenerate);
    SetIf(e, "caption", a.Caption);
    SetIf(e, "datahint", a.DataHint);
    SetIf(e, "displayformat", a.DisplayFormat);
    if (!a.ObjectReference.empty()) WriteReferenceRelations(e, a);
    WriteDerived(e, a);
  }

  void WriteReferenceRelations(const TXmlElement& e, const TMDOAttribute& a) {
    for (int i = 0; i < o_.Outriggers->Count(); ++i) {
      TOutrigger& outrigger = o_.Outriggers->Item(i);
      // Implied relations were not in the file, and writing them would turn them into declared
      // ones. The rest are matched to the attribute by full name, ignoring case.
      if (outrigger.ImpliedRelation || !SameTextAscii(outrigger.Attribute, a.FullName)) continue;
      for (int r = 0; r < outrigger.Relations->Count(); ++r) WriteObjectRelation(e, outrigger.Relations->Item(r));
    }
  }

  // Searches the whole attribute list for those whose TransformSource is this attribute's full
  // name. The "transforms" element is created at the first match, so an attribute without derived
  // ones gets none.
  void WriteDerived(const TXmlElement& e, const TMDOAttribute& source) {
    TXmlElement transforms;
    for (int i = 0; i < o_.Attributes->Count(); ++i) {
      const TMDOAttribute& derived = o_.Attributes->Item(i);
      if (derived.TransformSource.empty() || !SameTextAscii(derived.TransformSource, source.FullName)) continue;
      if (!transforms) transforms = e.AppendElement("transforms");
      const TXmlElement t = transforms.AppendElement("transform");
      t.SetAttribute("name", derived.TransformName);
      t.SetAttribute("attribute", derived.Name);
      t.SetAttribute("fieldname", derived.FieldName);
      if (!derived.CanGroup) t.SetAttribute("cangroup", "0");
      if (derived.DataType != 0) t.SetAttribute("datatype", TypeText(derived.DataType));
      if (derived.DataSize != 0) t.SetAttribute("datasize", std::to_string(derived.DataSize));
    }
  }

  static std::string Joined(const TStringList& names) {
    std::string text;
    // The comma goes in only once there is text before it: A and B give "A,B", and an empty list
    // gives an empty text, which SetIf then leaves out.
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
  }

  TMDO& o_;
  uint8_t extension_;
  TxpObjModelEx xml_;
};

}  // namespace

void TMDMDOXMLSaver::Save(TMDO& object, uint8_t asExtension, TStream& stream) {
  // The text is complete before the stream is touched, so an object that cannot be written raises
  // without leaving half a file in it.
  const std::string text = TObjectXmlWriting(object, asExtension).Write();
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

}  // namespace kuv::MDModel
