/*
 * Lays out, paints and tracks the mouse over one header pane of the grid, with IsRowAxis choosing
 * between the two orientations. Relayout gives the buttons their Bounds; PaintTo then turns the
 * view axis into header cells and keeps their rectangles, the first visible section and the marker
 * rectangle. Hit testing and hover read these kept values, so they answer for the last layout and
 * paint, not for data that changed since. A press starts at most one drag, of a border or of the
 * level marker, and the release applies it and lets the grid resize or rebind.
 */
#include "reports/dashboards/grid/cube_grid_axis.h"

#include <algorithm>

#include "platform/controls/input_events.h"
#include "platform/controls/win_control.h"
#include "platform/graphics/canvas.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/grid/content_charts.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/cube_grid_content.h"
#include "reports/dashboards/grid/cube_grid_controller_form.h"
#include "reports/dashboards/grid/header_cell.h"
#include "reports/dashboards/grid/header_painting.h"
#include "reports/dashboards/grid/header_pane_layout.h"
#include "reports/dashboards/grid/row_value_scale.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {

namespace {

// Widths in pixels that DropButtonWidth answers: 7 where the marker stands at either end of the
// buttons, 5 on each of the two buttons that meet at it.
constexpr int32_t kLastMarkerZone = 7;
constexpr int32_t kBoundaryMarkerZone = 5;

// A member's share of width, never below a header's height.
int32_t CompactGroupWidth(int32_t width, const TkuvAxis* axis) {
  // A null axis or one without members takes the whole width, which also avoids dividing by zero.
  // A width of 600 with 4 members gives 150 before the lower limit is applied.
  const int32_t members = axis ? axis->MemberCount() : 0;
  return std::max(members > 0 ? width / members : width, int32_t(TkuvCubeGrid::kHeaderHeight));
}
constexpr int32_t kMarkerInset = 4;
constexpr int32_t kMarkerShift = 3;
constexpr int32_t kCaptionPadding = 6;
constexpr uint32_t kHotInterval = 30;

}  // namespace

TCubeGridAxis::TCubeGridAxis(TkuvCubeGrid& grid, uint8_t orientation)
    : TCubeGridPane(grid), orientation_(orientation), hot_timer_(std::make_unique<TTimer>()) {
  // The timer stays off until MouseMove finds a button under the cursor.
  hot_timer_->SetEnabled(false);
  hot_timer_->SetInterval(kHotInterval);
  hot_timer_->OnTimer = [this](TTimer*) { HotTick(); };
  HorzBar().SetVisible(false);
  VertBar().SetVisible(false);
  // The position in areas_ equals the area's kind. FieldsArea, MeasuresArea and the area number
  // kept in a border hit all index by it, so the order must stay.
  for (uint8_t kind = 0; kind < kAreaCount; ++kind) areas_.push_back(std::make_unique<TCubeGridAxisArea>(this, kind));
  // A band height of 0 means that PaintTo draws no buttons at all.
  fields_band_height_ = grid.ShowMeasureCaption() ? grid.HeaderHeight() : 0;
}

TCubeGridAxis::~TCubeGridAxis() {
  Destroying();
  // The areas were given a pointer to this pane, so they are destroyed here, while its other
  // members still exist.
  areas_.clear();
}

int32_t TCubeGridAxis::HeaderHeight() const { return grid_->HeaderHeight(); }

int TCubeGridAxis::VisibleLevelCount() const {
  // A negative level means all fields, and a larger one is capped. With 3 fields, -1 gives 3, 2
  // gives 2 and 5 gives 3.
  return detail_level_ < 0 ? FieldCount() : std::min(FieldCount(), detail_level_);
}

void TCubeGridAxis::SetDetailLevel(int32_t n) {
  detail_level_ = n;
  // While the grid is inactive the level is only stored.
  if (!grid_->Active()) return;
  grid_->Rebind();
  grid_->Rebuild();
  grid_->RecalcCellSizes();
}

int32_t TCubeGridAxis::CellSize() const {
  // Column series switch both axes to SeriesCellSize, row series only the row axis. Otherwise the
  // size comes from the measures area while the grid is active, and from the stored value while it
  // is not.
  if (grid_->IsColumnSeries() || (grid_->IsRowSeries() && IsRowAxis())) return SeriesCellSize;
  return grid_->Active() ? MeasuresArea().TotalWidth() : stored_cell_size_;
}

void TCubeGridAxis::SetCellSize(int32_t n) {
  // The conditions must match those in CellSize, or a size set here would not be the one read
  // back.
  if (grid_->IsColumnSeries() || (grid_->IsRowSeries() && IsRowAxis())) SeriesCellSize = n;
  else if (grid_->Active()) MeasuresArea().OverrideTotalWidth(n);
  else stored_cell_size_ = n;
}

void TCubeGridAxis::SetMeasureBandSize(int32_t n) {
  measure_band_size_ = n;
  Relayout();
  Invalidate();
}

void TCubeGridAxis::SetFieldsBandHeight(int32_t n) {
  fields_band_height_ = n;
  Relayout();
  Invalidate();
}

