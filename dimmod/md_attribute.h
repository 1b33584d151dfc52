#pragma once
// The attributes of an object and their list. An attribute is found by its
// full name (level "." name) or by its short name while that is not shared
// by attributes of several levels. An attribute without a declared type
// takes it from its table's column on first use.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_names.h"
#include "server/common/hash/hash_list.h"

namespace kuv::MDModel {

class TMDO;
class TMDOLevel;
class TMDOAttributeList;
class TTablesSchema;

class TMDOAttribute {
 public:
  explicit TMDOAttribute(TMDOAttributeList* list) : list_(list) {}
  virtual ~TMDOAttribute() = default;
  TMDOAttribute(const TMDOAttribute&) = delete;
  TMDOAttribute& operator=(const TMDOAttribute&) = delete;

  // Copies the descriptive fields; type, size, names, Implements and the
  // flags Additive, PreAggregated, Virtual and Required stay.
  void Assign(const TMDOAttribute& source);
  void SetCaption(std::string_view caption) { Caption = std::string(caption); }
  // Marks a sub-select when the text holds a "select" token (looked for only
  // when "select" occurs in lower case).
  void SetFieldName(std::string_view text);
  const std::string& GetFieldName();
  bool IsSubSelect();
  uint8_t GetDataType();
  int32_t GetDataSize();
  // The decimals of a number: the object file's, else those of its table's
  // exact column (a NUMERIC(15,2) gives 2), else 0.
  int32_t GetDecimals();
  bool IsLevelKey() const;
  bool IsLevelIdentifier() const;
  bool IsDegenerateNonKey() const { return Degenerate && !IsLevelKey(); }
  // Raise "No level associated with attribute" / "No MDO associated with
  // attribute <FullName>".
  TMDOLevel& GetLevel() const;
  TMDO& GetMDO() const;
  TMDOAttributeList* List() const { return list_; }

  bool Ambiguous = false;
  int32_t DataSize = 0;
  int32_t Decimals = -1;  // -1: from the table's column on first use
  bool Degenerate = false;
  std::string Name;
  std::string LevelName;
  std::string FullName;
  std::string FieldName;
  bool SubSelect = false;
  bool FieldRead = false;
  std::string Caption;
  TStringList Implements;  // sorted
  uint8_t DataType = 0;    // 0: resolved from the table on first use
  std::string Expression;
  std::string TableName;
  std::string SourceTable;
  std::string KuvMap;
  std::string KuvField;
  std::string TypeText;
  std::string TableKey;
  std::string PivotKey;
  std::string Ordering;
  bool Pivot = false;
  bool CanGroup = true;
  std::string DataHint;
  std::string DisplayFormat;
  std::string TransformName;
  std::string TransformSource;
  bool Additive = false;
  bool PreAggregated = false;
  bool Virtual = false;
  bool Required = false;
  std::string Mask;
  // The object its file's "datatype" referred to, as written ("clientes[]").
  std::string ObjectReference;
  int32_t Order = 0;  // position of its column, for the order of attributes built from tables

 private:
  TMDOLevel* FindOwnLevel() const;
  void ResolveType();
  TTablesSchema* FindTable() const;

  TMDOAttributeList* list_;
};

class TMDOAttributeList {
 public:
  explicit TMDOAttributeList(TMDO* owner, bool ownsItems = true);
  virtual ~TMDOAttributeList();
  TMDOAttributeList(const TMDOAttributeList&) = delete;
  TMDOAttributeList& operator=(const TMDOAttributeList&) = delete;

  virtual void Clear();
  virtual std::unique_ptr<TMDOAttribute> NewItem();
  // By full or short name; "OWNER" and "OID" answer the owner object's
  // owner and key attributes.
  virtual TMDOAttribute* Find(std::string_view name) const;
  // Find without the "OWNER" and "OID" names.
  TMDOAttribute* FindIndexed(std::string_view name) const;
  TMDOAttribute& AddAttribute(std::string_view levelName, std::string_view name, bool registerShortName);
  // Takes out (and frees, when owned) every attribute the test holds for;
  // a short name that led to one leads to the first other attribute of
  // that name, if any.
  void RemoveIf(const std::function<bool(const TMDOAttribute&)>& test);
  // Appends an attribute made elsewhere (a list that does not own its items).
  void Append(TMDOAttribute* attribute);
  // Raises "Attribute <name> not found in <owner's full name>" (without
  // " in ..." when the list has no owner).
  TMDOAttribute& AttributeByName(std::string_view name) const;
  int Count() const { return static_cast<int>(items_.size()); }
  TMDOAttribute& Item(int index) const;
  // Orders the attributes by table name, then by Order.
  void SortByTable();

  TMDO* Owner;

 private:
  void Unindex(const TMDOAttribute& attribute);

  std::vector<TMDOAttribute*> items_;
  bool owns_;
  THashList index_;
};

// By table name (ASCII case-insensitive), then by Order.
int CompareAttributes(const TMDOAttribute& a, const TMDOAttribute& b);

}  // namespace kuv::MDModel
