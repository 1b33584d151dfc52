#pragma once
// Outriggers: dimensions reached through another object, with their own
// relations to it. Materializing one is the owner object's work.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dimmod/md_item_list.h"

namespace kuv::MDModel {

class TCustomRelation;
class TMDO;
class TMDORelationsList;

class TOutrigger {
 public:
  // Relations: a new owning relation list on the owner's universe.
  explicit TOutrigger(TMDO* owner);
  // Frees the relations; the materialized object stays with the universe.
  ~TOutrigger();
  TOutrigger(const TOutrigger&) = delete;
  TOutrigger& operator=(const TOutrigger&) = delete;

  // The materialized object, materializing it through the owner on first
  // use; it forgets the object when the object is destroyed.
  TMDO* GetObject();
  // Some relation has "N" on its right side.
  bool HasManySide() const;

  TMDO* Owner;
  TMDO* Materialized = nullptr;  // in the universe's object list
  bool MaterializedFlag = false;
  bool Implicit = false;
  std::string Name;
  std::string FileBase;
  std::string FullName;
  std::string DeclaringFile;
  std::unique_ptr<TMDORelationsList> Relations;
  bool KeyLink = false;
  // The full name of the attribute whose object reference made it (empty
  // for an outrigger of its own), and whether its relation is the one the
  // reader adds when the reference gives none.
  std::string Attribute;
  bool ImpliedRelation = false;
};

// Character 3 of the relation's cardinality.
std::string CardinalityRight(TCustomRelation& relation);

class TOutriggerList : public TItemList<TOutrigger> {
 public:
  explicit TOutriggerList(TMDO* owner) : Owner(owner) {}

  TOutrigger& AddOutrigger() { return AddItem(Owner); }
  // By full name, ignoring ASCII case.
  TOutrigger* FindOutrigger(std::string_view fullName) const;

  TMDO* Owner;
};

}  // namespace kuv::MDModel
