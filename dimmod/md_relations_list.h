#pragma once
// Lists of relations. An object relation list may own its relations or
// not; a temporary relation (a copy made during a search or compilation)
// belongs to the list that made it, which frees it exactly once when it
// leaves, whether the list owns its other relations or not.
#include <functional>
#include <string>
#include <vector>

namespace kuv::MDModel {

class TCustomRelation;
class TMDO;
class TMDORelation;
class TMDUniverse;
class TRelation;

class TMDORelationsList {
 public:
  TMDORelationsList(TMDUniverse* universe, bool ownsItems, TMDO* owner = nullptr);
  ~TMDORelationsList();
  TMDORelationsList(const TMDORelationsList&) = delete;
  TMDORelationsList& operator=(const TMDORelationsList&) = delete;

  // A new relation made for this list, appended.
  TMDORelation& AddRelation();
  // Only object relations enter: anything else is an assertion failure.
  void Append(TCustomRelation* relation);
  void AppendOwned(TMDORelation* relation, bool claim);
  // Puts relation at index; the one that was there leaves (and is freed
  // when this list frees it).
  void Replace(int index, TMDORelation* relation);
  void Delete(int index);
  // Takes the relation out (freeing it when this list frees it); false when absent.
  bool Remove(TCustomRelation* relation);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TMDORelation& Item(int index) const;
  int IndexOf(const TMDORelation* relation) const;
  int IndexOfSame(TMDORelation& relation) const;
  int IndexOfEqual(TMDORelation& relation) const;
  // A stable sort by the given order.
  void Sort(const std::function<bool(TMDORelation& a, TMDORelation& b)>& less);

  TMDUniverse* Universe;
  TMDO* Owner;

 private:
  void Release(TMDORelation* relation);

  std::vector<TMDORelation*> items_;
  bool owns_;
};

// The table relations of an object.
class TTableRelationsList {
 public:
  explicit TTableRelationsList(bool ownsItems) : owns_(ownsItems) {}
  ~TTableRelationsList();
  TTableRelationsList(const TTableRelationsList&) = delete;
  TTableRelationsList& operator=(const TTableRelationsList&) = delete;

  TRelation& AddNewRelation();
  int AppendTableRelation(TRelation* relation);
  TRelation& TableRelationAt(int index) const;
  bool Holds(const TRelation* relation) const;
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<TRelation*> items_;
  bool owns_;
};

}  // namespace kuv::MDModel