int32_t TCubeGridAxis::RequiredSize() const {
  // The row axis answers a width, the column axis a height. Both can depend on extent_, so
  // Relayout has to run first. On the column axis, 2 fields with header height 20, a measure band
  // of 20 and no measure caption need 20 + 40 = 60.
  if (IsRowAxis()) return extent_.X + (grid_->CompactMode() ? 10 : 0);
  return measure_band_size_ + (grid_->ShowMeasureCaption() ? extent_.Y : 0) + HeaderHeight() * FieldCount();
}

void TCubeGridAxis::SetFrozenScroll(bool value) {
  frozen_scroll_ = value;
  grid_->PlacePanes();
  grid_->Invalidate();
}

TkuvAxis* TCubeGridAxis::MainViewAxis() const {
  TkuvView* view = grid_->MainView();
  if (!view) return nullptr;
  return IsRowAxis() ? &view->RowAxis() : &view->ColumnAxis();
}

TkuvAxis* TCubeGridAxis::DetailViewAxis() const {
  TkuvView* view = grid_->DetailView();
  if (!view) return nullptr;
  view->EnsureMembers();
  return IsRowAxis() ? &view->RowAxis() : &view->ColumnAxis();
}

TkuvAxis* TCubeGridAxis::GetViewAxis() const {
  if (!IsRowAxis() && grid_->IsColumnSeries() && !grid_->IsRowSeries()) return DetailViewAxis();
  return MainViewAxis();
}

void TCubeGridAxis::PrepareColumns() {
  if (!grid_->Active()) return;
  for (const auto& area : areas_)
    for (int i = 0; i < area->Count(); ++i) area->Columns(i).Initialize();
  Invalidate();
}

void TCubeGridAxis::AreaChanged(TCubeGridAxisArea& area) {
  TCubeGridPane::AreaChanged(area);
  grid_->AdjustAxisSizes();
}

void TCubeGridAxis::InitializeColumn(TCubeGridAxisColumn& column) {
  TkuvCube* cube = grid_->Cube();
  // A field that the schema doesn't know keeps its caption, type and size unchanged.
  if (!cube || cube->Schema().IndexOf(column.FieldName) < 0) return;
  const TKUVSymbolDef& def = cube->Schema().SymbolByName(column.FieldName);
  // Sparkline and bullet columns keep the caption they were given.
  const auto* measures = dynamic_cast<const TCubeGridAxisFactColumn*>(&column);
  if (!measures || !measures->Graph) column.SetCaption(def.GetCaption());
  column.SetDataType(def.DataType());
  column.SetHeight(HeaderHeight());
  // Only a width of 0 is replaced, so a width set earlier survives. A size of 80 gives 160 pixels;
  // a size of 50 or less gives 100.
  if (column.Width() == 0) column.SetWidth(def.Size() > 50 ? def.Size() * 2 : 100);
  TDeviceContext& dc = grid_->MeasureDC();
  // The text is measured with the font of this device context, so the grid's font has to be
  // selected before TextExtent.
  dc.State().Font = grid_->Font();
  // A field button shows its drop button beside the caption.
  const int32_t wanted = dc.TextExtent(column.Caption()).X + kCaptionPadding + kDropButtonWidth + 2;
  // This applies to widths set earlier too: no column stays narrower than its caption, the padding
  // and the drop button.
  if (column.Width() < wanted) column.SetWidth(wanted);
}

void TCubeGridAxis::FitColumn(TCubeGridAxisColumn& column) {
  TCubeGridAxisArea& area = column.Area();
  const bool measures = &area == &MeasuresArea();
  TCubeGridAxis& rows = grid_->RowAxis();
  TCubeGridAxis& columns = grid_->ColumnAxis();
  const int32_t strip = grid_->ScaleStripHeight();
  if (grid_->CompactMode()) {
    if (measures) {
      // A compact measure column takes its width from the pane's height, and that width then
      // becomes the cell size of the rows.
      column.SetWidth(Height() - strip - column.Height());
      rows.SetCellSize(column.Width());
    } else if (&area == &FieldsArea()) {
      column.SetWidth(Width());
      // Without headers the chart's groups share the plot's whole width.
      if (this == &columns && !grid_->ListLayout()) columns.SetCellSize(CompactGroupWidth(Width(), GetViewAxis()));
    }
    return;
  }
  // Design sizes are not shared out in table mode, nor when the rows show all their levels and the
  // columns none.
  if (grid_->DisplayMode() == TkuvCubeGrid::kTableMode || (rows.DetailLevel() == -1 && columns.DetailLevel() == 0))
    return;
  const int32_t widths = area.SumDesignWidths();
  // The lower bound keeps the divisor above zero; the upper one skips columns whose design widths
  // already fill the pane.
  if (widths >= 1 && widths <= Width() - 1) {
    const int32_t bar = grid_->VertScrollBar().Visible() ? grid_->VertScrollBar().Width() : 1;
    // With a pane 401 wide, no visible scroll bar and a design width of 100 out of 200, the column
    // gets 400 * 100 / 200 + 1 = 201.
    column.SetWidth((Width() - bar) * column.DesignWidth() / widths + 1);
  }
  const int32_t heights = area.SumDesignHeights();
  if (measures && heights >= 1 && heights <= Height() - 1) {
    column.SetHeight((Height() - strip - columns.Height()) * column.DesignHeight() / heights);
    rows.SetCellSize(column.Height());
  }
  // The space left after the strip and the column headers is split among the measures, with at
  // least 70 pixels each. From 540 pixels, 3 measures get 180 each, while 9 would get 60 and are
  // raised to 70. Counting at least one measure avoids a division by zero.
  if (grid_->IsColumnMeasuresOnly())
    rows.SetCellSize(std::max(70, (grid_->Height() - strip - columns.Height()) / std::max(columns.MeasuresArea().Count(), 1)));
  if (grid_->IsRowMeasuresOnly())
    columns.SetCellSize(std::max(70, (grid_->Width() - grid_->Legend().Width() - columns.Height() - rows.MeasureBandSize()) /
                                         std::max(rows.MeasuresArea().Count(), 1)));
}

