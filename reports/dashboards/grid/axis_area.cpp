/*
 * Keeps the columns of one grid area in order and owns them. Adding, extracting or clearing ends
 * in Recalc, which sums the sizes afresh and tells the pane, so a new way of changing the list has
 * to end there too. Lookups by name, by pointer and by position return -1, null or false on a
 * miss, while access by index throws. The XML methods store the columns under a fields element and
 * read them back from it.
 */
#include "reports/dashboards/grid/axis_area.h"

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"
#include "reports/dashboards/grid/cube_grid_pane.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv {

namespace {

[[noreturn]] void ListIndexError(int index) {
  throw Exception("List index out of bounds (" + IntToStr(index) + ")");
}

}  // namespace

void TCubeGridAxisArea::Recalc() {
  total_width_ = 0;
  total_height_ = 0;
  for (const auto& column : columns_) {
    total_width_ += column->Width();
    total_height_ += column->Height();
  }
  // The totals are stored before the pane is told, so it can read the new ones. An area may have
  // no pane.
  if (pane_) pane_->AreaChanged(*this);
}

template <class T>
T& TCubeGridAxisArea::Insert(int index, const std::string& name) {
  // Count() itself is allowed and appends: with three columns, 3 is valid and 4 throws.
  if (index < 0 || index > Count()) ListIndexError(index);
  auto column = std::make_unique<T>(*this);
  column->FieldName = name;
  // The reference stays valid after the move, as only the unique_ptr moves, not the column.
  T& added = *column;
  columns_.insert(columns_.begin() + index, std::move(column));
  Recalc();
  return added;
}

TCubeGridAxisColumn& TCubeGridAxisArea::AddColumn(const std::string& name) {
  return Insert<TCubeGridAxisColumn>(Count(), name);
}

TCubeGridAxisFactColumn& TCubeGridAxisArea::AddMeasureColumn(const std::string& name) {
  return Insert<TCubeGridAxisFactColumn>(Count(), name);
}

TCubeGridAxisColumn& TCubeGridAxisArea::AppendColumn(std::unique_ptr<TCubeGridAxisColumn> column) {
  // column must not be null.
  TCubeGridAxisColumn& added = *column;
  columns_.push_back(std::move(column));
  Recalc();
  return added;
}

TCubeGridAxisColumn& TCubeGridAxisArea::InsertColumn(int index, const std::string& name) {
  return Insert<TCubeGridAxisColumn>(index, name);
}

TCubeGridAxisFactColumn& TCubeGridAxisArea::InsertMeasureColumn(int index, const std::string& name) {
  return Insert<TCubeGridAxisFactColumn>(index, name);
}

void TCubeGridAxisArea::CopyColumnsFrom(const TCubeGridAxisArea& source) {
  // Copying from itself would clear the columns it is about to read.
  if (&source == this) return;
  Clear();
  for (const auto& column : source.columns_) AddColumn(column->FieldName).Assign(*column);
}

void TCubeGridAxisArea::Clear() {
  columns_.clear();
  Recalc();
}

std::unique_ptr<TCubeGridAxisColumn> TCubeGridAxisArea::ExtractColumn(int index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  // Ownership is taken out first; erase then removes the empty slot.
  std::unique_ptr<TCubeGridAxisColumn> column = std::move(columns_[static_cast<size_t>(index)]);
  columns_.erase(columns_.begin() + index);
  Recalc();
  return column;
}

TCubeGridAxisColumn* TCubeGridAxisArea::FindColumn(const std::string& name) const {
  const int i = IndexOfColumn(name);
  return i >= 0 ? columns_[static_cast<size_t>(i)].get() : nullptr;
}

int TCubeGridAxisArea::IndexOfColumn(const std::string& name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (SameTextAscii(columns_[i]->FieldName, name)) return static_cast<int>(i);
  return -1;
}

int TCubeGridAxisArea::IndexOf(const TCubeGridAxisColumn* column) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].get() == column) return static_cast<int>(i);
  return -1;
}

TCubeGridAxisColumn& TCubeGridAxisArea::Columns(int i) const {
  if (i < 0 || i >= Count()) ListIndexError(i);
  return *columns_[static_cast<size_t>(i)];
}

TCubeGridAxisFactColumn& TCubeGridAxisArea::MeasureColumns(int i) const {
  auto* column = dynamic_cast<TCubeGridAxisFactColumn*>(&Columns(i));
  // An index out of range has already thrown in Columns; this is for a column of another class.
  if (!column) throw Exception("Invalid class typecast");
  return *column;
}

bool TCubeGridAxisArea::ColumnAt(int32_t x, int32_t y, TAreaHit& hit) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    const TRect& r = columns_[i]->Bounds;
    // Right and bottom lie outside, so neighbours do not share an edge: with bounds 0 to 100 and
    // 100 to 200, x 100 hits the second. On a miss hit is left alone.
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
      hit = {static_cast<int32_t>(i), kind_};
      return true;
    }
  }
  return false;
}

int32_t TCubeGridAxisArea::SumDesignWidths() const {
  int32_t sum = 0;
  for (const auto& column : columns_) sum += column->DesignWidth();
  return sum;
}

int32_t TCubeGridAxisArea::SumDesignHeights() const {
  int32_t sum = 0;
  for (const auto& column : columns_) sum += column->DesignHeight();
  return sum;
}

void TCubeGridAxisArea::SaveToXML(MDModel::TXmlElement element) const {
  element.SetAttribute("type", IntToStr(kind_));
  const MDModel::TXmlElement fields = element.AppendElement("fields");
  for (const auto& column : columns_) column->SaveToXML(fields.AppendElement("field"));
}

void TCubeGridAxisArea::LoadFromXML(MDModel::TXmlElement element) {
  const MDModel::TXmlElement fields = Reports::FindChildElement(element, "fields", true);
  // Without the element the area stays as it is; otherwise the columns read are added after those
  // already there.
  if (!fields) return;
  for (MDModel::TXmlElement child = fields.FirstChildElement(); child; child = child.NextSiblingElement()) {
    TCubeGridAxisColumn& column = AddColumn(child.Attribute("name"));
    column.LoadFromXML(child);
    // Runs last, once the column has read its element.
    column.Initialize();
  }
}

}  // namespace kuv
