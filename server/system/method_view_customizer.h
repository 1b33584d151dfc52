#pragma once
// TMethodViewCustomizer: the per-field screen customisations of a method view,
// kept in a settings registry at three levels (0 application, 1 group,
// 2 user) under a key derived from the transaction's name. It builds one item
// per field from the definitions, lays the stored levels over them and writes
// one level back; only values whose flag is set are written.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/common/defs/symbol_defs.h"
#include "server/common/objects/registry.h"

namespace kuv {

// Flag bits of TKUVCItem.Flags: which values are customised.
enum : uint16_t {
  kcFieldLabel = 0x001,
  kcDefault = 0x002,
  kcNotNull = 0x004,
  kcVisible = 0x008,
  kcOrder = 0x010,
  kcGroupName = 0x020,
  kcDisplayWidth = 0x040,
  kcReadOnly = 0x080,
  kcCrossTab = 0x100,
  kcLookupList = 0x200,
  kcSourceExpression = 0x400,
};

struct TKUVCItem {
  uint16_t Flags = 0;
  std::string Name, FieldLabel, DefaultValue, DefinedGroupName, GroupName;
  bool NotNull = false, DefinedVisible = false, Visible = false, ReadOnly = false;
  int32_t Order = 0, DefinedOrder = 0, DisplayWidth = 0, CrossTab = 0;
  std::string LookupList, SourceExpression;
};

enum TBehaviorType { btDataChanged, btPost, btLookUpButtonClick, btGetFieldInfo };
const char* BehaviorTypeName(TBehaviorType type);

struct TBehavior {
  TBehaviorType BehaviorType = btDataChanged;
  std::string Script;
};

// Behaviours keyed by their type's name; a second one of a type is an error.
class TBehaviorList {
 public:
  void AddBehavior(const std::string& script, TBehaviorType type);
  const TBehavior* GetByBehavior(TBehaviorType type) const;
  bool HasByBehavior(TBehaviorType type) const;
  bool Empty() const { return list_.empty(); }
  void Clear() { list_.clear(); }
  const std::map<std::string, TBehavior>& Entries() const { return list_; }

 private:
  std::map<std::string, TBehavior> list_;
};

class TMethodViewCustomizer {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TKUVCItem& GetItem(int index) const { return *items_.at(static_cast<size_t>(index)); }
  // A name that is not there raises the list's index error.
  TKUVCItem& ItemByName(const std::string& name) const;
  bool HasItem(const std::string& name) const { return Find(name) >= 0; }
  void AddItem(std::unique_ptr<TKUVCItem> item) { items_.push_back(std::move(item)); }

  void Load();
  void Save();
  void ResetItems();
  void SetStruct(const TKUVCustomSymbolDefs* defs);
  std::unique_ptr<TKUVSymbolDefs> GetDefinitions();

  // Setters that change what the items stand for free them.
  void SetMethodName(std::string name);
  void SetMode(uint8_t mode);
  void SetLevel(int32_t level);
  void SetRegistry(IntfPtr<IRegistry> registry);
  void SetParamsMode(bool on);
  const std::string& MethodName() const { return methodName_; }
  uint8_t Mode() const { return mode_; }
  int32_t Level() const { return level_; }
  bool ParamsMode() const { return paramsMode_; }
  TKUVSymbolDefs* Struct() const { return struct_.get(); }

  std::string SubKey, KeyOverride, Extension, Versions;
  bool UseStructKey = false;
  bool SortByOrder = true;
  std::vector<std::pair<std::string, std::string>> Values;  // name, value
  TBehaviorList Behaviors;

 private:
  std::string Key() const;
  int Find(const std::string& name) const;
  int32_t StartLevel() const { return mode_ == 0 ? 0 : level_; }
  void LoadStruct();
  void ReadLevel(int32_t level, bool& orderChanged);
  void Renumber();

  std::vector<std::unique_ptr<TKUVCItem>> items_;
  IntfPtr<IRegistry> registry_;
  std::string methodName_;
  uint8_t mode_ = 0;
  int32_t level_ = 0;
  bool paramsMode_ = true;
  std::unique_ptr<TKUVSymbolDefs> struct_;
};

}  // namespace kuv