int32_t TCubeGridAxis::ColumnExtent(const TCubeGridAxisColumn& column) const {
  // Measure buttons are stacked on the row axis, so each is as wide as the band, whatever width
  // its column holds.
  if (IsRowAxis() && &column.Area() == &MeasuresArea()) return measure_band_size_;
  return column.Width();
}

TPoint TCubeGridAxis::LayoutButtons(TCubeGridAxisArea& area, int32_t x, int32_t y, bool wrap, bool stretch) {
  const TRect bounds = area.Bounds;
  const int32_t h = HeaderHeight();
  // An empty area answers the starting point unchanged.
  TPoint reached{x, y};
  for (int i = 0; i < area.Count(); ++i) {
    TCubeGridAxisColumn& column = area.Columns(i);
    int32_t w = ColumnExtent(column);
    // The first button of a line never wraps, even if it is wider than the area; otherwise it
    // would leave an empty line above it. In an area from 0 to 100, two buttons of width 60 land
    // on two lines.
    if (wrap && x > bounds.Left && x + w > bounds.Right) {
      x = bounds.Left;
      y += h;
    }
    // Stretching comes after the wrap test and moves x to the right edge, so the next button of
    // positive width wraps. With both flags set this gives one full-width button per line.
    if (stretch) w = bounds.Right - x;
    column.Bounds = {x, y, x + w, y + h};
    x += w;
    reached = {std::max(reached.X, column.Bounds.Right), std::max(reached.Y, column.Bounds.Bottom)};
  }
  return reached;
}

void TCubeGridAxis::Relayout() {
  if (!grid_->Active()) return;
  // Hidden flags, captions and fact indexes are refreshed before anything is placed, because
  // columns may have moved and the view may have been bound again since the last layout.
  TkuvAxis* mainAxis = MainViewAxis();
  for (const auto& area : areas_) {
    for (int i = 0; i < area->Count(); ++i) {
      TCubeGridAxisColumn& column = area->Columns(i);
      if (!area->IsMeasure(i)) {
        const auto& names = mainAxis ? mainAxis->FieldNames() : std::vector<std::string>{};
        // A field is hidden when the main view's axis doesn't name it; without a main view all
        // fields are. PaintMarker finds the marker's resting place from these flags.
        column.Hidden = std::find(names.begin(), names.end(), column.FieldName) == names.end();
        continue;
      }
      TCubeGridAxisFactColumn& measureColumn = area->MeasureColumns(i);
      measureColumn.Hidden = false;
      measureColumn.MeasureIndex = grid_->FactIndex(measureColumn.FieldName);
      measureColumn.SetCaption(
          MeasureColumnCaption(measureColumn, [this](const std::string& name) { return grid_->FieldCaption(name); }));
      for (int m = 0; m < measureColumn.MeasureCount(); ++m)
        measureColumn.Measures(m).MeasureIndex = grid_->FactIndex(measureColumn.Measures(m).FieldName);
    }
  }
  for (int i = 2; i <= 4; ++i) Areas(i).Bounds = {};
  extent_ = {};
  const int32_t h = HeaderHeight();
  TCubeGridAxisArea& fields = FieldsArea();
  TCubeGridAxisArea& measures = MeasuresArea();
  if (!IsRowAxis()) {
    fields.Bounds = {0, 0, Width(), std::max(h, fields_band_height_)};
    extent_ = LayoutButtons(fields, 0, 0, false, false);
    measures.Bounds = fields.Bounds;
    // On the column axis the measure buttons continue on the same line, right after the last field
    // button, and both areas share one rectangle.
    const int32_t x = fields.Count() ? fields.Columns(fields.Count() - 1).Bounds.Right : 0;
    const TPoint reached = LayoutButtons(measures, x, 0, false, false);
    extent_ = {std::max(extent_.X, reached.X), std::max(extent_.Y, reached.Y)};
    return;
  }
  const int32_t w = grid_->ListLayout() ? fields.TotalWidth() : Width() - measure_band_size_;
  // Field buttons take the lowest header line of the band. A band of 60 with header height 20 puts
  // them at 40 to 60.
  fields.Bounds = {0, fields_band_height_ - h, w, fields_band_height_};
  const TPoint reached = LayoutButtons(fields, 0, fields.Bounds.Top, false, false);
  extent_ = {reached.X, reached.Y - fields.Bounds.Top};
  if (measures.Count() > 0) {
    const int32_t x = extent_.X;
    // The measures start one pixel before the right end of the fields, so the neighbouring buttons
    // overlap by that pixel.
    measures.Bounds = {x < 2 ? 0 : x - 1, 0, x + measure_band_size_ - 1, Height()};
    // The first pass stacks the measures from the top only to learn how high the stack is.
    TPoint stacked = LayoutButtons(measures, measures.Bounds.Left, 0, true, true);
    extent_ = {std::max(extent_.X, stacked.X), std::max(extent_.Y, stacked.Y)};
    // The stack is moved down so that its bottom meets the bottom of the band, and the second pass
    // places it there. Two measures of height 20 in a band of 60 reach 40 at first, so the top
    // becomes 20 and the buttons fill 20 to 60.
    measures.Bounds.Top += fields_band_height_ - extent_.Y;
    stacked = LayoutButtons(measures, measures.Bounds.Left, measures.Bounds.Top, true, true);
    extent_ = {std::max(extent_.X, stacked.X), std::max(extent_.Y, stacked.Y)};
  }
  extent_.Y -= 1;
}

