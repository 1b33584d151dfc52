// The XML form of the chart item (the table in md_graph_layout.h).
#include <algorithm>

#include "reports/items/graphs/md_graph_layout.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

// The children of "styles", in style index order.
const char* const kStyleElements[kGraphStyleCount] = {"XAxis", "YAxis", "Title", "Legend", "Marks"};

// The loader reads these flags as integers and compares them with 0, so they are written as digits
// and not as words.
const char* Flag(bool value) { return value ? "1" : "0"; }

// A list's child of "areas"; none when either is missing.
TXmlElement AreaElement(TXmlElement areas, std::string_view name) {
  // The empty element tests as false and is still handed to the list's LoadFromXML, so each list
  // is called even when the document has no areas.
  return areas ? FindChildElement(areas, name) : TXmlElement();
}

}  // namespace

// The children are appended, so the element must not hold "styles", "areas" or "conditions" from
// an earlier save.
void TMDGraphLayout::SaveToXML(TXmlElement element) {
  margins_->SaveToXML(element);
  element.SetAttribute("Effect3D", Flag(effect3D_));
  element.SetAttribute("StyleName", styleName_);
  element.SetAttribute("Description", description_);
  element.SetAttribute("ShowLegends", Flag(showLegends_));
  element.SetAttribute("ShowGridLines", Flag(showGridLines_));
  element.SetAttribute("LegendPos", std::to_string(legendPos_));
  element.SetAttribute("SeriesType", std::to_string(seriesType_));
  element.SetAttribute("DistinctValues", Flag(distinctValues_));
  element.SetAttribute("Height", std::to_string(Height()));
  const TXmlElement styles = element.AppendElement("styles");
  for (int i = 0; i < kGraphStyleCount; ++i) styles_[i]->SaveToXML(styles.AppendElement(kStyleElements[i]));
  const TXmlElement areas = element.AppendElement("areas");
  series_->SaveToXML(areas.AppendElement("series"));
  categories_->SaveToXML(areas.AppendElement("categories"));
  values_->SaveToXML(areas.AppendElement("values"));
  WriteConditions(conditions_, element.AppendElement("conditions"));
}

// The reader sets the fields directly instead of calling setters such as SetSeriesType, which
// would rebuild the preview while the lists are half read.
void TMDGraphLayout::LoadFromXML(TXmlElement element) {
  WhileLoading([this, element] { ReadContent(element); });
}

void TMDGraphLayout::ReadContent(TXmlElement element) {
  margins_->LoadFromXML(element);
  // The clamp bounds what a document can ask for: -5 becomes 0 and 2000000 becomes 1048576.
  // Position and width stay as they are.
  TControl::SetBounds(Left(), Top(), Width(), std::clamp(element.IntAttribute("Height", Height()), 0, kMaxGraphHeight));
  effect3D_ = element.IntAttribute("Effect3D") != 0;
  styleName_ = element.Attribute("StyleName");
  description_ = element.Attribute("Description");
  showLegends_ = element.IntAttribute("ShowLegends") != 0;
  showGridLines_ = element.IntAttribute("ShowGridLines") != 0;
  // Numbers that name no position or kind are kept and written back unchanged; AlignChartLegend
  // and CreateChartSeries then do nothing for them.
  legendPos_ = static_cast<TMDGraphLegendPos>(element.IntAttribute("LegendPos"));
  seriesType_ = static_cast<TMDGraphLayoutSerieType>(element.IntAttribute("SeriesType"));
  // This read can raise. The fields above then hold the new values already, while the styles,
  // lists and conditions below are still the old ones.
  distinctValues_ = !element.HasAttribute("DistinctValues") || XmlIntegerAttribute(element, "DistinctValues") != 0;
  // A style without an element keeps its present settings.
  if (const TXmlElement styles = FindChildElement(element, "styles"))
    for (int i = 0; i < kGraphStyleCount; ++i)
      if (const TXmlElement style = FindChildElement(styles, kStyleElements[i])) styles_[i]->LoadFromXML(style);
  // The selection may point to an item of a list that is about to be read anew, so it is dropped
  // first.
  selected_.reset();
  const TXmlElement areas = FindChildElement(element, "areas");
  series_->LoadFromXML(AreaElement(areas, "series"));
  categories_->LoadFromXML(AreaElement(areas, "categories"));
  values_->LoadFromXML(AreaElement(areas, "values"));
  ReadConditions(conditions_, FindChildElement(element, "conditions"));
  CheckExpressions();
}

}  // namespace kuv::Reports
