/*
 * Stacks areas one below another and paints, in the visible ones, a caption and a key of values.
 * Relayout stores Bounds and ColumnsHeight in the areas and PaintArea reads them later, so a
 * change of columns or values needs a layout before the next paint. Bounds are kept unscrolled,
 * and painting subtracts the bar's position. A drop runs through DropPlaceAt, then the grid's
 * MoveField, then a new layout, because MoveField has to change the columns before they are
 * measured.
 */
#include "reports/dashboards/grid/cube_grid_legend.h"

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/grid/axis_labels.h"
#include "reports/dashboards/grid/chart_palette.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/cube_grid_axis.h"
#include "reports/dashboards/grid/cube_grid_defaults.h"
#include "reports/dashboards/grid/gp_rect.h"
#include "reports/dashboards/grid/header_cell.h"
#include "reports/dashboards/grid/header_pane_layout.h"
#include "reports/dashboards/grid/kpi_shapes.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {

namespace {

constexpr int32_t kLegendInset = 6;
constexpr int32_t kEntryLine = 20;
// An area without columns or values still gets this height, so its Bounds remain a target that
// ColumnDropPlace can find.
constexpr int32_t kAreaMinHeight = 32;
constexpr int32_t kAreaGap = 8;
constexpr int32_t kSwatchTextOffset = 20;

struct TLegendAreaKind {
  const char* Caption;
  bool AcceptsMeasure;
};
// Indexed by the area constants of TCubeGridLegend, so the order here must follow their numbers.
constexpr TLegendAreaKind kLegendAreas[TCubeGridLegend::kAreaCount] = {
    {"Detalhes", false}, {"", false}, {"Cor", true}, {"Forma", false}, {"Tamanho", true}, {"Medidas", true}};

bool HoldsMeasure(const TCubeGridAxisArea& area) {
  for (int i = 0; i < area.Count(); ++i)
    if (area.IsMeasure(i)) return true;
  return false;
}

// Runs clockwise from the left end of the top edge. Angles count with 90 pointing up, so the first
// corner goes from 90 down to 0. A radius of 0 gives a plain rectangle, which PaintArea uses for
// the caption box.
TPath RoundedRect(const TRect& r, double radius) {
  TPath path;
  path.MoveTo(r.Left + radius, r.Top)
      .LineTo(r.Right - radius, r.Top)
      .Arc(r.Right - radius, r.Top + radius, radius, 90, -90)
      .LineTo(r.Right, r.Bottom - radius)
      .Arc(r.Right - radius, r.Bottom - radius, radius, 0, -90)
      .LineTo(r.Left + radius, r.Bottom)
      .Arc(r.Left + radius, r.Bottom - radius, radius, 270, -90)
      .LineTo(r.Left, r.Top + radius)
      .Arc(r.Left + radius, r.Top + radius, radius, 180, -90)
      .Close();
  return path;
}

}  // namespace

// The width is set last, so that a layout it may cause finds the areas in place.
TCubeGridLegend::TCubeGridLegend(TkuvCubeGrid& grid) : TCubeGridPane(grid) {
  HorzBar().SetVisible(false);
  VertBar().SetVisible(false);
  for (int i = 0; i < kAreaCount; ++i) {
    auto area = std::make_unique<TCubeGridDetailArea>(this, static_cast<uint8_t>(i), kLegendAreas[i].AcceptsMeasure);
    area->SetCaption(kLegendAreas[i].Caption);
    area->SetVisible(i != kHiddenArea);
    areas_.push_back(std::move(area));
  }
  SetWidth(kDefaultWidth);
}

// The areas were given a pointer to this legend, so they are destroyed here, while it is still
// whole, and not after the body has ended.
TCubeGridLegend::~TCubeGridLegend() {
  Destroying();
  areas_.clear();
}

// The cast holds because the constructor puts nothing but TCubeGridDetailArea objects in the list.
// An index out of range, negative ones included, makes at() throw.
TCubeGridDetailArea& TCubeGridLegend::DetailArea(int i) const {
  return static_cast<TCubeGridDetailArea&>(*areas_.at(static_cast<size_t>(i)));
}

