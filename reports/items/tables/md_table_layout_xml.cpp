// The XML form of a table (its layout is in the table's header).
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

// The children of "styles", in the order written, with their style.
struct TStyleElement {
  // Used both as the element name written and as the key looked up on reading, so a renamed entry
  // no longer finds the style in tables saved before.
  const char* Name;
  TMDTableStyle Style;
};
// Reading looks each style up by name, so this order decides only the bytes written. The array
// size is fixed at kTableStyleCount: a style added there without a row here would leave a null
// Name at the end.
constexpr TStyleElement kStyleElements[kTableStyleCount] = {
    {"ColsCap", tsColsCap}, {"Cols", tsCols}, {"Rows", tsRows},         {"OddRows", tsOddRows}, {"RowsCap", tsRowsCap},
    {"DataCap", tsDataCap}, {"Data", tsData}, {"TotalCap", tsTotalCap}, {"Total", tsTotal}};
constexpr const char* kBandElements[3] = {"Header", "Data", "Footer"};
// Indexed like areas_, so both must keep the same order.
constexpr const char* kAreaElements[kTableAreaCount] = {"cols", "rows", "data", "datacols"};

const char* Flag(bool value) { return value ? "1" : "0"; }

// A flag that reads true when absent.
bool FlagOrTrue(TXmlElement element, const char* name) {
  return !element.HasAttribute(name) || XmlIntegerAttribute(element, name) != 0;
}

// Accepts 0 to last and turns the rest into the enumerator of value 0. With maCols, which is 1, as
// last, "1" gives maCols while "7" and "-1" give 0.
template <class T>
T Ordinal(int32_t value, T last) {
  return value >= 0 && value <= last ? static_cast<T>(value) : T{};
}

}  // namespace

void TMDTableLayout::SaveToXML(TXmlElement element) {
  title_->SaveToXML(element.AppendElement("title"));
  element.SetAttribute("autowidth", Flag(autoWidth_));
  element.SetAttribute("headervisible", Flag(headerVisible_));
  element.SetAttribute("HorizontalPaging", Flag(HorizontalPaging));
  element.SetAttribute("MeasuresAxe", std::to_string(measuresAxe_));
  element.SetAttribute("ShowTotals", std::to_string(showTotals_));
  element.SetAttribute("DistinctValues", Flag(distinctValues_));
  margins_->SaveToXML(element.AppendElement("margins"));
  WriteStyles(element);
  const TXmlElement breaks = element.AppendElement("breaks");
  for (TMDTableBreak* tableBreak : breaks_) tableBreak->SaveToXML(breaks.AppendElement("break"));
  for (int area = 0; area < kTableAreaCount; ++area) areas_[area]->SaveToXML(element.AppendElement(kAreaElements[area]));
  WriteConditions(conditions_, element.AppendElement("conditions"));
}

void TMDTableLayout::WriteStyles(TXmlElement element) const {
  const TXmlElement styles = element.AppendElement("styles");
  // The slot comes from entry.Style, not from the position in the table, so the written order need
  // not follow the enum.
  for (const TStyleElement& entry : kStyleElements) styles_[entry.Style]->SaveToXML(styles.AppendElement(entry.Name));
  const TXmlElement borders = element.AppendElement("border-styles");
  for (int band = 0; band < 3; ++band) borderStyles_[band]->SaveToXML(borders.AppendElement(kBandElements[band]));
}

void TMDTableLayout::LoadFromXML(TXmlElement element) {
  // Stays set while the content is read and is lowered on both ways out, before UpdateLayout runs.
  loading_ = true;
  try {
    ReadContent(element);
  } catch (...) {
    loading_ = false;
    UpdateLayout();  // what was read stays, laid out
    // The caller still gets the reader's message. Column widths are not shared out and nothing is
    // invalidated on this path.
    throw;
  }
  loading_ = false;
  UpdateLayout();
  UpdateColWidths();
  Invalidate();
}

void TMDTableLayout::ReadContent(TXmlElement element) {
  if (const TXmlElement title = FindChildElement(element, "title")) title_->LoadFromXML(title);
  // The one flag here that reads false when absent; the other three go through FlagOrTrue.
  autoWidth_ = XmlIntegerAttribute(element, "autowidth") != 0;
  headerVisible_ = FlagOrTrue(element, "headervisible");
  HorizontalPaging = FlagOrTrue(element, "HorizontalPaging");
  measuresAxe_ = Ordinal(XmlIntegerAttribute(element, "MeasuresAxe"), maCols);
  showTotals_ = Ordinal(XmlIntegerAttribute(element, "ShowTotals"), stNone);
  distinctValues_ = FlagOrTrue(element, "DistinctValues");
  if (const TXmlElement margins = FindChildElement(element, "margins")) margins_->LoadFromXML(margins);
  ReadStyles(element);
  // Breaks are appended below, so without this a second read would add to the first. A table
  // without "breaks" ends up with none.
  ClearBreaks();
  if (const TXmlElement breaks = FindChildElement(element, "breaks"))
    for (TXmlElement child = breaks.FirstChildElement(); child; child = child.NextSiblingElement())
      AddBreak().LoadFromXML(child);
  // A missing area is still loaded, with an empty element, which leaves its list empty instead of
  // keeping the old items.
  for (int area = 0; area < kTableAreaCount; ++area)
    areas_[area]->LoadFromXML(FindChildElement(element, kAreaElements[area]));
  ReadConditions(conditions_, FindChildElement(element, "conditions"));
  // Runs once all four areas are read, so an error in an earlier part leaves the expressions
  // unchecked.
  for (const auto& area : areas_) CheckDataItemExpressions(area.get(), GetUniverse());
}

// A style or border without its element keeps what it had, so reading into a used table can mix
// old and new styles.
void TMDTableLayout::ReadStyles(TXmlElement element) {
  if (const TXmlElement styles = FindChildElement(element, "styles"))
    for (const TStyleElement& entry : kStyleElements)
      if (const TXmlElement style = FindChildElement(styles, entry.Name)) styles_[entry.Style]->LoadFromXML(style);
  if (const TXmlElement borders = FindChildElement(element, "border-styles"))
    for (int band = 0; band < 3; ++band)
      if (const TXmlElement style = FindChildElement(borders, kBandElements[band])) borderStyles_[band]->LoadFromXML(style);
}

}  // namespace kuv::Reports
