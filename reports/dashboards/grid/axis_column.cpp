/*
 * Applies the size and caption rules of grid columns and reports their changes. A setter returns
 * early when its value is already current; otherwise it stores the value and calls Changed, which
 * passes the column to its area. Until Initialize or Assign marks the column as initialised,
 * requested sizes are also recorded as design sizes, so a layout has to be read before that. A
 * measure column owns a plain column per measure; these report to the same area without being in
 * its list.
 */
#include "reports/dashboards/grid/axis_column.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"
#include "reports/dashboards/grid/axis_area.h"
#include "reports/dashboards/grid/cube_grid_pane.h"

namespace kuv {

void TCubeGridAxisColumn::Initialize() {
  if (initialized_) return;
  if (TCubeGridPane* pane = area_->Pane()) pane->InitializeColumn(*this);
  initialized_ = true;
}

void TCubeGridAxisColumn::UpdateSize() {
  if (TCubeGridPane* pane = area_->Pane()) pane->FitColumn(*this);
}

// Writes the fields directly, so the area hears of one change and the width is not raised to this
// column's minimum. Field name, data type, display format and design sizes stay as they were.
void TCubeGridAxisColumn::Assign(const TCubeGridAxisColumn& source) {
  caption_ = source.caption_;
  width_ = source.width_;
  height_ = source.height_;
  CaptionWidth = source.CaptionWidth;
  CaptionHeight = source.CaptionHeight;
  initialized_ = true;
  Changed();
}

void TCubeGridAxisColumn::Changed() { area_->ColumnChanged(*this); }

int TCubeGridAxisColumn::Index() const { return area_->IndexOf(this); }

void TCubeGridAxisColumn::SetCaption(const std::string& text) {
  if (text == caption_) return;
  caption_ = text;
  CaptionWidth = 0;
  Changed();
}

void TCubeGridAxisColumn::SetWidth(int32_t w) {
  if (w == width_) return;
  // A request below the minimum differs from the stored width each time, so repeating it reports a
  // change again although the width stays the same.
  width_ = std::max(MinWidth(), w);
  if (!initialized_) design_width_ = w;
  Changed();
}

void TCubeGridAxisColumn::SetHeight(int32_t h) {
  if (h == height_) return;
  height_ = h;
  if (!initialized_) design_height_ = h;
  Changed();
}

// Only widens: going from 'D' to 'H' leaves a width of 80, although 8 would do.
void TCubeGridAxisColumn::SetDataType(char letter) {
  if (letter == data_type_) return;
  data_type_ = letter;
  // Widened before the area sums the widths, so its totals see the new width.
  width_ = std::max(width_, MinWidth());
  Changed();
}

int32_t TCubeGridAxisColumn::MinWidth() const {
  switch (data_type_) {
    case 'B': return 19;
    case 'D': return 80;
    case 'H': return 8;
    case 'T': return 19;
    default: return 0;
  }
}

int32_t TCubeGridAxisColumn::CellKind() const {
  switch (data_type_) {
    case 'B': case 'D': case 'H': case 'T': return 2;
    case 'M': case 'N': return 1;
    default: return 0;
  }
}

void TCubeGridAxisColumn::SaveToXML(MDModel::TXmlElement element) const {
  element.SetAttribute("name", FieldName);
  element.SetAttribute("caption", caption_);
  element.SetAttribute("width", IntToStr(width_));
  element.SetAttribute("height", IntToStr(height_));
}

void TCubeGridAxisColumn::LoadFromXML(MDModel::TXmlElement element) {
  FieldName = element.Attribute("name");
  SetCaption(element.Attribute("caption"));
  SetWidth(element.IntAttribute("width", 0));
  SetHeight(element.IntAttribute("height", 0));
  // Reports once more because the setters stay silent when an attribute equals the current value,
  // and a new field name is not reported by itself.
  Changed();
}

void TCubeGridAxisFactColumn::Assign(const TCubeGridAxisColumn& source) {
  if (&source == this) return;
  TCubeGridAxisColumn::Assign(source);
  measures_.clear();
  const auto* facts = dynamic_cast<const TCubeGridAxisFactColumn*>(&source);
  // A plain source leaves this column without measures; the old ones are already gone.
  if (!facts) return;
  for (const auto& measure : facts->measures_) {
    TCubeGridAxisColumn& copy = AddMeasure(measure->FieldName);
    // Assign does not carry the field name or the measure index, so both are set separately.
    copy.MeasureIndex = measure->MeasureIndex;
    copy.Assign(*measure);
  }
}

// Each measure is allocated on its own, so the returned reference survives later additions. It
// ends when Assign clears the list.
TCubeGridAxisColumn& TCubeGridAxisFactColumn::AddMeasure(const std::string& name) {
  measures_.push_back(std::make_unique<TCubeGridAxisColumn>(Area()));
  measures_.back()->FieldName = name;
  return *measures_.back();
}

TCubeGridAxisColumn* TCubeGridAxisFactColumn::FindMeasure(const std::string& name) const {
  for (const auto& measure : measures_)
    if (SameTextAscii(measure->FieldName, name)) return measure.get();
  return nullptr;
}

void TCubeGridAxisFactColumn::ListMeasures(std::vector<std::pair<std::string, int32_t>>& list) const {
  for (const auto& measure : measures_) list.emplace_back(measure->FieldName, measure->MeasureIndex);
}

// Never returns an empty list. The pointers are borrowed and hold only as long as the column and
// its measures.
std::vector<const TCubeGridAxisColumn*> TCubeGridAxisFactColumn::ShownMeasures() const {
  std::vector<const TCubeGridAxisColumn*> list;
  for (const auto& measure : measures_) list.push_back(measure.get());
  if (list.empty()) list.push_back(this);
  return list;
}

TCubeGridAxisColumn& TCubeGridAxisFactColumn::Measures(int i) const {
  if (i < 0 || i >= MeasureCount()) throw Exception("List index out of bounds (" + IntToStr(i) + ")");
  return *measures_[static_cast<size_t>(i)];
}

}  // namespace kuv