void TCubeGridLegend::PrepareColumns() {
  if (!grid_->Active()) return;
  for (const auto& area : areas_)
    for (int i = 0; i < area->Count(); ++i) area->Columns(i).Initialize();
}

void TCubeGridLegend::SetCompact(bool value) {
  compact_ = value;
  UpdateAreaVisibility();
}

void TCubeGridLegend::UpdateAreaVisibility() {
  // The hidden area is skipped and so keeps the state the constructor gave it. The layout must
  // follow, since LayoutPass leaves out invisible areas.
  for (int i = 0; i < kAreaCount; ++i)
    if (i != kHiddenArea) areas_[size_t(i)]->SetVisible(!compact_ || areas_[size_t(i)]->Count() > 0);
  Relayout();
}

void TCubeGridLegend::BoundsChanged() {
  TCubeGridPane::BoundsChanged();
  Relayout();
}

void TCubeGridLegend::AreaChanged(TCubeGridAxisArea&) {
  Relayout();
  Invalidate();
}

void TCubeGridLegend::InitializeColumn(TCubeGridAxisColumn& column) {
  TkuvCube* cube = grid_->Cube();
  // Without a cube, or for a field its schema does not know, the column keeps the values it has.
  if (!cube || cube->Schema().IndexOf(column.FieldName) < 0) return;
  const TKUVSymbolDef& def = cube->Schema().SymbolByName(column.FieldName);
  column.SetHeight(TkuvCubeGrid::kHeaderHeight);
  column.SetCaption(def.GetCaption());
  column.SetDataType(def.DataType());
  // A size of 30 gives 150 pixels, while 20 or less gives 100. The caption can still widen this
  // below: one of 160 pixels makes the column 166.
  column.SetWidth(def.Size() > 20 ? def.Size() * 5 : 100);
  TDeviceContext& dc = grid_->MeasureDC();
  // The measuring context is shared through the grid, so the font must be set before the text is
  // measured.
  dc.State().Font = grid_->Font();
  column.CaptionWidth = dc.TextExtent(column.Caption()).X;
  if (column.Width() < column.CaptionWidth + 6) column.SetWidth(column.CaptionWidth + 6);
}

// Places the visible areas from the top for the given width. If a header row were 20 pixels, a
// non-compact area at 0 with one line of buttons and three plain values would end its buttons at
// 40, get a ColumnsHeight of 46 and a height of 106, and the next area would start at 114.
void TCubeGridLegend::LayoutPass(int32_t width, int32_t& total) {
  const int32_t rowHeight = TkuvCubeGrid::kHeaderHeight;
  int32_t y = 0;
  for (const auto& held : areas_) {
    auto& area = static_cast<TCubeGridDetailArea&>(*held);
    if (!area.Visible()) continue;
    // The bottom is provisional: LayoutArea reads only the left and right edges, and the final
    // height is known after it.
    area.Bounds = {kLegendInset, y, width, y};
    const int32_t top = y;
    if (!compact_) y += rowHeight;
    // A button is at least as wide as its caption plus one row height. LayoutArea uses only the X
    // of this answer, as buttons are one row high.
    const TPoint reached = LayoutArea(area, {kLegendInset, y}, false, true, rowHeight, [rowHeight](const TCubeGridAxisColumn& c) {
      return TPoint{std::max(rowHeight + c.CaptionWidth, c.Width()), c.CaptionHeight};
    });
    // Taking the larger of the two keeps the caption row counted when the area has no columns. The
    // 6 pixels separate the buttons from the first value.
    area.ColumnsHeight = std::max(reached.Y, y) - top + (area.ValueCount() > 0 ? 6 : 0);
    const int32_t lines = area.ValueCount() * (area.SingleMeasure().empty() ? 1 : 2);
    const int32_t height = std::max(area.ColumnsHeight + lines * rowHeight, kAreaMinHeight);
    area.Bounds.Bottom = top + height;
    // The whole area, then the gap: entries never run under the next caption.
    y = top + height + kAreaGap;
  }
  // The gap after the last visible area is counted too, so the bar can appear slightly before the
  // last entry is cut off.
  total = y;
}

