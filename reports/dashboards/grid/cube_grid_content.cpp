/*
 * Turns grid cells into pixels and axis members and back, and moves the current cell by key and
 * mouse. An axis member spans one cell per measure, so column and row numbers divide by the
 * measure counts to give members, while the hidden bars' positions shift the pixels. CellInfo and
 * its inverse CellInfoAt share this arithmetic and must change together. Clicks and keys both end
 * in SetCurrentCell, which stores the cell, then calls the scroll handlers, updates the axis
 * selections and notifies the grid. In chart modes a press, moves and a release build the rubber
 * band instead.
 */
#include "reports/dashboards/grid/cube_grid_content.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/messages.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/cube/view.h"
#include "server/common/defs/symbol_defs.h"
#include "reports/dashboards/grid/content_painter.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/graph_columns.h"

namespace kuv {

namespace {

// At least 1, because the result serves as a divisor and an axis without measures still shows one
// cell per member.
int32_t MeasureColumns(const TCubeGridAxis& axis) { return std::max(axis.MeasuresArea().Count(), 1); }

int32_t Members(const TCubeGridAxis& axis) {
  TkuvAxis* view = axis.GetViewAxis();
  return view ? view->MemberCount() : 0;
}

// The member is a subtotal: it has fewer key values than its axis has levels.
bool IsSubtotal(const TCubeGridAxis& axis, int32_t member) {
  TkuvAxis* view = axis.GetViewAxis();
  if (!view || member < 0 || member >= view->MemberCount()) return false;
  // With UF and CATEGORIA on the axis, the member RJ has 1 level of 2 and is a subtotal;
  // RJ/Bebidas has 2 of 2 and is not.
  return view->Section(member).LevelCount() < view->AxisFieldCount();
}

bool IsDateTimeOrNumber(char type) { return type == 'D' || type == 'H' || type == 'N'; }

bool HasFirstFlag(const TkuvCube* cube, const std::string& field) {
  // Without a cube the index is -1, which makes the answer false.
  const int def = cube ? cube->Schema().IndexOf(field) : -1;
  return def >= 0 && (cube->Schema().GetItem(def).Flags & 1) != 0;
}

}  // namespace

TkuvCubeGridContent::TkuvCubeGridContent(TkuvCubeGrid& grid)
    : DataPoints(nullptr), grid_(&grid), adapter_(new TGridControlAdapter(this, IntfPtr<IPainter>(grid.Painter()))) {
  HorzBar().SetVisible(false);
  VertBar().SetVisible(false);
  adapter_->SetFont(&grid.Font());
}

TkuvCubeGridContent::~TkuvCubeGridContent() { Destroying(); }

uint8_t TkuvCubeGridContent::EffectiveDisplayMode() const {
  const uint8_t mode = grid_->DisplayMode();
  if (mode != 0) return mode;
  if (grid_->IsColumnSeries()) {
    const TCubeGridAxis& columns = grid_->ColumnAxis();
    const TCubeGridAxisArea& fields = columns.FieldsArea();
    // Some column fields lie deeper than the levels shown, for example 2 fields with 1 visible
    // level. Only then can the last field turn the columns into lines.
    const bool below = columns.VisibleLevelCount() < fields.Count();
    if (below && fields.Count() > 0) {
      const TCubeGridAxisColumn& last = fields.Columns(fields.Count() - 1);
      if (IsDateTimeOrNumber(last.DataType()) || HasFirstFlag(grid_->Cube(), last.FieldName)) return 3;
    }
    return 1;
  }
  return grid_->IsRowSeries() ? 2 : 4;
}

// This count and RowMeasureCount are never both above 1: the matrix list stacks measures down the
// rows, other layouts set them side by side.
int32_t TkuvCubeGridContent::ColumnMeasureCount() const {
  return grid_->IsMatrixList() ? 1 : MeasureColumns(grid_->ColumnAxis());
}

int32_t TkuvCubeGridContent::RowMeasureCount() const {
  return grid_->IsMatrixList() ? MeasureColumns(grid_->RowAxis()) : 1;
}

int32_t TkuvCubeGridContent::ColumnMembers() const { return Members(grid_->ColumnAxis()); }
int32_t TkuvCubeGridContent::RowMembers() const { return Members(grid_->RowAxis()); }

// The division drops the remainder: a cell size of 101 with two measures gives 50. The floor of 1
// matters because CellInfo and CellInfoAt divide by the result.
int32_t TkuvCubeGridContent::ColumnWidth() const {
  return std::max(grid_->ColumnAxis().CellSize() / ColumnMeasureCount(), 1);
}

int32_t TkuvCubeGridContent::RowHeight() const {
  return std::max(grid_->RowAxis().CellSize() / RowMeasureCount(), 1);
}

int32_t TkuvCubeGridContent::ColCount() const { return ColumnMembers() * ColumnMeasureCount(); }
// Six members with one measure give 5; an axis without members gives -1, so no row passes the
// range check in CellInfoAt.
int32_t TkuvCubeGridContent::LastRow() const { return RowMembers() * RowMeasureCount() - 1; }

// Needs Col, Row and both members already set in info. A grand total returns early and leaves
// TotalAxis at 2. Where a subtotal row crosses a subtotal column the row wins, with TotalAxis 1.
void TkuvCubeGridContent::FillTotals(TAxisCellsInf& info) const {
  const bool lastCol = info.Col == ColCount() - 1, lastRow = info.Row == LastRow();
  if (grid_->ShowTotals() != 0 && (lastCol || lastRow)) {
    info.IsCornerTotal = lastCol && lastRow;
    info.IsColGrandTotal = lastCol && !lastRow;
    info.IsRowGrandTotal = lastRow && !lastCol;
    info.IsTotal = true;
    return;
  }
  if (IsSubtotal(grid_->RowAxis(), info.RowMember)) {
    info.IsTotal = true;
    info.TotalAxis = 1;
  } else if (IsSubtotal(grid_->ColumnAxis(), info.ColMember)) {
    info.IsTotal = true;
    info.TotalAxis = 0;
  }
}

TAxisCellsInf TkuvCubeGridContent::CellInfo(int32_t col, int32_t row) const {
  TAxisCellsInf info;
  const int32_t width = ColumnWidth(), height = RowHeight();
  const int32_t h = HorzBar().Position(), v = VertBar().Position();
  info.Col = col;
  info.Row = row;
  // With width 50 and scroll position 55, column 1 starts at 50 - 55 = -5.
  info.Rect = {col * width - h, row * height - v, col * width + width - h, (row + 1) * height - v};
  info.ScrollOffset = -(h % width);
  const int32_t cm = ColumnMeasureCount(), rm = RowMeasureCount();
  info.ColMember = col / cm;
  info.RowMember = row / rm;
  const TCubeGridAxisArea& columnMeasures = grid_->ColumnAxis().MeasuresArea();
  const TCubeGridAxisArea& rowMeasures = grid_->RowAxis().MeasuresArea();
  // Offset of the measure inside its member: column 3 with two measures is member 1, offset 1, the
  // second measure.
  const int32_t i = col - cm * info.ColMember, j = row - rm * info.RowMember;
  const TCubeGridAxisColumn* measure = nullptr;
  if (i < columnMeasures.Count()) measure = &columnMeasures.Columns(i);
  else if (j < rowMeasures.Count()) measure = &rowMeasures.Columns(j);
  if (measure) info.FieldName = measure->FieldName;
  // The cast of a null measure gives null, so a cell without a measure counts as editable.
  info.Editable = !dynamic_cast<const TCubeGridAxisSparklineColumn*>(measure);
  FillTotals(info);
  return info;
}

bool TkuvCubeGridContent::CellInfoAt(TPoint point, TAxisCellsInf& info) const {
  // Floor rather than integer division: a point at -1 must give column -1 and be refused, where
  // truncation would give 0. When the point is refused, info stays untouched.
  const double col = std::floor(double(point.X + HorzBar().Position()) / ColumnWidth());
  const double row = std::floor(double(point.Y + VertBar().Position()) / RowHeight());
  if (col >= ColCount() || row > LastRow() || col < 0 || row < 0) return false;
  info = CellInfo(static_cast<int32_t>(col), static_cast<int32_t>(row));
  return true;
}

void TkuvCubeGridContent::SetCurrentCell(int32_t col, int32_t row) {
  Invalidate();
  const TRect r = CellInfo(col, row).Rect;
  // Hints: 1 first, 4 last, 3 past the far edge, 2 before the near edge, 0 no scrolling. They
  // compare with the old current cell, so CurrentCol and CurrentRow may change only afterwards.
  uint8_t rowHint = 0, colHint = 0;
  if (row == 0) rowHint = 1;
  else if (row == LastRow()) rowHint = 4;
  else if (row > CurrentRow && r.Bottom > ClientHeight()) rowHint = 3;
  else if (row < CurrentRow && r.Top < 0) rowHint = 2;
  if (col == 0) colHint = 1;
  else if (col + 1 == ColCount()) colHint = 4;
  else if (col > CurrentCol && r.Right > ClientWidth()) colHint = 3;
  else if (col < CurrentCol && r.Left <= 0) colHint = 2;
  CurrentCol = col;
  CurrentRow = row;
  if (OnRowScrollRequest) OnRowScrollRequest(this, rowHint);
  if (OnColScrollRequest) OnColScrollRequest(this, colHint);
  const std::pair<TCubeGridAxis*, int32_t> members[] = {{&grid_->RowAxis(), row / RowMeasureCount()},
                                                         {&grid_->ColumnAxis(), col / ColumnMeasureCount()}};
  for (const auto& [axis, member] : members) {
    // An axis without fields keeps its selection as it was.
    if (axis->FieldCount() == 0) continue;
    axis->Selection = {member};
    axis->Invalidate();
  }
  grid_->Changed();
}

void TkuvCubeGridContent::NavigateKey(uint16_t key, TShiftState shift) {
  int32_t col = CurrentCol, row = CurrentRow;
  const int32_t last = ColCount() - 1;
  switch (key) {
    case VK_RETURN:
    case VK_RIGHT:
      // Stepping inside a row may land on a total; only the wrap to the next row skips them. In
      // the six-column test grid, (5, 0) goes to (0, 2) because row 1 is a subtotal.
      if (++col <= last) break;
      col = 0;
      row = row >= LastRow() ? 0 : row + 1;
      // Down past totals; when every row is one, stay where we are.
      for (int32_t tries = 0; CellInfo(col, row).IsTotal; ++tries) {
        // By now every row has been tried once. Restoring the old cell makes the final comparison
        // equal, so nothing is notified.
        if (tries > LastRow()) {
          col = CurrentCol, row = CurrentRow;
          break;
        }
        row = row >= LastRow() ? 0 : row + 1;
      }
      break;
    case VK_LEFT:
      if (--col >= 0) break;
      // Going back does not skip totals: (0, 2) moves to the last column of row 1 even if that is
      // a subtotal.
      if (row > 0) --row, col = last;
      else col = 0;
      break;
    case VK_UP: row = std::max(row - 1, 0); break;
    case VK_DOWN: row = std::min(row + 1, LastRow()); break;
    case VK_HOME: (shift & ssCtrl) ? row = 0 : col = 0; break;
    case VK_END: (shift & ssCtrl) ? row = LastRow() : col = last; break;
    case VK_F2:
      if (!CurrentCellInfo().IsTotal) grid_->Invalidate();
      return;
    default: return;
  }
  if (col != CurrentCol || row != CurrentRow) SetCurrentCell(col, row);
}

void TkuvCubeGridContent::TypeChar(char key) {
  // The cast keeps characters above 127, which are negative where char is signed, from failing the
  // test.
  if (key == 8 || static_cast<unsigned char>(key) >= 32) grid_->Invalidate();
}

void TkuvCubeGridContent::UpdateScrollRanges() {
  if (!grid_->Active()) return;
  const int32_t height = RowHeight(), width = ColumnWidth();
  // Ten members of 40 pixels with a strip of 20 in a height of 300 give a range of 400 + 20 - 300
  // = 120.
  VertBar().SetMax(RowMembers() * grid_->RowAxis().CellSize() + grid_->ScaleStripHeight() - Height());
  int32_t horizontal = ColumnMembers() * grid_->ColumnAxis().CellSize();
  if (!grid_->ColumnAxis().FrozenScroll()) horizontal -= Width();
  HorzBar().SetMax(horizontal);
  VertBar().SetSmallChange(std::max(height, 1));
  HorzBar().SetSmallChange(std::max(width, 1));
}

// The scale strip covers the bottom of the control, so a row reaching into it counts as out of
// view in SetCurrentCell.
int32_t TkuvCubeGridContent::ClientHeight() const {
  return TScrollableGraphicControl::ClientHeight() - grid_->ScaleStripHeight();
}

void TkuvCubeGridContent::BarChanged(TGraphicScrollBar& bar) {
  TScrollableGraphicControl::BarChanged(bar);
  (&bar == &HorzBar() ? grid_->ColumnAxis() : grid_->RowAxis()).Invalidate();
}

void TkuvCubeGridContent::BoundsChanged() {
  TScrollableGraphicControl::BoundsChanged();
  // The points hold rectangles of the old layout; the next paint registers them anew.
  DataPoints.Clear();
  Invalidate();
  UpdateScrollRanges();
}

void TkuvCubeGridContent::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TScrollableGraphicControl::MouseDown(button, shift, x, y);
  if (EffectiveDisplayMode() != TkuvCubeGrid::kTableMode) {
    BandAnchor = BandEnd = {x, y};
    Selecting = true;
  }
  TAxisCellsInf info;
  // FirstClick lets the very first press select the cell that is already current, which would
  // otherwise be ignored. Any press clears it, also one in a chart mode.
  if (CellInfoAt({x, y}, info) && grid_->DisplayMode() == TkuvCubeGrid::kTableMode &&
      (info.Col != CurrentCol || info.Row != CurrentRow || FirstClick)) {
    SetCurrentCell(info.Col, info.Row);
    Invalidate();
  }
  FirstClick = false;
}

