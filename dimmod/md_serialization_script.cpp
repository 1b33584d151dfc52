/*
 * Turns a serialize query into the text of insert statements, one per table in a list it builds.
 * The members are first bound in a working copy, which tells their class and columns; these
 * columns fill the table list, and the relations then add references to keys returned by other
 * inserts. A collection runs the same path again for its own query, with the parent's class and
 * the name of the parent's key insert. Text is appended to the caller's string, parent inserts
 * first, so that the loops after them can read the returned key.
 */
#include "dimmod/md_serialization_script.h"

#include <memory>

#include "dimmod/md_attribute.h"
#include "dimmod/md_level_select.h"
#include "dimmod/md_object.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_references.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relation_sides.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_serialize_tables.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

// The key "Item$Item%ITEM" gives the table name "ITEM"; a key without a percent sign is returned
// whole.
std::string AfterPercent(const std::string& key) {
  const size_t at = key.find('%');
  return at == std::string::npos ? key : key.substr(at + 1);
}

// The members of the query bound to the universe through a working level.
std::unique_ptr<TMDProcessor> BoundCopy(TMDProcessor& query) {
  auto work = std::make_unique<TMDProcessor>();
  work->JoinCompilation(query);
  work->NoFilter = query.NoFilter;
  for (bool fact : {false, true})
    for (TMDQueryMember* member : query.Members) {
      if (member->IsFact() != fact || member->ParentMember) continue;
      TMDQueryMember& copy = fact ? static_cast<TMDQueryMember&>(work->AddFactMember()) : work->AddDimMember();
      copy.SetExpression(member->RawExpression);
    }
  // The select text is dropped: the call is made for what it leaves on the members, whose class,
  // attribute and column name are read afterwards.
  LevelSelect(*work);
  return work;
}

// Fact members and members bound to no class do not count, so a level made of collections alone
// gives null.
TMDO* ClassOf(const TMDProcessor& work) {
  TMDO* cls = nullptr;
  for (TMDQueryMember* member : work.Members) {
    if (member->IsFact() || !member->MDO) continue;
    if (cls && cls != member->MDO)
      throw Exception(std::string("Somente membros da mesma classe podem ser utilizados em um nível de serialização."_w));
    cls = member->MDO;
  }
  return cls;
}

// A dependent row takes the key that the insert of its key table returned.
void LinkTables(TMDProcessor& query, TMDO& cls, TSerializeTblsList& tables) {
  TStringList keys = tables.Names();
  TMDORelationsList relations(query.Universe, true);
  cls.CollectTableRelations(keys, relations, nullptr, TStringList());
  const std::string name = query.GetQueryName("");
  for (int i = 0; i < relations.Count(); ++i) {
    TRelation& relation = relations.Item(i);
    // Either side of a relation may hold the key. The first side whose field is its table's
    // returned key becomes the source, and the break keeps a relation from being linked both ways.
    for (bool left : {true, false}) {
      const TRelationField& from = left ? *relation.Left : *relation.Right;
      const TRelationField& to = left ? *relation.Right : *relation.Left;
      if (!SameTextAscii(from.Field, tables.Table(from.Table).Key)) continue;
      // The reference repeats the name that InsertStatements gives the source table's insert, so
      // both must build it alike. Field() adds the column when no member writes it and otherwise
      // replaces the member's value.
      tables.Table(to.Table).Field(to.Field).Value = ":" + query.Translate(name + from.Table) + "." + from.Field;
      break;
    }
  }
}

void LinkParent(TMDProcessor& query, TMDO& cls, TMDO& parent, TSerializeTblsList& tables, const std::string& keyRef) {
  TMDUniverse& universe = *query.Universe;
  TMDORelationsList relations(&universe, false);
  universe.FindRelations(cls.Name, parent.Name, cls.FullName, parent.FullName, relations, nullptr, 1,
                         &query.MeasureLevels);
  if (relations.Count() == 0)
    throw Exception(std::string("Não foi possível relacionar "_w) + cls.FullName + " com " + parent.FullName);
  for (int i = 0; i < relations.Count(); ++i) {
    // A relation can be stored in either direction; SidesFrom is given this class's key to tell
    // its own side from the parent's.
    const auto [own, other] = SidesFrom(relations.Item(i), cls.Key);
    TMDOAttribute* attribute = cls.Attributes->Find(own.AttributeName);
    TMDOAttribute* parent_attribute = parent.Attributes->Find(other.AttributeName);
    if (!attribute || !parent_attribute) continue;
    // For items of a sale the column VENDA gets ":MAINVENDA_VENDA_VENDA.VENDA", the key returned
    // by the sale's insert.
    tables.Table(AttributeTableKey(*attribute)).Field(attribute->GetFieldName()).Value =
        ":" + keyRef + "." + parent_attribute->GetFieldName();
  }
}