void TCubeGridLegend::Relayout() {
  int32_t total = 0;
  VertBar().SetVisible(false);
  LayoutPass(Width(), total);
  // Too tall: again beside the scroll bar.
  VertBar().SetVisible(total > Height());
  // The bar must already be visible when ClientWidth is read. The narrower pass can wrap more
  // buttons, so it replaces the total that sets the bar's range: 500 pixels of areas in a height
  // of 300 scroll by up to 200.
  if (VertBar().Visible()) LayoutPass(ClientWidth(), total);
  VertBar().SetMax(total - Height());
  VertBar().SetSmallChange(TkuvCubeGrid::kHeaderHeight);
}

TPaneDropPlace TCubeGridLegend::DropPlaceAt(const std::string& name, int32_t x, int32_t y) const {
  TPaneDropPlace place = ColumnDropPlace(areas_, x, y);
  // Fields that are not measures keep the place found. For a measure the position under the
  // pointer is dropped, and moving it inside its own area is refused, because that area still
  // holds it.
  if (!place.Area || grid_->FactIndex(name) < 0) return place;
  const auto* area = static_cast<const TCubeGridDetailArea*>(place.Area);
  if (!area->AcceptsMeasure || HoldsMeasure(*area)) return {};
  return {place.Area, -1, false};
}

bool TCubeGridLegend::DropField(const std::string& name, TCubeGridAxisArea* source, int sourceIndex, int32_t x,
                                int32_t y) {
  const TPaneDropPlace place = DropPlaceAt(name, x, y);
  if (!place.Area) return false;
  grid_->MoveField(name, source, place.Merge, place.Position, source ? sourceIndex : -1, place.Area);
  AreaChanged(*place.Area);
  return true;
}

void TCubeGridLegend::DropFrom(ICubeGridDragSource& source, TCubeGridPane* pane, int32_t x, int32_t y) {
  std::string name;
  source.GetDraggedFieldName(name);
  if (name.empty()) return;
  TCubeGridAxisArea* from = pane ? pane->DragArea() : nullptr;
  DropField(name, from, pane ? pane->DragIndex() : -1, x, y);
  // When the field came from this legend, DropField has already laid it out; another pane has to
  // be told about its own area.
  if (from && pane != this) pane->AreaChanged(*from);
}

void TCubeGridLegend::DroppedOn(TControl* target) {
  // Other targets leave the field where it is. The removal reads the pressed area and index, so it
  // must happen before the pane forgets them at the end of the drag.
  if (dynamic_cast<TCubeGridAxis*>(target)) RemoveDraggedColumn();
}

void TCubeGridLegend::PaintColumn(TCanvas& canvas, const TCubeGridAxisColumn& column, const TRect& rect) {
  TCubeGridPane::PaintColumn(canvas, column, rect);
  // Made on first use, here or in PaintTo, and kept for later paints.
  if (!adapter_) adapter_ = new TGridControlAdapter(this, IntfPtr<IPainter>(grid_->Painter()));
  DrawCellCaption(*adapter_, canvas, {rect.Left, rect.Top, rect.Right, rect.Bottom}, 0, false, true, false, false,
                  false, false, false, true, true, 0, 2, column.Caption());
}

void TCubeGridLegend::SaveToXML(MDModel::TXmlElement element) const { SavePaneAreas(element, areas_); }
void TCubeGridLegend::LoadFromXML(MDModel::TXmlElement element) { LoadPaneAreas(element, areas_); }

// Key values stand in the order of the area's columns and are joined with commas, so a key of 2023
// and Norte reads "2023,Norte". Without a cube the raw values are shown.
std::string TCubeGridLegend::EntryText(const TCubeGridDetailArea& area, const TCubeGridDetailValue& entry,
                                       int index) const {
  if (index == kMeasuresArea) return entry.Caption;
  std::string text;
  for (size_t i = 0; i < entry.Key.size(); ++i) {
    if (i > 0) text += ",";
    const std::string& field = area.Columns(static_cast<int>(i)).FieldName;
    text += grid_->Cube() ? grid_->Cube()->DisplayText(field, entry.Key[i]) : entry.Key[i].ToString();
  }
  return text;
}

