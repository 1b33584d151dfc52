#pragma once
// TMDUniverse: the root of the multidimensional model, the catalogue of the
// objects, relations, measures, functions and tables a query may name. The
// base class has no database: ListDatabaseObjects and DescribeTable are
// empty here and the server-bound universe answers them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "dimmod/md_names.h"
#include "platform/controls/component.h"

namespace kuv::MDModel {

class TFieldsList;
class TMDOAttribute;
class TMDOAttributeList;
class TMDOList;
class TMDORelationsList;
class TMDOTablesList;
class TMDFunctionList;
class TMDPerspectives;
class TMDTransformList;
class TMDO;
class TMDORelation;

// The order of the relation index: the platform's case-insensitive text order.
struct TRelationTextLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class TSqlCapabilities {
 public:
  uint8_t Grouping = 1;
  uint8_t Joins = 0;
  uint8_t QuoteIdentifiers = 0;
  uint8_t Views = 0;  // bit 0: the database rejects a scalar sub-select
};

class TMDUniverse : public TComponent {
 public:
  TMDUniverse();
  ~TMDUniverse() override;

  virtual void ListDatabaseObjects(TStringList& list);
  virtual void DescribeTable(const std::string& tableName, TFieldsList& fields);
  virtual void DoProgress(int32_t value);
  virtual void Hook(int32_t a, int32_t b);
  // The data source the universe's tables are described in; empty here.
  virtual std::string DataSourceName() const { return {}; }

  // The attribute a path names ("object.attribute", the object by full
  // name, alias or, with "$", by key); nullptr when none, or with required
  // raises "O atributo <path> não foi encontrado".
  TMDOAttribute* FindAttribute(std::string_view path, bool required);
  // The object a dotted path starts with (the longest prefix that names an
  // object and is followed by one of its attributes, else the last prefix
  // that names an object) and the attribute the rest names; a path that
  // names only an object answers the display attribute of its level named
  // like the object (or of its unnamed level).
  void ResolveAttributePath(std::string_view path, std::string& objectName, std::string& attributeName,
                            TMDO*& object, TMDOAttribute*& attribute);
  // Deletes the temporary objects and the transient relations that query
  // compilation added.
  void Purge();
  // Removes the relation at an index of Relations from its objects and frees it.
  void RemoveRelation(int index);

  std::unique_ptr<TSqlCapabilities> Capabilities;
  bool ObjectNamesDirty = true;
  int32_t RelationCounter = 0;
  TStringList ObjectNames;
  int32_t OwnObjectCount = 0;
  std::unique_ptr<TMDOList> Objects;
  std::unique_ptr<TMDORelationsList> Relations;
  std::string CurrentFileName;
  std::string FileName;
  std::unique_ptr<TMDOAttributeList> Measures;
  std::unique_ptr<TMDFunctionList> Functions;
  std::unique_ptr<TMDOTablesList> Tables;  // every table schema of every object; not owned
  std::unique_ptr<TMDPerspectives> Perspectives;
  std::unique_ptr<TMDTransformList> Transforms;
  // The identifying text of each registered relation, to refuse duplicates.
  std::map<std::string, TMDORelation*, TRelationTextLess> RelationIndex;
};

}  // namespace kuv::MDModel