int32_t TCubeGridAxis::DropButtonWidth(const TCubeGridAxisColumn& column) const {
  if (&column.Area() != &FieldsArea() || grid_->ListLayout()) return 0;
  const int index = column.Index();
  // This test comes before the boundary test, so the last button gets the wider zone when all
  // levels show. With 3 fields, level -1 or 3 gives 7 on button 2, while level 2 gives 5 on
  // buttons 1 and 2 and 0 on button 0.
  if (index == FieldCount() - 1 && (detail_level_ == -1 || detail_level_ == FieldCount())) return kLastMarkerZone;
  if (index == 0 && detail_level_ == 0) return kLastMarkerZone;
  if (index == detail_level_ - 1 || index == detail_level_) return kBoundaryMarkerZone;
  return 0;
}

int32_t TCubeGridAxis::HeaderIndexAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0) return -1;
  for (size_t i = 0; i < cell_rects_.size(); ++i) {
    const TRect& r = cell_rects_[i];
    const bool inside = IsRowAxis() ? y >= r.Top && y < r.Bottom && x < Width()
                                    : x >= r.Left && x < r.Right && y < Height();
    // Empty rectangles are skipped. Adding first_visible_ turns the position on screen into a
    // section index: rectangle 2 with section 10 first is section 12.
    if (inside && r.Right > r.Left) return static_cast<int32_t>(i) + first_visible_;
  }
  return -1;
}

void TCubeGridAxis::HoverFromContent(int32_t x, int32_t y) {
  SetHotIndex(x < 0 || y < 0 ? -1 : HeaderIndexAt(x, y + fields_band_height_));
}

void TCubeGridAxis::SetHotIndex(int32_t index) {
  // Moves within one header stop here and cause no repaint.
  if (index == hot_index_) return;
  InvalidateHeader(hot_index_);
  hot_index_ = index;
  InvalidateHeader(index);
  grid_->Content().Invalidate();
}

void TCubeGridAxis::InvalidateHeader(int32_t index) {
  const int32_t i = index - first_visible_;
  // The index counts sections, so a header scrolled out of view has no rectangle and nothing to
  // repaint.
  if (index < 0 || i < 0 || i >= static_cast<int32_t>(cell_rects_.size())) return;
  const TRect& r = cell_rects_[static_cast<size_t>(i)];
  if (!IsRowAxis()) return InvalidateArea({r.Left, 0, r.Right, Height()});
  InvalidateArea({0, r.Top, Width(), r.Bottom});
  TkuvCubeGridContent& content = grid_->Content();
  // The content starts below the fields band, so the band is taken off here, the reverse of what
  // HoverFromContent adds.
  const int32_t top = r.Top - fields_band_height_;
  content.InvalidateArea({0, top, content.Width(), top + r.Height()});
}

bool TCubeGridAxis::HitBorder(int32_t x, int32_t y, THit& hit) const {
  for (const auto& area : areas_) {
    for (int i = 0; i < area->Count(); ++i) {
      const TRect& b = area->Columns(i).Bounds;
      if (!PointInRect(b, x, y)) continue;
      // Near its right edge a point belongs to this column, near its left edge to the previous
      // one. Offset is the distance from the cursor to the line, which keeps the line on the
      // border wherever it was grabbed. For a border at 100 inside the area, x = 98 gives offset 1
      // and x = 101 gives -2; both put the line at 99.
      if (b.Right - x <= kBorderSlack) {
        const bool inside = b.Right < area->Bounds.Right;
        hit = {i, b.Right - x - (inside ? 1 : 0), x, y, area->Kind(), 1};
        return true;
      }
      if (i > 0 && b.Left >= x - kBorderSlack && b.Left <= x) {
        hit = {i - 1, area->Columns(i - 1).Bounds.Right - x - 1, x, y, area->Kind(), 1};
        return true;
      }
    }
  }
  // Row borders are tried only after the column borders, with two pixels of play on either side of
  // a cell's bottom.
  for (const TRect& r : cell_rects_) {
    if (r.Left <= x && x <= r.Right && r.Bottom - 2 <= y && y <= r.Bottom + 2) {
      hit = {0, r.Bottom - y, x, y, 0, 2};
      return true;
    }
  }
  return false;
}