void TCubeGridLegend::PaintArea(TCanvas& canvas, const TCubeGridDetailArea& area, int index) {
  TDeviceContext& dc = canvas.Selected();
  const int32_t v = VertBar().Position();
  const TRect bounds{area.Bounds.Left, area.Bounds.Top - v, area.Bounds.Right, area.Bounds.Bottom - v};
  dc.SaveDC();
  dc.SelectClipPath(std::make_shared<TPath>(RoundedRect(bounds, 4)));
  TRect box{bounds.Left, bounds.Top + 4, bounds.Right - 4, bounds.Top + 21};
  TPathBrush fill;
  fill.Color = kBackgroundShade;
  dc.FillPath(RoundedRect(box, 0), fill);
  dc.StrokePath(RoundedRect(box, 0), kLineShade, 255, 1);
  // Ends the rounded clip, which is meant for the caption box; the entries below are drawn without
  // it.
  dc.RestoreDC();
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font = grid_->Font();
  canvas.DrawText(area.Caption(), box, DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
  const bool single = !area.SingleMeasure().empty();
  // A single measure in the colour area needs room for its name and a gradient bar, so its entries
  // are 40 pixels apart and not 20.
  const int32_t line = single && index == kColourArea ? 2 * kEntryLine : kEntryLine;
  const int32_t x = bounds.Left;
  for (int i = 0; i < area.ValueCount(); ++i) {
    const int32_t y = bounds.Top + area.ColumnsHeight + i * line;
    // Entries run downwards, so the first one below the pane ends the loop, while one above it is
    // merely skipped.
    if (y >= ClientHeight()) break;
    if (y + line < 0) continue;
    const TCubeGridDetailValue& entry = area.GetValue(i);
    int32_t textLeft = x;
    if (!single && (index == kColourArea || index == kMeasuresArea)) {
      FillGPRect(dc, entry.Colour, {x, y, x + 17, y + 15});
      textLeft = x + kSwatchTextOffset;
    } else if (!single && index == kShapeArea) {
      canvas.Pen.Color = clBlack;
      // The shape follows from the entry's position in the list, so reordering the values changes
      // their shapes.
      DrawKpiShape(i, canvas, x + 4, 0.5, y);
      textLeft = x + kSwatchTextOffset;
    }
    canvas.Font.Color = clBlack;
    canvas.TextOut(textLeft, y, EntryText(area, entry, index));
    if (!single || index != kColourArea) continue;
    const TRect bar{x, y + 16, bounds.Right, y + 32};
    // The bar runs from white at the minimum to the entry's colour at the maximum, and each number
    // takes a text colour that contrasts with the end it stands on.
    dc.GradientFill(bar, clWhite, entry.Colour, true);
    canvas.Brush.Color = clBtnShadow;
    canvas.FrameRect(bar);
    // Cleared again after the frame, so that the numbers do not cover the gradient.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Points = 7;
    canvas.Font.Color = ContrastTextColor(clWhite);
    canvas.TextOut(x + 2, y + 20, FormatCompact(NiceValue(entry.Minimum)));
    const std::string maximum = FormatCompact(NiceValue(entry.Maximum));
    canvas.Font.Color = ContrastTextColor(entry.Colour);
    // Right-aligned by its measured width, which is why the small font has to be set before this.
    canvas.TextOut(bounds.Right - 3 - canvas.TextWidth(maximum), y + 20, maximum);
    // Without this the next entry's name would be drawn in 7 points.
    canvas.Font = grid_->Font();
  }
}

void TCubeGridLegend::PaintTo(TDeviceContext& dc) {
  if (!adapter_) adapter_ = new TGridControlAdapter(this, IntfPtr<IPainter>(grid_->Painter()));
  TCanvas canvas(&dc);
  canvas.Brush.Color = clWhite;
  canvas.FillRect({0, 0, Width(), Height()});
  TScrollableGraphicControl::PaintControl(dc);
  for (int i = 0; i < kAreaCount; ++i)
    if (areas_[size_t(i)]->Visible()) PaintArea(canvas, DetailArea(i), i);
  if (grid_->CompactMode()) return;
  // The grid's compact mode drops the frame altogether; the legend's own compact flag only makes
  // it white, the same as the background.
  canvas.Brush.Color = compact_ ? clWhite : clRed;
  canvas.FrameRect({0, 0, Width(), Height()});
}

}  // namespace kuv