std::string InsertStatements(TMDProcessor& query, TSerializeTblsList& tables) {
  const std::string name = query.GetQueryName("");
  std::string text;
  for (int i = 0; i < tables.Count(); ++i) {
    TSerializeTbls& table = tables.Items(i);
    std::string fields, values;
    for (int f = 0; f < table.FieldCount(); ++f) {
      fields += (f ? "," : "") + table.Fields(f).Name;
      values += (f ? "," : "") + table.Fields(f).Value;
    }
    // The statement's name is how other inserts refer to its returned row. A table without a Key
    // gets no #return clause, so it offers no value to link to.
    text += "insert:" + query.Translate(name + table.Name) + " into " + AfterPercent(table.Name) + "(" + fields +
            ") values(" + values + (table.Key.empty() ? ");\r\n" : ") #return(" + table.Key + ");\r\n");
  }
  return text;
}

// Each nested collection's rows arrive as a rowset field named by its
// column; every row is inserted with the key the parent's insert returned.
void NestedCollections(TMDProcessor& query, TMDProcessor& work, TMDO& cls, std::string& text) {
  TMDOAttribute* key = cls.GetKeyAttribute();
  // Must match the name InsertStatements gave the insert of the key's table, since the nested rows
  // read the parent's key through it.
  const std::string key_ref = query.Translate(query.GetQueryName("") + (key ? AttributeTableKey(*key) : ""));
  for (TMDQueryMember* member : work.Members) {
    if (!member->IsFact()) continue;
    if (!member->SubQuery)
      throw Exception(std::string("Somente coleções podem ser serializadas como membros aninhados: "_w) +
                      member->RawExpression);
    TMDProcessor& sub = *member->SubQuery;
    sub.JoinCompilation(query);
    // Set before the recursion because the query name starts the names of the nested inserts.
    sub.SetName(member->ColumnName);
    TMDO* sub_class = nullptr;
    text += "#EACH() " + member->ColumnName + ";\r\n";
    SerializationScript(sub, &cls, member->ColumnName + ".", text, sub_class, key_ref);
    text += "\r\n";
  }
}

}  // namespace

void SerializationScript(TMDProcessor& query, TMDO* parentClass, const std::string& prefix, std::string& text,
                         TMDO*& cls, const std::string& parentKeyRef) {
  std::unique_ptr<TMDProcessor> work = BoundCopy(query);
  cls = ClassOf(*work);
  TMDOAttribute* key = cls ? cls->GetKeyAttribute() : nullptr;
  // A missing class and a class without a key are refused alike at the top level, as neither has a
  // key to return. A nested level may lack one.
  if (!key && !parentClass)
    throw Exception("A classe " + (cls ? cls->FullName : std::string()) + " deve ter uma chave para ser serializada.");
  if (!cls) return;
  TSerializeTblsList tables;
  // Entered before the members, so the key's table is listed with its return column even when the
  // members write to other tables.
  if (key) tables.Table(AttributeTableKey(*key)).Key = key->GetFieldName();
  for (TMDQueryMember* member : work->Members) {
    TMDOAttribute* attribute = member->Attribute;
    // The key is left out because its value comes back from the insert: Cliente.Codigo with
    // Cliente.Nome writes just NOME.
    if (member->IsFact() || !attribute || attribute == key) continue;
    const std::string column = attribute->GetFieldName();
    if (column.find('$') != std::string::npos) continue;
    // The prefix is the collection's column and a dot for a nested level, so the value is read
    // from the loop's current row.
    tables.Table(AttributeTableKey(*attribute)).Field(column).Value = ":" + prefix + member->ColumnName;
  }
  // Runs after the members are entered, since it looks for relations among the tables listed so
  // far.
  LinkTables(query, *cls, tables);
  if (parentClass) {
    // Comes before the count below because a link can itself add a table to the list.
    LinkParent(query, *cls, *parentClass, tables, parentKeyRef);
    // "#each()" repeats the one statement after it: the inserts of a
    // further table would run once, after the loop.
    if (tables.Count() > 1)
      throw Exception(std::string("Serialização aninhada de classe com mais de uma tabela não suportada"_w));
  }
  text += InsertStatements(query, tables);
  NestedCollections(query, *work, *cls, text);
}

}  // namespace kuv::MDModel
