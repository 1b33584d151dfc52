/*
 * Loads, saves and adjusts a template's conditions and dates. A chosen period replaces a period
 * already named in the conditions; only when none is found, and no dates are offered, is a
 * condition on the default date attribute added.
 */
#include "reports/dashboards/items/template_view.h"

#include "reports/dashboards/items/period_conditions.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

TMDOTemplateView::TMDOTemplateView() : Dates(std::make_unique<TMDLayoutList>()) {}

void TMDOTemplateView::LoadFromXML(TXmlElement element) {
  ReadConditions(Conditions, FindChildElement(element, "conditions"));
  // Without a "dates" element the list is left as it was.
  if (const TXmlElement dates = FindChildElement(element, "dates")) Dates->LoadFromXML(dates);
}

void TMDOTemplateView::SaveToXML(TXmlElement element) {
  if (Conditions.Count() > 0) WriteConditions(Conditions, element.AppendElement("conditions"));
  if (HasDates()) Dates->SaveToXML(element.AppendElement("dates"));
}

void TMDOTemplateView::ApplyPeriodCondition(int32_t period) {
  if (period == 0) return;
  for (int i = 0; i < Conditions.Count(); ++i)
    if (NamesPeriod(Conditions.Item(i))) {
      Conditions.Item(i).SetValue(PeriodFunction(period));
      // Stops at the first match, so a later period condition keeps its own period.
      return;
    }
  if (HasDates()) return;
  MDModel::TMDCondition& condition = Conditions.AddCondition();
  condition.SetAttribute(kDefaultDateAttribute);
  condition.SetComparison(kConditionBetween);
  condition.SetValue(PeriodFunction(period));
  condition.SetLogical(kConditionAnd);
}

}  // namespace kuv::Reports
