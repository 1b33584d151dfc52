#pragma once
// Performance indicators: a KPI (expression, target and thresholds, listed
// in a perspective and a KPI group) and the KPI group, whose dimensions
// store its targets in a fact object of its own with one measure per KPI.
#include <memory>
#include <string>
#include <string_view>

#include "dimmod/md_item_list.h"
#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDUniverse;
class TXmlElement;
class TxpObjModelEx;

class TMDKPI {
 public:
  TMDKPI(TMDUniverse* universe, std::string_view name) : Name(name), Universe(universe) {}

  // The KPI attributes of the universe file.
  void LoadFromElement(const TXmlElement& element);
  void SetDescription(std::string_view text);
  // Moves the KPI's name from its group's (perspective's) KPI names to
  // those of the named one; raises when no group (perspective) has that name.
  void SetGroupName(std::string_view name);
  void SetPerspective(std::string_view name);
  // An average or a ratio: its periods' targets do not add up to the
  // target of their sum, which is their average instead.
  bool IsAverageOrRatio() const;

  std::string LowLevelExpression;
  std::string Expression;
  std::string HighLevelExpression;
  std::string TargetExpression;
  std::string Description;
  std::string Name;
  std::string Perspective;
  std::string GroupName;
  TMDUniverse* Universe;
};

class TMDKpiDimension {
 public:
  std::string Name;       // a dimension attribute
  std::string FieldName;  // its column in the target table
};

class TMDKPIGroup {
 public:
  TMDKPIGroup(TMDUniverse* universe, std::string_view name) : Universe(universe), Name(name) {}

  // "name", "timedimension" and a dimension per child of "dimensions".
  void LoadFromElement(const TXmlElement& element, TxpObjModelEx& xml);
  // The fact object "kpigroup_" + Name + "_target", its relations to the
  // group's dimensions and a target measure per KPI.
  void BuildTargetObject();
  // The count of the periods that hold a target for the KPI: the divisor
  // that makes the KPI's summed target the average of its periods' targets.
  std::string TargetPeriodsExpression(std::string_view kpi) const;
  // Adds a name once (the list is sorted, ignoring ASCII case).
  void AddKPIName(std::string_view name);
  void RemoveKPIName(std::string_view name);

  TMDUniverse* Universe;
  std::string Name;
  TItemList<TMDKpiDimension> Dimensions;
  TStringList KPINames;  // sorted
  std::string TimeDimension;
};

class TMDKPIList : public TItemList<TMDKPI> {
 public:
  // Raises "KPI <name> not found".
  TMDKPI& KPIByName(std::string_view name) const;
};

class TMDKPIGroupList : public TItemList<TMDKPIGroup> {
 public:
  // Raises "KPIGroup <name> not found".
  TMDKPIGroup& GroupByName(std::string_view name) const;
};

}  // namespace kuv::MDModel
