/*
 * Turns a condition list into XML and back by recursion: a compound condition carries a nested
 * list, which goes through the same public pair of functions one level down.
 */
#include "reports/model/md_conditions_xml.h"

#include "dimmod/md_operators.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

using MDModel::TMDCondition;
using MDModel::TMDConditionList;

namespace {

std::string TrimmedLowerAscii(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  std::string lower = text.substr(first, last - first + 1);
  // Only A to Z change, so bytes above 127 pass through whatever the locale is; " IN " ends as
  // "in".
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower;
}

void ReadCondition(TMDConditionList& list, TXmlElement element) {
  // Looked up before the condition is added, so a lookup that raises on two "conditions" children
  // leaves no half-read entry in the list.
  const TXmlElement nested = FindChildElement(element, "conditions");
  TMDCondition& condition = list.AddCondition();
  const std::string logical = element.Attribute("logiop");
  condition.SetLogical(logical.empty() ? MDModel::loNone : MDModel::LogicalOperatorIndex(logical));
  if (nested) {
    ReadConditions(condition.Conditions(), nested);
    return;
  }
  condition.SetAttribute(element.Attribute("leftmember"));
  condition.SetComparison(MDModel::ComparisonOperatorIndex(TrimmedLowerAscii(element.Attribute("compop"))));
  condition.SetValue(element.Attribute("rightmember"));
}

}  // namespace

void ReadConditions(TMDConditionList& list, TXmlElement element) {
  list.Clear();
  if (!element) return;
  for (TXmlElement child = element.FirstChildElement(); child; child = child.NextSiblingElement())
    ReadCondition(list, child);
}

void WriteConditions(const TMDConditionList& list, TXmlElement element) {
  for (int i = 0; i < list.Count(); ++i) {
    const TMDCondition& condition = list.Item(i);
    const TXmlElement child = element.AppendElement("condition");
    // The operator joins a condition to the one before it, and the first has none before it.
    if (i > 0) child.SetAttribute("logiop", MDModel::LogicalOperatorText(condition.Logical()));
    // The nested count alone tells the two forms apart, so a compound condition with an empty list
    // is written as a simple one.
    if (condition.Conditions().Count() == 0) {
      child.SetAttribute("leftmember", condition.Attribute());
      child.SetAttribute("compop", MDModel::ComparisonOperatorSQL(condition.Comparison()));
      child.SetAttribute("rightmember", condition.Value());
    } else {
      WriteConditions(condition.Conditions(), child.AppendElement("conditions"));
    }
  }
}

}  // namespace kuv::Reports