bool TCubeGridAxis::ShowsLevelMarker() const {
  return !(orientation_ == kColumnAxis && grid_->DisplayMode() == TkuvCubeGrid::kTableMode);
}

void TCubeGridAxis::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // Clearing the hit also forgets where an earlier tracking line was drawn.
  hit_ = {};
  marker_drag_ = -1;
  // The marker lies over the edge of a button, so it is tested before the borders; otherwise such
  // a press would start a column resize.
  if (ShowsLevelMarker() && PointInRect(marker_rect_, x, y)) {
    // Starting from the current count means that a release without movement shows the same levels;
    // -1 with 3 fields is then stored as 3.
    marker_drag_ = VisibleLevelCount();
    Invalidate();
    return;
  }
  if (HitBorder(x, y, hit_)) {
    DrawTrackingLine(x, y);
    tracking_ = true;
    return;
  }
  if (grid_->CanFocus()) grid_->SetFocus();
  TCubeGridPane::MouseDown(button, shift, x, y);
}

void TCubeGridAxis::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCubeGridPane::MouseMove(shift, x, y);
  grid_->NoteMouseMove();
  // Hover is followed only while no drag is running, so hot states don't change under a border or
  // marker drag.
  if (!tracking_ && marker_drag_ < 0) {
    const int32_t index = HeaderIndexAt(x, y);
    const TCubeGridAxisColumn* column = nullptr;
    for (const auto& area : areas_) {
      TAreaHit hit;
      if (area->ColumnAt(x, y, hit)) {
        column = &area->Columns(hit.Index);
        break;
      }
    }
    if (column != hot_column_) Invalidate();
    SetHotIndex(index);
    hot_column_ = column;
    hot_timer_->SetEnabled(column != nullptr);
    return;
  }
  if (tracking_) {
    // Only the coordinate across the border matters. Moving along the line leaves it drawn as it
    // is.
    if (hit_.Kind == 1 ? x != hit_.LineX : y != hit_.LineY) {
      EraseTrackingLine();
      DrawTrackingLine(x, y);
    }
    return;
  }
  TCubeGridAxisArea& fields = FieldsArea();
  for (int i = 0; i < fields.Count(); ++i) {
    const TRect& b = fields.Columns(i).Bounds;
    if (!PointInRect(b, x, y)) continue;
    // The left half of button i means i visible levels, the right half i + 1. With 3 fields the
    // range runs from 0 for none to 3 for all, and a point outside the buttons keeps the last
    // boundary.
    const int32_t boundary = i + (x >= (b.Left + b.Right) / 2 ? 1 : 0);
    if (boundary != marker_drag_) {
      marker_drag_ = boundary;
      Invalidate();
    }
    return;
  }
}

void TCubeGridAxis::DrawTrackingLine(int32_t x, int32_t y) {
  // The line runs across the whole grid, so the pane's position turns pane coordinates into those
  // of the grid.
  const TRect at = BoundsRect();
  const TRect client = grid_->ClientRect();
  if (hit_.Kind == 1) {
    const int32_t lineX = at.Left + x + hit_.Offset;
    grid_->InvertLine({lineX, client.Top}, {lineX, client.Bottom});
  } else {
    const int32_t lineY = at.Top + y + hit_.Offset;
    grid_->InvertLine({client.Left, lineY}, {client.Right, lineY});
  }
  hit_.LineShown = true;
  // The point is stored without the offset, so that EraseTrackingLine can pass it back and invert
  // exactly the same line.
  hit_.LineX = x;
  hit_.LineY = y;
}

void TCubeGridAxis::EraseTrackingLine() {
  if (!hit_.LineShown) return;
  // Inverting the same line a second time restores the pixels. DrawTrackingLine sets LineShown
  // again, so the flag must be cleared after the call.
  DrawTrackingLine(hit_.LineX, hit_.LineY);
  hit_.LineShown = false;
}

void TCubeGridAxis::DblClick() {
  TCubeGridPane::DblClick();
  if (grid_->OnDblClick) grid_->OnDblClick(grid_);
}

void TCubeGridAxis::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_SETCURSOR: {
      const TPoint p = PointFromLParam(message.LParam);
      THit hit;
      if (!tracking_ && !PointInRect(marker_rect_, p.X, p.Y))
        SetCursor(!HitBorder(p.X, p.Y, hit) ? crDefault : hit.Kind == 1 ? crHSplit : crVSplit);
      break;
    }
    case WM_MOUSELEAVE:
    case WM_CANCELMODE:
      TCubeGridPane::WndProc(message);
      // No button or header contains (-1, -1), so outside a drag this move clears the hot header
      // and button and stops the timer.
      Perform(WM_MOUSEMOVE, 0, MakeLParam(-1, -1));
      return;
    default: break;
  }
  TCubeGridPane::WndProc(message);
}

