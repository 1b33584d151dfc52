/*
 * Reads and writes the template of a matrix item as XML and adds the template's conditions to a
 * query. The view handles its base part first, then the hidden column and row items and the
 * parameters, which pass their lists on to ReadItems and WriteItems. An element absent on reading
 * leaves the current value as it is. The same parameters later decide in AddTemplateConditions
 * what restricts the query.
 */
#include "reports/dashboards/items/matrix_template_view.h"

#include "reports/dashboards/items/period_conditions.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

// Each child element becomes an item, whatever its tag. A missing attribute leaves the default, so
// an item without a period has 0 and the integer conversion never sees an empty text.
void ReadItems(TMDOTemplateItems& items, TXmlElement list) {
  for (TXmlElement child = list.FirstChildElement(); child; child = child.NextSiblingElement()) {
    TMDOTemplateItem& item = items.emplace_back();
    if (!child.Attribute("expression").empty()) item.Expression = child.Attribute("expression");
    if (!child.Attribute("period").empty()) item.Period = XmlIntegerAttribute(child, "period");
  }
}

void WriteItems(const TMDOTemplateItems& items, TXmlElement list) {
  for (const TMDOTemplateItem& item : items) {
    const TXmlElement child = list.AppendElement("item");
    if (!item.Expression.empty()) child.SetAttribute("expression", item.Expression);
    if (item.Period > 0) child.SetAttribute("period", std::to_string(item.Period));
  }
}

// The choices are described by the items, never shown as they are.
void ReadHidden(TMDDataItemList& list, TXmlElement element) {
  // Without the element the list stays as it was.
  if (!element) return;
  list.LoadFromXML(element);
  for (int i = 0; i < list.Count(); ++i) list.Item(i)->Visible = false;
}

}  // namespace

void TMDOMatrixTemplateParameters::LoadFromXML(TXmlElement element) {
  if (const TXmlElement list = FindChildElement(element, "dimensions")) ReadItems(Dimensions, list);
  if (const TXmlElement list = FindChildElement(element, "measures")) ReadItems(Measures, list);
  if (const TXmlElement list = FindChildElement(element, "compares")) {
    // Set even when the element has no children, so an empty "compares" is written back on saving
    // instead of disappearing.
    ComparesGiven = true;
    ReadItems(Compares, list);
  }
  if (const TXmlElement date = FindChildElement(element, "date")) Date = date.Attribute("value");
  if (const TXmlElement period = FindChildElement(element, "period")) Period = XmlIntegerAttribute(period, "value");
}

void TMDOMatrixTemplateParameters::SaveToXML(TXmlElement element) const {
  if (!Dimensions.empty()) WriteItems(Dimensions, element.AppendElement("dimensions"));
  if (!Measures.empty()) WriteItems(Measures, element.AppendElement("measures"));
  if (ComparesGiven) WriteItems(Compares, element.AppendElement("compares"));
  if (!Date.empty()) element.AppendElement("date").SetAttribute("value", Date);
  element.AppendElement("period").SetAttribute("value", std::to_string(Period));
}

// Both lists exist from the start, so loading and saving can use them without a check.
TMDOMatrixTemplateView::TMDOMatrixTemplateView()
    : Cols(std::make_unique<TMDDataItemList>()), Rows(std::make_unique<TMDDataItemList>()) {}

void TMDOMatrixTemplateView::LoadFromXML(TXmlElement element) {
  TMDOTemplateView::LoadFromXML(element);
  ReadHidden(*Cols, FindChildElement(element, "cols"));
  ReadHidden(*Rows, FindChildElement(element, "rows"));
  if (const TXmlElement parameters = FindChildElement(element, "parameters")) Parameters.LoadFromXML(parameters);
}

void TMDOMatrixTemplateView::SaveToXML(TXmlElement element) {
  TMDOTemplateView::SaveToXML(element);
  Parameters.SaveToXML(element.AppendElement("parameters"));
  Cols->SaveToXML(element.AppendElement("cols"));
  Rows->SaveToXML(element.AppendElement("rows"));
}

// For example, with dates, the date venda.emissao and period 2, the query gains the memberless
// condition, "venda.emissao between period(2)" and the copies. With period 0 it gains only the
// first.
void AddTemplateConditions(MDModel::TMDConditionList& list, const TMDOMatrixTemplateView& view) {
  const TMDOMatrixTemplateParameters& parameters = view.Parameters;
  if (view.HasDates() && !parameters.Date.empty()) {
    list.AddCondition().SetLogical(kConditionAnd);
    // Without a period, "between period(0)" would reach the compiler as a
    // text it cannot compare with: only a real period restricts the date.
    if (parameters.Period > 0) {
      MDModel::TMDCondition& date = list.AddCondition();
      date.SetAttribute(parameters.Date);
      date.SetComparison(kConditionBetween);
      date.SetValue(PeriodFunction(parameters.Period));
      date.SetLogical(kConditionAnd);
    }
  }
  if (parameters.Period <= 0) return;
  for (int i = 0; i < view.Conditions.Count(); ++i) {
    MDModel::TMDCondition& copy = list.AddCondition();
    // A copy, so the view's own condition keeps its joining code. Assign comes before SetLogical,
    // which would otherwise be overwritten.
    copy.Assign(view.Conditions.Item(i));
    copy.SetLogical(kConditionAnd);
  }
}

}  // namespace kuv::Reports
