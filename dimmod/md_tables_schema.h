#pragma once
// The tables of an object and their columns. A table's columns are
// described by the universe on first access and shared through the object
// cache, so one table is described once per process.
#include <cstdint>
#include <string>
#include <string_view>

#include "dimmod/md_item_list.h"
#include "server/common/hash/object.h"

namespace kuv::MDModel {

class TMDO;

class TFieldsSchema {
 public:
  std::string Name;
  std::string Caption;
  std::string Description;
  uint8_t DataType = 0;
  int32_t Size = 0;
  int32_t Decimals = 0;  // digits after the point of an exact number; 0: none known
  bool Visible = false;
};

// Owns its columns; a TObject so that the object cache can keep it.
class TFieldsList : public TObject, public TItemList<TFieldsSchema> {
 public:
  TFieldsSchema& AddFieldSchema() { return AddItem(); }
};

class TTablesSchema {
 public:
  // Registers itself in the owner's universe table registry.
  explicit TTablesSchema(TMDO* owner);
  ~TTablesSchema();
  TTablesSchema(const TTablesSchema&) = delete;
  TTablesSchema& operator=(const TTablesSchema&) = delete;

  void AddField(std::string_view name, uint8_t dataType, int32_t size, int32_t decimals = 0);
  // Copies the names of the source and its columns' name, type, size and decimals.
  void Assign(TTablesSchema& source);
  void Clear() { fields_.Clear(); }
  int FieldCount();
  TFieldsSchema& Field(int index);
  // ASCII case-insensitive; nullptr when missing.
  TFieldsSchema* FindField(std::string_view name);
  // Raises "Field <name> not found in table <TableName>".
  TFieldsSchema& FieldByName(std::string_view name);
  void SetTableName(std::string_view name) { TableName = std::string(name); }
  // Describes the columns once (see the object cache). A failed
  // description leaves the table undescribed and is tried again next time.
  void LoadFields();
  // The cache name of the description: "dbschema.fields." + (data source
  // + "." when the universe has one) + the describe name.
  std::string CacheName() const;

  TMDO* Owner;
  std::string Key;
  std::string TableName;
  int32_t DesignRect[4] = {0, 0, 200, 200};
  std::string PhysicalName;
  std::string MethodName;
  std::string SourceName;
  bool FieldsLoaded = false;
  bool NoDescribe = false;
  std::string ContractName;

 private:
  bool Describable() const;
  // SourceName when set, else the table name after its "%".
  std::string DescribeName() const;
  void LoadIfNeeded();
  void CopyColumns(const TFieldsList& source, bool allFacts);

  TFieldsList fields_;
};

}  // namespace kuv::MDModel
