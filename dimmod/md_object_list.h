#pragma once
// The universe's objects, found by full name or alias, by key and by short
// name. Aliases also reserve a key of their own ("alias$name") that answers
// no object, so that an alias can never stand for another object's key.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/common/hash/hash_list.h"

namespace kuv::MDModel {

class TMDO;

class TMDOList {
 public:
  explicit TMDOList(bool ownsItems = true);
  ~TMDOList();
  TMDOList(const TMDOList&) = delete;
  TMDOList& operator=(const TMDOList&) = delete;

  // Registers the full name and key, appends, then registers the aliases:
  // raises "Colisão de nomes detectada. O alias <alias> já está sendo usado
  // pela classe <key>" or "Duplicated item: <alias key>" after the object
  // has been appended.
  void AddMDO(TMDO* object);
  // Unregisters and (when the list owns its objects) frees the object.
  void Delete(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TMDO& GetItem(int index) const;

  TMDO* FindByAlias(std::string_view name) const;
  // Raises "MDO Alias <name> not found".
  TMDO& ByAlias(std::string_view name) const;
  // By short name.
  TMDO* FindByName(std::string_view name) const;
  // Raises "MDO <name> not found".
  TMDO& ByName(std::string_view name) const;
  TMDO* FindByKey(std::string_view key) const;
  // Raises "MDO <key> not found".
  TMDO& ByKey(std::string_view key) const;

  std::function<void(TMDOList& sender)> OnChange;

 private:
  static void ObjectDestroyed(void* list, void* object);
  void Unregister(TMDO* object);
  void Changed();

  THashList by_name_;
  THashList by_key_;
  std::vector<TMDO*> items_;
  bool owns_;
  int32_t update_count_ = 0;
};

}  // namespace kuv::MDModel