void TCubeGridAxis::HotTick() {
  if (!hot_column_) {
    hot_timer_->SetEnabled(false);
    return;
  }
  // The button's bounds and the cursor are both brought into the parent's coordinates before they
  // are compared.
  const TRect shown = hot_column_->Bounds.Offset(BoundsRect().Left, BoundsRect().Top);
  const TPoint cursor = Parent() ? Parent()->ScreenToClient(CursorPos()) : CursorPos();
  if (PointInRect(shown, cursor.X, cursor.Y)) return;
  Perform(WM_MOUSEMOVE, 0, MakeLParam(-1, -1));
}

void TCubeGridAxis::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The end of a border or marker drag is not a release on a button's arrow.
  if (!tracking_ && marker_drag_ < 0) return TCubeGridPane::MouseUp(button, shift, x, y);
  if (!tracking_) {
    const int32_t level = marker_drag_;
    // The drag ends before the level is set, since a repaint during the rebuild would otherwise
    // still show the marker as dragged.
    marker_drag_ = -1;
    SetDetailLevel(level);
    // The rebind may change which fields the view names; laying out again updates the Hidden flags
    // that place the marker.
    Relayout();
    Invalidate();
    return;
  }
  tracking_ = false;
  EraseTrackingLine();
  if (hit_.Kind == 1) {
    TCubeGridAxisArea& area = Areas(hit_.Area);
    TCubeGridAxisColumn& column = area.Columns(hit_.Index);
    // The new size runs from the column's left edge to the tracked line: left 100, x 248 and
    // offset 2 give 150.
    const int32_t size = x + hit_.Offset - column.Bounds.Left;
    if (IsRowAxis() && &area == &MeasuresArea()) {
      measure_band_size_ = size;
      // The band has been sized, not a column. Switching to area 0 makes the pane's width below
      // the fields' total plus the new band.
      hit_.Area = 0;
    } else {
      column.SetWidth(size);
    }
    SetWidth(Areas(hit_.Area).TotalWidth() + measure_band_size_);
  } else if (hit_.Kind == 2 && IsRowAxis()) {
    // The distance dragged is added to the cell size, with one header height as the minimum. From
    // 30, a drag of 12 down gives 42; with header height 20, a drag of 20 up gives 20, not 10.
    SetCellSize(std::max(CellSize() + (y - hit_.StartY), HeaderHeight()));
  }
  grid_->SizesChanged();
  Invalidate();
}

THeaderGeometry TCubeGridAxis::Geometry() const {
  THeaderGeometry g;
  g.RowAxis = IsRowAxis();
  g.PaneWidth = Width();
  // Row headers stop above the strip at the bottom, the same limit that clips the measure captions
  // in PaintTo.
  g.PaneHeight = Height() - (IsRowAxis() ? BottomReserve : 0);
  g.CellSize = CellSize();
  g.VisibleLevels = VisibleLevelCount();
  g.Position = IsRowAxis() ? grid_->VertScrollBar().Position() : grid_->HorzScrollBar().Position();
  g.FieldsBandHeight = fields_band_height_;
  g.MeasureBandSize = measure_band_size_;
  g.ListLayout = grid_->ListLayout();
  TkuvAxis* view = GetViewAxis();
  g.ShowsSubtotals = view && view->ShowSubtotals();
  for (int i = 0; i < FieldCount(); ++i) {
    const TCubeGridAxisColumn& column = FieldsArea().Columns(i);
    // Levels follow one another sideways on the row axis and downwards on the column axis, so the
    // size that counts is the width or the height.
    g.LevelSizes.push_back(IsRowAxis() ? column.Width() : column.Height());
  }
  g.LevelTotal = IsRowAxis() ? FieldsArea().TotalWidth() : FieldsArea().TotalHeight();
  return g;
}

void TCubeGridAxis::PaintTo(TDeviceContext& dc) {
  if (!adapter_) adapter_ = new TGridControlAdapter(this, grid_->Painter());
  TCanvas canvas(&dc);
  canvas.Font = grid_->Font();
  const int32_t h = HeaderHeight();
  // On the row axis the background ends one header height early, where the line of field buttons
  // begins.
  const int32_t band = IsRowAxis() ? fields_band_height_ - h : fields_band_height_;
  DrawCellCaption(*adapter_, canvas, {0, 0, Width(), band}, 0, false, false, false, false, false, false, false, true,
                  true, 0, 0, "");
  TkuvAxis* view = GetViewAxis();
  if (view && (FieldCount() > 0 || MeasuresArea().Count() > 0)) {
    canvas.Brush.Color = clWindow;
    canvas.FillRect({0, fields_band_height_, Width(), Height()});
    if (!IsRowAxis())
      for (int i = 0; i < FieldCount(); ++i)
        DrawCellCaption(*adapter_, canvas, {0, fields_band_height_ + i * h, Width(), fields_band_height_ + (i + 1) * h},
                        0, false, false, false, false, false, false, false, false, false, i, 0, "");
    const THeaderLayout layout = LayoutHeaderCells(*view, Geometry());
    // The rectangles and the first visible section must come from the same layout, because
    // HeaderIndexAt adds them together.
    cell_rects_ = layout.CellRects;
    first_visible_ = layout.FirstVisibleSection;
    THeaderPaintOptions options;
    options.RowAxis = IsRowAxis();
    options.ListLayout = grid_->ListLayout();
    options.ShowSelection = grid_->DisplayMode() == TkuvCubeGrid::kTableMode;
    options.Selection = Selection;
    options.HotSection = hot_index_;
    for (int i = 0; i < FieldCount(); ++i)
      options.LevelCellKinds.push_back(static_cast<uint8_t>(FieldsArea().Columns(i).CellKind()));
    options.VerticalFont = &grid_->VerticalFont();
    PaintHeaderCells(*adapter_, canvas, *view, layout, options);
    // A row's measure captions and scales stay beside the rows, above the scale strip.
    dc.SaveDC();
    if (IsRowAxis()) dc.IntersectClipRect({0, fields_band_height_, Width(), Height() - BottomReserve});
    PaintMeasureCaptions(canvas, layout, *view);
    dc.RestoreDC();
  } else {
    canvas.Brush.Color = grid_->ListLayout() ? clWindow : clBtnFace;
    canvas.FillRect({0, 0, Width(), Height()});
  }
  // The buttons are painted after the headers, so they stay on top where the two overlap.
  if (fields_band_height_ > 0) PaintButtons(canvas);
}

