/*
 * Moves a report's measures between three forms: XML, a plain vector of structs, and marked
 * entries in a measure list. ReportMeasuresText and ParseReportMeasures are the two directions of
 * the text form, and the parser hands its root element to the XML reader. The AddedByReport mark
 * is what tells a report's measures from the others in the list, both when they are read and when
 * they are replaced.
 */
#include "dimmod/md_report_measures.h"

#include "dimmod/md_measure_list.h"

namespace kuv::MDModel {

namespace {

constexpr const char* kMeasuresTag = "measures";

bool AddedByReport(const TMDOAttribute& attribute) {
  // An attribute that isn't a measure casts to null and counts as not added by a report, so
  // RemoveIf keeps it.
  const auto* measure = dynamic_cast<const TMDOMeasure*>(&attribute);
  return measure && measure->AddedByReport;
}

}  // namespace

TReportMeasures ReportMeasuresOf(TXmlElement measures) {
  TReportMeasures out;
  if (!measures) return out;
  // Child tag names aren't checked: each child element becomes a measure.
  for (TXmlElement item = measures.FirstChildElement(); item; item = item.NextSiblingElement())
    out.push_back({item.Attribute("name"), item.Attribute("expression"), item.Attribute("caption"),
                   item.Attribute("displayformat")});
  return out;
}

TReportMeasures ReportMeasuresOf(const TMDOMeasureList& list) {
  TReportMeasures out;
  for (int i = 0; i < list.Count(); ++i) {
    const auto* measure = dynamic_cast<const TMDOMeasure*>(&list.Item(i));
    if (measure && measure->AddedByReport)
      out.push_back({measure->Name, measure->Expression, measure->Caption, measure->DisplayFormat});
  }
  return out;
}

void SetReportMeasures(TMDOMeasureList& list, const TReportMeasures& measures) {
  // Earlier marked measures go first; otherwise a second call would pile the new ones on top of
  // the old.
  list.RemoveIf(AddedByReport);
  for (const TReportMeasure& item : measures) {
    // The cast relies on a measure list creating TMDOMeasure objects in AddAttribute.
    auto& measure = static_cast<TMDOMeasure&>(list.AddAttribute("", item.Name, true));
    measure.AddedByReport = true;
    measure.Expression = item.Expression;
    measure.SetCaption(item.Caption);
    measure.DisplayFormat = item.DisplayFormat;
  }
}

std::string ReportMeasuresText(const TReportMeasures& measures) {
  if (measures.empty()) return {};
  TxpObjModelEx document;
  const TXmlElement root = document.NewDocument(kMeasuresTag);
  for (const TReportMeasure& item : measures) {
    const TXmlElement measure = root.AppendElement("measure");
    measure.SetAttribute("name", item.Name);
    measure.SetAttribute("expression", item.Expression);
    measure.SetAttribute("caption", item.Caption);
    measure.SetAttribute("displayformat", item.DisplayFormat);
  }
  return document.SaveToString();
}

TReportMeasures ParseReportMeasures(std::string_view text) {
  if (text.empty()) return {};
  TxpObjModelEx document;
  document.LoadMemory(text);
  const TXmlElement root = document.DocumentElement();
  if (!root || root.Name() != kMeasuresTag) return {};
  return ReportMeasuresOf(root);
}

}  // namespace kuv::MDModel
