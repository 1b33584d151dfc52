/*
 * Keeps a text and an object pointer for each cell beside the row and column counts held by the
 * base grid. Writers go through At, which first fits rows_ to those counts and then checks the
 * index. Readers are const and cannot fit it, so they check against what rows_ holds and answer
 * empty beyond that.
 */
#include "platform/controls/string_grid.h"

#include "platform/core/exception.h"

namespace kuv {

void TStringGrid::Resize() {
  // Shrinking drops the cells for good; growing back gives empty ones. Object pointers are dropped
  // without being freed.
  rows_.resize(static_cast<size_t>(RowCount()));
  for (auto& row : rows_) row.resize(static_cast<size_t>(ColCount()));
}

void TStringGrid::SetColCount(int32_t count) {
  TCustomGrid::SetColCount(count);
  Resize();
}

void TStringGrid::SetRowCount(int32_t count) {
  TCustomGrid::SetRowCount(count);
  Resize();
}

void TStringGrid::DeleteRow(int32_t row) {
  Resize();
  int32_t before = RowCount();
  TCustomGrid::DeleteRow(row);
  // The count tells whether the base really removed the row. Deleting row 2 of 5 turns rows 3 and
  // 4 into 2 and 3.
  if (RowCount() < before) rows_.erase(rows_.begin() + row);
  Resize();
}

// The reference holds only until rows_ is next resized.
TStringGrid::TCell& TStringGrid::At(int32_t col, int32_t row) {
  Resize();
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
    throw Exception("Grid index out of range");
  return rows_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

std::string TStringGrid::Cells(int32_t col, int32_t row) const {
  if (row < 0 || col < 0 || static_cast<size_t>(row) >= rows_.size()) return {};
  const auto& cells = rows_[static_cast<size_t>(row)];
  return static_cast<size_t>(col) < cells.size() ? cells[static_cast<size_t>(col)].Text : std::string();
}

void TStringGrid::SetCells(int32_t col, int32_t row, const std::string& text) {
  At(col, row).Text = text;
  InvalidateCell(col, row);
}

void* TStringGrid::Objects(int32_t col, int32_t row) const {
  if (row < 0 || col < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
  const auto& cells = rows_[static_cast<size_t>(row)];
  return static_cast<size_t>(col) < cells.size() ? cells[static_cast<size_t>(col)].Object : nullptr;
}

void TStringGrid::SetObjects(int32_t col, int32_t row, void* object) { At(col, row).Object = object; }

std::vector<std::string> TStringGrid::RowTexts(int32_t row) const {
  std::vector<std::string> texts;
  // A row outside the grid still yields ColCount texts, all empty.
  for (int32_t col = 0; col < ColCount(); ++col) texts.push_back(Cells(col, row));
  return texts;
}

void TStringGrid::DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state) {
  TCustomGrid::DrawCell(col, row, rect, state);
  Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
}

}  // namespace kuv
