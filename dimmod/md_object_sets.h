#pragma once
// The universe's named sets and groups: sorted lists of object full names
// (the platform's case-insensitive order), each with an item the list owns.
// The script emission looks them up by full name.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/common/hash/object.h"

namespace kuv::MDModel {

class TMDUniverse;

class TMDONamedItems {
 public:
  explicit TMDONamedItems(TMDUniverse* universe) : Universe(universe) {}
  virtual ~TMDONamedItems() { Clear(); }
  TMDONamedItems(const TMDONamedItems&) = delete;
  TMDONamedItems& operator=(const TMDONamedItems&) = delete;

  // Inserts in order; a name already held keeps its item (the new one is
  // freed) and answers its index.
  int AddObject(std::string_view fullName, std::unique_ptr<TObject> item);
  // Frees the item, then deletes the entry.
  void Delete(int index);
  // Frees every item, then clears the names.
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Strings(int index) const;
  TObject* Objects(int index) const;
  // The index of the name, or -1.
  int IndexOf(std::string_view fullName) const;

  TMDUniverse* Universe;

 protected:
  TObject* Find(std::string_view fullName) const;

 private:
  std::vector<std::pair<std::string, std::unique_ptr<TObject>>> items_;
};

class TMDOSetList : public TMDONamedItems {
 public:
  using TMDONamedItems::TMDONamedItems;
  TObject* FindSet(std::string_view fullName) const { return Find(fullName); }
};

// A group: an object whose table holds a measure summed by some
// dimensions; the script fills that table before a level reads it.
class TMDOGroup : public TObject {
 public:
  std::vector<std::string> Dimensions;  // the dimension attributes, in column order
  std::string Measure;                  // the measure's expression
};

class TMDOGroupList : public TMDONamedItems {
 public:
  using TMDONamedItems::TMDONamedItems;
  // nullptr also for an entry that holds no group.
  TMDOGroup* FindGroup(std::string_view fullName) const { return dynamic_cast<TMDOGroup*>(Find(fullName)); }
};

}  // namespace kuv::MDModel
