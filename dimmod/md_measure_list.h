#pragma once
// Universe measures: attributes without an owner object (a perspective's
// own measures carry its name as their level), and the universe's list of
// them, which materializes "measures." paths before it gives up.
#include <memory>
#include <string_view>

#include "dimmod/md_attribute.h"

namespace kuv::MDModel {

class TMDUniverse;

class TMDOMeasure : public TMDOAttribute {
 public:
  explicit TMDOMeasure(TMDOAttributeList* list)
      : TMDOAttribute(list), References(std::make_unique<TMDOAttributeList>(nullptr, false)) {}

  std::unique_ptr<TMDOAttributeList> References;  // filled by the query processor; not owned
  bool AddedByReport = false;  // a report document's own measure, not the metadata's
};

class TMDOMeasureList : public TMDOAttributeList {
 public:
  explicit TMDOMeasureList(TMDUniverse* universe) : TMDOAttributeList(nullptr), Universe(universe) {}

  std::unique_ptr<TMDOAttribute> NewItem() override;
  // By name or full name; a "measures." name not found materializes the
  // objects along the rest of it and looks again.
  TMDOMeasure* FindMeasure(std::string_view name) const;
  // Raises "Measure <name> not found".
  TMDOMeasure& MeasureByName(std::string_view name) const;

  TMDUniverse* Universe;
};

}  // namespace kuv::MDModel