void TCubeGridAxis::PaintMeasureCaptions(TCanvas& canvas, const THeaderLayout& layout, TkuvAxis& view) {
  const TCubeGridAxisArea& measures = MeasuresArea();
  const int count = measures.Count();
  if (count == 0 || measure_band_size_ == 0) return;
  const bool table = grid_->DisplayMode() == TkuvCubeGrid::kTableMode;
  for (const THeaderCell& cell : layout.Cells) {
    // A section can have several header cells; only its last one carries the captions, so each set
    // is drawn once.
    if (!cell.LastOfSection) continue;
    const TRect& c = cell.Cell;
    if (IsRowAxis() && !table) {
      PaintValueScales(canvas, {c.Right, c.Top, Width(), c.Bottom}, view.Section(cell.Section).LevelCount());
      continue;
    }
    for (int j = 0; j < count; ++j) {
      const TCubeGridAxisColumn& column = measures.Columns(j);
      TRect r;
      if (IsRowAxis()) {
        // Multiplying before dividing leaves no gap between the slices: a height of 100 for 3
        // measures splits at 33 and 66 and ends at 100.
        r = {c.Right, c.Top + c.Height() * j / count, Width(), c.Top + c.Height() * (j + 1) / count};
      } else {
        int32_t left = c.Left;
        for (int k = 0; k < j; ++k) left += measures.Columns(k).Width();
        r = {left, c.Bottom, left + column.Width(), c.Bottom + measure_band_size_};
      }
      DrawCellCaption(*adapter_, canvas, r, 0, false, false, false, false, false, true, false, false, false, j,
                      IsRowAxis() ? 0 : 2, column.Caption());
    }
  }
  if (IsRowAxis() && !table && grid_->CompactMode()) PaintCompactCaptions(canvas);
}

void TCubeGridAxis::PaintValueScales(TCanvas& canvas, const TRect& band, int32_t level) {
  // A section whose level has no computed ranges gets no scale.
  if (level < 0 || level >= static_cast<int32_t>(LevelRanges.size())) return;
  const TAxisLevelRange& ranges = LevelRanges[static_cast<size_t>(level)];
  const int32_t n = static_cast<int32_t>(ranges.size());
  for (int32_t j = 0; j < n; ++j)
    DrawRowValueScale(canvas, {band.Left, band.Top + band.Height() * j / n, band.Right,
                               band.Top + band.Height() * (j + 1) / n},
                      ranges[static_cast<size_t>(j)], grid_->CompactMode(),
                      PlotInset(grid_->Content().EffectiveDisplayMode()));
}

void TCubeGridAxis::PaintCompactCaptions(TCanvas& canvas) {
  canvas.Font = grid_->VerticalFont();
  canvas.Font.Color = clBlack;
  canvas.Brush.Color = clWindow;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  const TCubeGridAxisArea& measures = MeasuresArea();
  const int32_t middle = (Height() - BottomReserve) / 2;
  for (int i = 0; i < measures.Count(); ++i) canvas.TextOut(0, middle, measures.Columns(i).Caption());
  // The same canvas goes on to paint the buttons, so the grid's font is put back.
  canvas.Font = grid_->Font();
}

void TCubeGridAxis::PaintButtons(TCanvas& canvas) {
  for (const auto& area : areas_) {
    const bool fields = area.get() == &FieldsArea();
    for (int i = 0; i < area->Count(); ++i) {
      const TCubeGridAxisColumn& column = area->Columns(i);
      TRect r = column.Bounds;
      bool last = false, first = fields && i == 0 && IsRowAxis();
      if (!fields) {
        last = i == area->Count() - 1;
        first = grid_->IsMatrixList() || (i == 0 && IsRowAxis());
        r.Right = std::max(r.Right, r.Left + column.Width());
      }
      DrawCellCaption(*adapter_, canvas, r, 0, false, false, false, false, column.FieldName == grid_->FilteredField(),
                      true, &column == hot_column_, last, first, i, 2, column.Caption());
    }
  }
  PaintMarker(canvas);
}

