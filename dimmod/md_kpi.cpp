/*
 * Loads KPIs and KPI groups from XML elements and gives each group a fact object for its targets.
 * A KPI enters its own name in the KPI lists of its group and perspective, and the group later
 * turns those names into target measures. Groups and perspectives must therefore exist before the
 * KPIs that name them are loaded, and BuildTargetObject has to run after the KPIs. The target
 * column name is built in one place, so the sum and the period count of a KPI read the same
 * column.
 */
#include "dimmod/md_kpi.h"

#include <algorithm>

#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_attribute.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_names.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_viewpoints.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

bool LessText(const std::string& a, std::string_view b) { return AnsiCompareText(a, b) < 0; }

// The binary search needs the list sorted by the same comparison. If "Margin" is listed, adding
// "MARGIN" finds it and changes nothing, so the first spelling stays.
void AddNameOnce(TStringList& names, std::string_view name) {
  const auto at = std::lower_bound(names.begin(), names.end(), name, LessText);
  if (at == names.end() || AnsiCompareText(*at, name) != 0) names.insert(at, std::string(name));
}

// Scans the whole list, so it does not depend on the order; a name that is not listed is no error.
void RemoveName(TStringList& names, std::string_view name) {
  std::erase_if(names, [&](const std::string& n) { return AnsiCompareText(n, name) == 0; });
}

std::string TargetObjectName(std::string_view group) { return "kpigroup_" + std::string(group) + "_target"; }

// A KPI's column of its group's target table.
std::string TargetField(std::string_view group, std::string_view kpi) {
  return TargetObjectName(group) + "." + NameToIdent(kpi) + "_target";
}

}  // namespace

void TMDKPI::LoadFromElement(const TXmlElement& element) {
  Expression = element.Attribute("expression");
  TargetExpression = element.Attribute("targetexpression");
  LowLevelExpression = element.Attribute("lowlevelexpression");
  HighLevelExpression = element.Attribute("highlevelexpression");
  // Must be set before the perspective and the group, whose setters enter the current Name in
  // their lists.
  Name = element.Attribute("name");
  SetDescription(element.Attribute("description"));
  SetPerspective(element.Attribute("perspective"));
  SetGroupName(element.Attribute("groupname"));
}

void TMDKPI::SetDescription(std::string_view text) { Description = NameToCaption(text); }

// Leaves the old group before joining the new one, so the name is never in two groups through this
// call. An empty name only takes the KPI out of its group.
void TMDKPI::SetGroupName(std::string_view name) {
  if (!GroupName.empty()) Universe->KPIGroups->GroupByName(GroupName).RemoveKPIName(Name);
  GroupName = std::string(name);
  if (!GroupName.empty()) Universe->KPIGroups->GroupByName(GroupName).AddKPIName(Name);
}

void TMDKPI::SetPerspective(std::string_view name) {
  if (!Perspective.empty()) RemoveName(Universe->Perspectives->PerspectiveByName(Perspective).KPIs, Name);
  Perspective = std::string(name);
  if (!Perspective.empty()) AddNameOnce(Universe->Perspectives->PerspectiveByName(Perspective).KPIs, Name);
}

void TMDKPIGroup::AddKPIName(std::string_view name) { AddNameOnce(KPINames, name); }

void TMDKPIGroup::RemoveKPIName(std::string_view name) { RemoveName(KPINames, name); }

// KPINames is not read from the element; it fills as KPIs call SetGroupName. Dimensions are
// appended to those already there.
void TMDKPIGroup::LoadFromElement(const TXmlElement& element, TxpObjModelEx& xml) {
  Name = element.Attribute("name");
  TimeDimension = element.Attribute("timedimension");
  for (const TXmlElement& child : xml.ChildNodesOf(element, "dimensions")) {
    TMDKpiDimension& dimension = Dimensions.AddItem();
    dimension.Name = child.Attribute("name");
    dimension.FieldName = child.Attribute("fieldname");
  }
}

// Works on the text alone, in lower case: "AVG(x)" and "a/b" qualify, "sum(x)" does not.
bool TMDKPI::IsAverageOrRatio() const {
  const std::string folded = AnsiLowerCase(Expression);
  return folded.find('/') != std::string::npos || folded.find("avg(") != std::string::npos;
}

// SQL count skips nulls, so periods without a target do not weigh in: targets of 100 and 200 and
// one empty period give 300 / 2 = 150.
std::string TMDKPIGroup::TargetPeriodsExpression(std::string_view kpi) const {
  return "count(" + TargetField(Name, kpi) + ")";
}

void TMDKPIGroup::BuildTargetObject() {
  const std::string target = TargetObjectName(Name);
  auto object = std::make_unique<TMDO>(Universe, "", target, target);
  object->MDOType = mtFact;
  TTablesSchema& table = object->Tables->AddTable();
  table.SetTableName(target);
  // Same form as the other table keys: object, "$", object, "%", table. Here all three parts are
  // the target name.
  table.Key = target + "$" + target + "%" + target;
  object->BuildAttributesFromTables();
  // Up to this point a raise frees the half-built object. The list takes a raw pointer, which is
  // kept because the relations below need the object's key.
  TMDO* added = object.release();
  Universe->Objects->AddMDO(added);
  for (int i = 0; i < Dimensions.Count(); ++i) {
    const TMDKpiDimension& dimension = Dimensions.Item(i);
    TMDORelation& relation = Universe->Relations->AddRelation();
    relation.LeftEnd().Name = added->Key + "." + NameToIdent(dimension.FieldName);
    // The lookup may return null, so the attribute is read only inside this check. Registration
    // comes last, once the ends have been named.
    if (TMDOAttribute* attribute = Universe->FindAttribute(dimension.Name, false))
      relation.RightEnd().Name = attribute->GetMDO().Key + "." + attribute->Name;
    Universe->RegisterRelation(relation);
  }
  for (const std::string& kpi : KPINames) {
    // One sum per KPI over its own target column. The ".target" suffix keeps the measure's name
    // apart from the KPI's own.
    TMDOAttribute& measure = Universe->Measures->AddAttribute("", NameToIdent(kpi) + ".target", true);
    measure.Expression = "sum(" + TargetField(Name, kpi) + ")";
  }
}

TMDKPI& TMDKPIList::KPIByName(std::string_view name) const {
  TMDKPI* kpi = FindIf([&](const TMDKPI& k) { return SameTextAscii(k.Name, name); });
  if (!kpi) throw Exception("KPI " + std::string(name) + " not found");
  return *kpi;
}

// Returns the group held in the list, not a copy, so SetGroupName changes the real KPINames. Names
// match without regard to ASCII case.
TMDKPIGroup& TMDKPIGroupList::GroupByName(std::string_view name) const {
  TMDKPIGroup* group = FindIf([&](const TMDKPIGroup& g) { return SameTextAscii(g.Name, name); });
  if (!group) throw Exception("KPIGroup " + std::string(name) + " not found");
  return *group;
}

}  // namespace kuv::MDModel
