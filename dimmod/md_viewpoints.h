#pragma once
// Perspectives: named views of the universe listing dimensions, measures and
// KPIs. Resolving a perspective's dimension names into objects (and their
// outriggers and measures) is the universe's work.
#include <string>
#include <string_view>

#include "dimmod/md_item_list.h"
#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDO;
class TMDUniverse;
class TMDPerspectives;

class TMDPerspective {
 public:
  explicit TMDPerspective(TMDPerspectives* owner) : Owner(owner) {}

  // The lists after resolving once: each dimension name becomes the objects
  // it brings (a fact brings its outriggers' objects and its additive
  // measures).
  const TStringList& GetDimensions();
  const TStringList& GetMeasures();
  const TStringList& GetKPIs();

  TStringList Dimensions;
  TStringList Measures;
  TStringList KPIs;
  TMDPerspectives* Owner;
  std::string Name;
  std::string Caption;
  bool Resolved = false;

 private:
  void Resolve();
  void AddObject(TMDO& object, TMDO& base);
};

class TMDPerspectives : public TItemList<TMDPerspective> {
 public:
  explicit TMDPerspectives(TMDUniverse* universe) : Universe(universe) {}

  TMDPerspective& AddPerspective() { return AddItem(this); }
  TMDPerspective* FindByName(std::string_view name) const;
  // Raises "Perspectiva <name> não encontrada".
  TMDPerspective& PerspectiveByName(std::string_view name) const;
  // The first perspective with that caption (exact), or nullptr.
  TMDPerspective* FindPerspective(std::string_view caption) const;

  TMDUniverse* Universe;
};

}  // namespace kuv::MDModel