void TCubeGridAxis::PaintMarker(TCanvas& canvas) {
  TCubeGridAxisArea& fields = FieldsArea();
  // Cleared first, so that a list layout or an axis without fields keeps no old marker rectangle.
  marker_rect_ = {};
  if (grid_->ListLayout() || fields.Count() == 0) return;
  int32_t position = marker_drag_;
  if (position < 0) {
    // At rest the marker stands before the first hidden field that follows a visible one, or else
    // at the end. With 4 fields and the last two hidden, it stands at 2.
    position = fields.Count();
    for (int i = 1; i < fields.Count(); ++i)
      if (fields.Columns(i).Hidden && !fields.Columns(i - 1).Hidden) {
        position = i;
        break;
      }
  }
  const TRect& first = fields.Columns(0).Bounds;
  int32_t left;
  // The marker starts at the left edge for level 0, is centred on the border between two buttons,
  // and ends at the right edge of the last button for the full level, all before the shift below.
  if (position <= 0) left = first.Left;
  else if (position < fields.Count()) left = fields.Columns(position).Bounds.Left - kMarkerWidth / 2;
  else left = fields.Columns(fields.Count() - 1).Bounds.Right - kMarkerWidth;
  marker_rect_ = {left, first.Top + kMarkerInset, left + kMarkerWidth, first.Bottom - kMarkerInset};
  // The rectangle is set even where no marker is drawn; MouseDown asks ShowsLevelMarker before it
  // uses it.
  if (!ShowsLevelMarker()) return;
  marker_rect_ = marker_rect_.Offset(kMarkerShift, 0);
  const TRect& m = marker_rect_;
  canvas.Brush.Color = marker_drag_ >= 0 ? clHighlight : clBtnFace;
  canvas.Pen.Color = clBtnShadow;
  // The 4 is half of kMarkerWidth, which puts the downward tip in the middle.
  canvas.Polygon({{m.Left, m.Top}, {m.Right, m.Top}, {m.Right, m.Bottom - 4}, {m.Left + 4, m.Bottom}, {m.Left, m.Bottom - 4}});
}

TCubeGridAxis::TDropPlace TCubeGridAxis::DropPlaceAt(const std::string& name, int32_t x, int32_t y) {
  TDropPlace place = ColumnDropPlace(areas_, x, y);
  const bool measure = grid_->FactIndex(name) >= 0;
  TCubeGridAxisArea* wanted = place.Area;
  // A measure over no area, or over area 0 or 1, goes to the measures area; areas of kind 2 and
  // above keep it.
  if (measure && (!wanted || wanted->Kind() < 2)) wanted = &MeasuresArea();
  if (!measure && (!wanted || wanted == &MeasuresArea())) wanted = &FieldsArea();
  // The position and merge flag belonged to the area under the cursor, so a redirected field goes
  // to the end unmerged. A measure dropped on a field button is thus added after the last measure.
  if (wanted != place.Area) place = {wanted, -1, false};
  return place;
}

TCubeGridAxis::TDropPlace TCubeGridAxis::DropField(const std::string& name, TCubeGridAxisArea* source,
                                                   int sourceIndex, int32_t x, int32_t y) {
  const TDropPlace place = DropPlaceAt(name, x, y);
  grid_->MoveField(name, source, place.Merge, place.Position, source ? sourceIndex : -1, place.Area);
  return place;
}

void TCubeGridAxis::PaintColumn(TCanvas& canvas, const TCubeGridAxisColumn& column, const TRect& rect) {
  if (!adapter_) adapter_ = new TGridControlAdapter(this, grid_->Painter());
  canvas.Font = grid_->Font();
  DrawCellCaption(*adapter_, canvas, rect, 0, false, false, false, false, false, true, false, false, false,
                  column.Index(), 0, column.Caption());
}

void TCubeGridAxis::DropFrom(ICubeGridDragSource& source, TCubeGridPane* pane, int32_t x, int32_t y) {
  std::string name;
  source.GetDraggedFieldName(name);
  if (name.empty()) return;
  if (auto* axis = dynamic_cast<TCubeGridAxis*>(pane)) {
    TCubeGridAxisArea* from = axis->DragArea();
    DropField(name, from, axis->DragIndex(), x, y);
    // The axis that the field came from, which may be this pane or the other one, is told that its
    // area has changed.
    if (from) axis->AreaChanged(*from);
    return;
  }
  // A source that is not a header pane has no area to take the field from; it learns of the drop
  // through DroppedOn instead.
  const TDropPlace place = DropField(name, nullptr, -1, x, y);
  source.DroppedOn(this);
  if (place.Area) AreaChanged(*place.Area);
}

void TCubeGridAxis::SaveToXML(MDModel::TXmlElement element) const {
  SaveHeaderPaneLayout(element, orientation_, detail_level_, areas_);
}

// The member is set directly, not through SetDetailLevel, so loading does not rebind or rebuild
// the grid.
void TCubeGridAxis::LoadFromXML(MDModel::TXmlElement element) { detail_level_ = ReadDetailLevel(element); }

}  // namespace kuv
