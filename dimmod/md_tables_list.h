#pragma once
// The tables of an object (owning), and the universe's registry of every
// table of every object (not owning).
#include <string>
#include <string_view>
#include <vector>

namespace kuv::MDModel {

class TMDO;
class TTablesSchema;

class TMDOTablesList {
 public:
  TMDOTablesList(TMDO* owner, bool ownsItems);
  ~TMDOTablesList();
  TMDOTablesList(const TMDOTablesList&) = delete;
  TMDOTablesList& operator=(const TMDOTablesList&) = delete;

  // A new table of the owner, appended.
  TTablesSchema& AddTable();
  void Append(TTablesSchema* table) { items_.push_back(table); }
  // Takes the table out of the list without freeing it.
  void Remove(TTablesSchema* table);
  void Clear();
  // Clears and appends a copy of each table of the source.
  void Assign(const TMDOTablesList& source);
  int Count() const { return static_cast<int>(items_.size()); }
  TTablesSchema& Item(int index) const;

  // By table name (ASCII case-insensitive); nullptr when missing.
  TTablesSchema* FindTable(std::string_view name) const;
  // The tables whose key equals text, and the n-th of them (nullptr when missing).
  int CountWith(std::string_view text) const;
  TTablesSchema* NthWith(int n, std::string_view text) const;
  TTablesSchema* FindByKey(std::string_view key) const;

  TMDO* Owner;

 private:
  std::vector<TTablesSchema*> items_;
  bool owns_;
};

}  // namespace kuv::MDModel