void TkuvCubeGridContent::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TScrollableGraphicControl::MouseMove(shift, x, y);
  MousePos = {x, y};
  grid_->NoteMouseMove();
  grid_->RowAxis().HoverFromContent(0, y);
  grid_->ColumnAxis().HoverFromContent(x, 0);
  if (!Selecting) return;
  BandEnd = {x, y};
  Invalidate();
}

void TkuvCubeGridContent::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TScrollableGraphicControl::MouseUp(button, shift, x, y);
  if (EffectiveDisplayMode() == TkuvCubeGrid::kTableMode || !Selecting) return;
  BandEnd = {x, y};
  // The corners are not sorted, so a band drawn towards the upper left is empty and selects
  // nothing.
  DataPoints.SelectionRect = {BandAnchor.X, BandAnchor.Y, BandEnd.X, BandEnd.Y};
  DataPoints.SelectInRect();
  // Handlers run here still see Selecting as true.
  grid_->Changed();
  Selecting = false;
  Invalidate();
}

void TkuvCubeGridContent::DblClick() {
  grid_->Invalidate();
  TScrollableGraphicControl::DblClick();
  if (grid_->OnDblClick) grid_->OnDblClick(grid_);
}

void TkuvCubeGridContent::WndProc(TMessage& message) {
  if (message.Msg == WM_MOUSELEAVE) {
    TScrollableGraphicControl::WndProc(message);
    // The hover state is reset here because moves outside the content do not reach MouseMove.
    MousePos = {-1, -1};
    grid_->RowAxis().HoverFromContent(-1, -1);
    grid_->ColumnAxis().HoverFromContent(-1, -1);
    Invalidate();
    return;
  }
  TScrollableGraphicControl::WndProc(message);
}

// The painter lives for one paint only; what must outlast it, such as DataPoints, stays in the
// content.
void TkuvCubeGridContent::PaintTo(TDeviceContext& dc) { TContentPainter(*this, dc).Paint(); }

}  // namespace kuv
