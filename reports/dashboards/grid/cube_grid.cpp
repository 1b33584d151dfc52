/*
 * Runs the cube grid control: it binds the fields on its row, column and legend panes to two views
 * of a cube, lays the panes out and paints them through a back buffer. A change of fields goes
 * through Rebind, which hands the field names to the views, and then Rebuild, which derives
 * ranges, cell sizes, the scale strip and pane positions from them. The main view holds the
 * visible levels and the detail view all fields, sharing the main view's slice. The cube has to be
 * set before the grid is made active. Longer changes run between BeginUpdate and EndUpdate, which
 * hold back painting.
 */
#include "reports/dashboards/grid/cube_grid.h"

#include <algorithm>

#include "platform/controls/input_events.h"
#include "platform/controls/messages.h"
#include "platform/controls/screen_cursor.h"
#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/screen.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/grid/chart_ranges.h"
#include "reports/dashboards/grid/cube_grid_defaults.h"
#include "reports/dashboards/grid/content_charts.h"
#include "reports/dashboards/grid/cube_grid_painter.h"
#include "reports/dashboards/grid/row_value_scale.h"
#include "reports/dashboards/grid/scale_strip.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {

namespace {

// How often HoverTick checks whether the cursor has left the grid.
constexpr uint32_t kHoverInterval = 30;
// The platform's WM_SETREDRAW: WParam 0 stops the window redrawing (it stays invalid), 1 lets it redraw.
constexpr uint32_t kSetRedrawMessage = 0x000B;

bool AreaHasColumns(const TCubeGridAxisArea& area) { return area.Count() > 0; }

// At most one field below the detail level and no measures.
bool IsSeries(const TCubeGridAxis& axis) {
  // Two fields with one visible level make a series (2 - 1 = 1); three with one visible do not. An
  // axis whose fields are all visible also passes, so callers that need a hidden field test for it
  // themselves.
  return axis.FieldCount() - axis.VisibleLevelCount() <= 1 && !AreaHasColumns(axis.MeasuresArea());
}

// The widest a series' cell grows for its labels to lie flat: longer labels
// stand up or are thinned out instead.
constexpr int32_t kWidestSeriesCell = 120;

// The largest measure count of a multi-measure column of the area, at least 1.
int32_t LargestMeasureCount(const TCubeGridAxisArea& area) {
  // Columns with a single measure do not raise the result, which callers use as a multiplier.
  int32_t m = 1;
  for (int i = 0; i < area.Count(); ++i)
    if (area.IsMeasure(i) && area.MeasureColumns(i).IsMultiMeasure())
      m = std::max(m, static_cast<int32_t>(area.MeasureColumns(i).MeasureCount()));
  return m;
}

}  // namespace

// Creates the panes and bars and wires their events. The axes exist before the content, and
// nothing is bound to a cube yet; that waits for SetActive.
TkuvCubeGrid::TkuvCubeGrid()
    : horz_scroll_bar_(std::make_unique<TGraphicScrollBar>()),
      vert_scroll_bar_(std::make_unique<TGraphicScrollBar>()),
      hover_timer_(std::make_unique<TTimer>()) {
  SetColor(clWhite);
  SetTabStop(true);
  TCanvasFont font = Font();
  font.Name = kCubeGridFontName;
  font.Points = kCubeGridFontSize;
  SetFont(font);
  SetParentFont(true);
  row_axis_ = std::make_unique<TCubeGridAxis>(*this, TCubeGridAxis::kRowAxis);
  column_axis_ = std::make_unique<TCubeGridAxis>(*this, TCubeGridAxis::kColumnAxis);
  content_ = std::make_unique<TkuvCubeGridContent>(*this);
  content_->SetColor(clWhite);
  legend_ = std::make_unique<TCubeGridLegend>(*this);
  legend_->SetVisible(false);
  content_title_ = std::make_unique<TkuvCubeGridContentTitle>(*this);
  content_title_->SetVisible(false);
  content_->OnRowScrollRequest = [this](TkuvCubeGridContent*, uint8_t hint) { ScrollRows(hint); };
  content_->OnColScrollRequest = [this](TkuvCubeGridContent*, uint8_t hint) { ScrollColumns(hint); };
  row_axis_->SetContainer(this);
  column_axis_->SetContainer(this);
  content_->SetContainer(this);
  legend_->SetContainer(this);
  content_title_->SetContainer(this);
  // Starting sizes only; AdjustAxisSizes works out the real ones from the panes' contents.
  row_axis_->SetWidth(HeaderHeight());
  column_axis_->SetBounds(0, -HeaderHeight(), 0, HeaderHeight());
  horz_scroll_bar_->SetHorizontal(true);
  horz_scroll_bar_->SetHeight(Screen().ScrollBarWidth);
  vert_scroll_bar_->SetWidth(Screen().ScrollBarWidth);
  for (TGraphicScrollBar* bar : {horz_scroll_bar_.get(), vert_scroll_bar_.get()}) {
    bar->SetContainer(this);
    bar->SetVisible(false);
    // Both bars report to one handler, which passes their positions on to the content.
    bar->OnChange = [this](TGraphicScrollBar*) { ScrollChanged(); };
  }
  // Off until the mouse moves over the grid; see NoteMouseMove.
  hover_timer_->SetEnabled(false);
  hover_timer_->SetInterval(kHoverInterval);
  hover_timer_->OnTimer = [this](TTimer*) { HoverTick(); };
}

// The views call back into the grid, so they are released here, while the grid's members still
// exist.
TkuvCubeGrid::~TkuvCubeGrid() {
  Destroying();
  FreeViews();
}

// Created at first use and then kept, with the grid holding a reference.
IPainter* TkuvCubeGrid::Painter() {
  if (!painter_) painter_ = IntfPtr<IPainter>(NewCOMObject<TCubeGridPainter>());
  return painter_.get();
}

// A one-pixel surface is enough, since it serves to measure text and not to draw; sizes can thus
// be computed before there is a window.
TDeviceContext& TkuvCubeGrid::MeasureDC() {
  if (!measure_dc_) measure_dc_ = std::make_unique<TCairoDC>(1, 1);
  return *measure_dc_;
}

// The detail view goes first because it works on the main view's slice and members. Each listener
// is removed before its view is deleted, so no callback arrives during the deletion.
void TkuvCubeGrid::FreeViews() {
  for (TkuvView** view : {&detail_view_, &main_view_}) {
    if (!*view) continue;
    (*view)->OnChange().Remove(&TkuvCubeGrid::ViewChanged, this);
    delete *view;
    *view = nullptr;
  }
}

void TkuvCubeGrid::SetCube(TkuvCube* cube) {
  // Deactivating first frees the views while the cube they came from is still the current one. The
  // grid stays inactive afterwards; the caller has to activate it again.
  SetActive(false);
  cube_ = cube;
}

// Calls nest: just the outermost one stops redrawing, through the message that WndProc handles.
void TkuvCubeGrid::BeginUpdate() {
  if (update_count_++ == 0 && HandleAllocated()) Perform(kSetRedrawMessage, 0);
}

void TkuvCubeGrid::EndUpdate() {
  // An unmatched call is ignored, so the counter cannot go below zero. Only the last of nested
  // calls turns drawing on again and repaints.
  if (update_count_ == 0 || --update_count_ > 0) return;
  if (HandleAllocated()) Perform(kSetRedrawMessage, 1);
  Invalidate();
}

// Shows or hides the panes according to what their areas hold, then either loads the views or
// drops them together with the cached cells.
void TkuvCubeGrid::SetActive(bool value) {
  BeginUpdate();
  // In title mode the content title takes the whole client area, so the column headers and the
  // content are hidden.
  const bool title = IsTitleMode();
  row_axis_->SetVisible(!IsRowMeasuresOnly());
  column_axis_->SetVisible(
      !title && (AreaHasColumns(column_axis_->FieldsArea()) || AreaHasColumns(column_axis_->MeasuresArea())));
  content_title_->SetVisible(title);
  content_->SetVisible(!title &&
                       (AreaHasColumns(row_axis_->MeasuresArea()) || AreaHasColumns(column_axis_->MeasuresArea())));
  try {
    if (value) {
      if (!cube_) throw Exception("The cube grid has no cube");
      RecalcCellSizes();
      active_ = true;
      Reload();
    } else {
      active_ = false;
      FreeViews();
      cell_cache_.Clear();
    }
  } catch (...) {
    // The update count has to be given back on failure too, or the grid would stay frozen.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Repeats the full path from fields to layout. The order matters: Rebuild measures what Rebind has
// bound, and the column axis height is adjusted to the finished headers.
void TkuvCubeGrid::Reload() {
  BeginUpdate();
  try {
    Rebind();
    Rebuild();
    UpdateTitleItems();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  active_ = true;
  AdjustColumnAxisHeight();
}

// Registered with both views; the first argument is the grid given at registration. The number of
// members may have changed, so the scroll ranges are computed again before the repaint.
void TkuvCubeGrid::ViewChanged(void* grid, void*, int32_t) {
  auto* self = static_cast<TkuvCubeGrid*>(grid);
  self->UpdateScrollBars();
  self->Invalidate();
}

// Divides one pane's fields between the views. With Year, Month and Day and two visible levels,
// the main axis gets Year and Month, the detail axis all three.
void TkuvCubeGrid::BindAxis(TCubeGridAxis& pane, TkuvAxis& mainAxis, TkuvAxis& detailAxis) {
  std::vector<std::string> mainFields, detailFields;
  const TCubeGridAxisArea& fields = pane.FieldsArea();
  const int visible = pane.VisibleLevelCount();
  for (int i = 0; i < fields.Count(); ++i) {
    detailFields.push_back(fields.Columns(i).FieldName);
    if (i < visible) mainFields.push_back(fields.Columns(i).FieldName);
  }
  mainAxis.SetFieldNames(mainFields);
  detailAxis.SetFieldNames(detailFields);
  // An axis without fields has nothing to total, whatever the setting says.
  const bool totals = !mainFields.empty() && show_totals_ != 0;
  for (TkuvAxis* axis : {&mainAxis, &detailAxis}) {
    axis->SetShowGrandTotal(totals);
    axis->SetShowSubtotals(totals);
  }
}

// Hands the panes' fields to the views, creating the views on first use. Needs a cube.
void TkuvCubeGrid::Rebind() {
  // Cached blocks are keyed by member values without field names, so entries from the former
  // fields could be mistaken for new ones.
  cell_cache_.Clear();
  content_->ClearBlocks();
  if (!main_view_) {
    main_view_ = &cube_->CreateView();
    main_view_->OnChange().Add(&TkuvCubeGrid::ViewChanged, this);
  }
  if (!detail_view_) {
    // On the main view's slice from the start: a slice of its own would copy the cube's records for nothing.
    detail_view_ = &cube_->CreateView(&main_view_->Slice());
    // Its members serve only a grid whose columns are a series: the table
    // reads its field names and its slice's levels.
    detail_view_->SetMembersOnDemand(true);
    // Where its axes hold the main view's fields, they hold its members too.
    detail_view_->SetMembersSource(main_view_);
    TkuvAxis& third = detail_view_->AddAxis();
    third.SetShowSubtotals(false);
    third.SetShowGrandTotal(false);
    detail_view_->OnChange().Add(&TkuvCubeGrid::ViewChanged, this);
  }
  // Both views stay in an update while their axes are emptied and refilled, since the state in
  // between belongs to no layout.
  main_view_->BeginUpdate();
  detail_view_->BeginUpdate();
  main_view_->SetFilter(nullptr);
  detail_view_->SetSlice(&main_view_->Slice());
  // Emptied first: a field moves between axes, and no axis may hold one the other still has.
  for (TkuvView* view : {main_view_, detail_view_})
    for (int32_t i = 0; i < view->AxisCount(); ++i) view->Axis(i).SetFieldNames({});
  BindAxis(*column_axis_, main_view_->ColumnAxis(), detail_view_->ColumnAxis());
  BindAxis(*row_axis_, main_view_->RowAxis(), detail_view_->RowAxis());
  // After both axes are bound: LegendDimensions reads their field names to leave out what they
  // already hold.
  detail_view_->Axis(2).SetFieldNames(LegendDimensions());
  // The main view finishes first, because the detail view may take its members from it.
  main_view_->EndUpdate();
  detail_view_->EndUpdate();
}

// Derives everything that depends on the bound fields, from the panes' columns to the scroll
// ranges. It does not touch the views' fields, so a moved measure needs only this.
void TkuvCubeGrid::Rebuild() {
  if (compact_mode_) Margins = {0, 0, 0, 10};
  row_axis_->PrepareColumns();
  column_axis_->PrepareColumns();
  legend_->PrepareColumns();
  content_->ClearBlocks();
  // The old positions refer to the former layout and could point past the new end.
  horz_scroll_bar_->SetPosition(0);
  vert_scroll_bar_->SetPosition(0);
  content_->HorzBar().SetPosition(0);
  content_->VertBar().SetPosition(0);
  ComputeChartRanges(*this);
  const bool rowMeasures = AreaHasColumns(row_axis_->MeasuresArea());
  // Height set aside for the measures' own band: none without row measures, and twice as much in a
  // matrix list as otherwise.
  row_axis_->SetMeasureBandSize(!rowMeasures ? 0 : IsMatrixList() ? 100 : 50);
  // The band separates measure captions from field headers, so it is needed only when the column
  // axis has both.
  const bool columnBand = AreaHasColumns(column_axis_->MeasuresArea()) && AreaHasColumns(column_axis_->FieldsArea());
  column_axis_->SetMeasureBandSize(columnBand ? HeaderHeight() : 0);
  scale_strip_height_ = 0;
  // True when each column field already has its header level and no measure sits on the axis,
  // leaving nothing for the strip to name.
  const bool nothingBelow = column_axis_->FieldCount() == column_axis_->VisibleLevelCount() &&
                            !AreaHasColumns(column_axis_->MeasuresArea());
  // A compact chart has no headers: its groups are named in the strip.
  const bool namedBelow = compact_mode_ && !list_layout_ && AreaHasColumns(column_axis_->FieldsArea());
  // A series chart's cells follow what the bound views hold (its labels).
  if (IsSeriesChart()) RecalcCellSizes();
  // Labels standing up take a tall strip; flat ones one line.
  const bool standing = IsColumnSeries() && (compact_mode_ || SeriesLabelsWidth(*this) > column_axis_->CellSize());
  // The strip is 70 high when labels stand up, 30 when they lie flat, and stays 0 for a plain
  // table. Whether they stand depends on the column cell size, so the sizes of a series chart had
  // to be computed before this.
  if ((compact_mode_ || display_mode_ != kTableMode) && (!nothingBelow || namedBelow))
    scale_strip_height_ = standing ? 70 : 30;
  // The row axis keeps the same height free at its bottom, so its rows end where the content's do.
  row_axis_->BottomReserve = scale_strip_height_;
  legend_->UpdateAreaVisibility();
  PlacePanes();
  row_axis_->FieldsArea().Recalc();
  column_axis_->FieldsArea().Recalc();
  UpdateScrollBars();
}

void TkuvCubeGrid::UpdateTitleItems() {
  if (!IsTitleMode()) return;
  const TCubeGridAxisArea& fields = row_axis_->FieldsArea();
  for (int i = 0; i < fields.Count(); ++i) {
    const TCubeGridAxisColumn& column = fields.Columns(i);
    // Tiles already there are kept as they are, so repeated reloads do not add a field twice.
    if (content_title_->IndexOfName(column.FieldName) >= 0) continue;
    TkuvCubeTitleItem& item = content_title_->Add();
    // Read after the tile was added, so the first tile gets 1, not 0.
    item.ColourIndex = content_title_->Count();
    item.Caption = column.Caption();
    item.Name = column.FieldName;
  }
  content_title_->PlaceTiles();
}

// The handler is called before the reload, so what it changes is already taken into account. An
// inactive grid just remembers the mode.
void TkuvCubeGrid::SetDisplayMode(int mode) {
  display_mode_ = static_cast<uint8_t>(mode);
  if (OnDisplayModeChange) OnDisplayModeChange(this, mode);
  if (active_) Reload();
}

void TkuvCubeGrid::SetShowTotals(uint8_t value) {
  show_totals_ = value;
  if (cube_ && active_) Reload();
}

void TkuvCubeGrid::SetListLayout(bool value) {
  list_layout_ = value;
  RecalcLayout();
}

bool TkuvCubeGrid::IsColumnSeries() const { return IsSeries(*column_axis_); }

// The case in which cells are sized by their labels and values: a chart, neither compact nor in
// list layout, whose columns form a series.
bool TkuvCubeGrid::IsSeriesChart() const {
  return display_mode_ != kTableMode && !compact_mode_ && !list_layout_ && IsColumnSeries();
}
bool TkuvCubeGrid::IsRowSeries() const { return IsSeries(*row_axis_); }

// Measures on the rows and nothing on the columns; SetActive hides the row axis then.
bool TkuvCubeGrid::IsRowMeasuresOnly() const {
  return AreaHasColumns(row_axis_->MeasuresArea()) && !AreaHasColumns(column_axis_->FieldsArea()) &&
         !AreaHasColumns(column_axis_->MeasuresArea());
}

bool TkuvCubeGrid::IsColumnMeasuresOnly() const {
  return AreaHasColumns(column_axis_->MeasuresArea()) && !AreaHasColumns(row_axis_->FieldsArea()) &&
         !AreaHasColumns(row_axis_->MeasuresArea());
}

// Tells whether a cell can hold more than one item, in which case the painter reads detail records
// instead of the view's cells. A legend field or measures on both axes are enough. Without a
// detail view its field count is taken as 0.
bool TkuvCubeGrid::HasMultiplePoints() const {
  const int detailFields = detail_view_ ? detail_view_->ColumnAxis().AxisFieldCount() : 0;
  for (int area : {TCubeGridLegend::kDetailsArea, TCubeGridLegend::kColourArea, TCubeGridLegend::kShapeArea,
                   TCubeGridLegend::kSizeArea})
    if (AreaHasColumns(legend_->DetailArea(area))) return true;
  return column_axis_->FieldsArea().Count() < detailFields ||
         (AreaHasColumns(row_axis_->MeasuresArea()) && AreaHasColumns(column_axis_->MeasuresArea()));
}

// Sets the width of column cells and the height of row cells, then lays both axes out again. List
// layout uses one fixed size for both.
void TkuvCubeGrid::RecalcCellSizes() {
  if (list_layout_) {
    row_axis_->SetCellSize(kListCellSize);
    column_axis_->SetCellSize(kListCellSize);
  } else {
    const bool bars = display_mode_ == 1 || display_mode_ == 2;
    const int32_t rowMeasureColumns = std::max(row_axis_->MeasuresArea().Count(), 1);
    const int32_t header = std::max(HeaderHeight(), 1);
    // Bars of several measures lie side by side and need room for each: with a header height of
    // 24, three measures on the row axis ask for a column 72 wide. Lines and shapes share the
    // space, so they count as one.
    const int32_t m = bars ? LargestMeasureCount(row_axis_->MeasuresArea()) : 1;
    int32_t columnCell = std::max(header * (IsMatrixList() ? rowMeasureColumns : m), kHeaderHeight);
    const int32_t m2 = bars ? LargestMeasureCount(column_axis_->MeasuresArea()) : 1;
    int32_t rowCell = std::max(header * (IsMatrixList() ? rowMeasureColumns : m2), kHeaderHeight);
    // Only enlarges what was computed above. Labels 80 wide give at least 80; labels 150 wide are
    // held to 120 and will stand up.
    if (IsSeriesChart()) {
      // A series' points stand a label apart, each named flat under its own.
      columnCell = std::max(columnCell, std::min(SeriesLabelsWidth(*this), kWidestSeriesCell));
      // Values run down a row: the row is as tall as its scale needs.
      if (display_mode_ != 2 && AreaHasColumns(row_axis_->MeasuresArea())) {
        TDeviceContext& dc = MeasureDC();
        // The font must be set before measuring, because the measuring context is shared and may
        // still hold another one.
        SetScaleLabelFont(dc.State().Font);
        rowCell = std::max(rowCell, RowValueScaleHeight(dc.TextExtent("0").Y, PlotInset(content_->EffectiveDisplayMode())));
      }
    }
    column_axis_->SetCellSize(columnCell);
    row_axis_->SetCellSize(rowCell);
  }
  row_axis_->Relayout();
  column_axis_->Relayout();
}

void TkuvCubeGrid::RecalcLayout() {
  UpdateScrollBars();
  RecalcCellSizes();
}

// Makes the two header bands agree: each is at least as high as the row axis's field buttons and
// one header line, so that they line up across the corner.
void TkuvCubeGrid::AdjustAxisSizes() {
  const int32_t rowButtons = row_axis_->Extent().Y;
  const int32_t c = std::max(column_axis_->RequiredSize(), rowButtons);
  row_axis_->SetFieldsBandHeight(std::max(c, HeaderHeight()));
  column_axis_->SetFieldsBandHeight(std::max({rowButtons, column_axis_->Extent().Y, HeaderHeight()}));
  row_axis_->SetWidth(row_axis_->RequiredSize());
  column_axis_->SetHeight(std::max(column_axis_->FieldsBandHeight(), column_axis_->RequiredSize()));
  // Comes last, after the axis height has been taken from the band; hiding the caption therefore
  // removes the band without changing that height.
  if (show_measure_caption_ == 0) column_axis_->SetFieldsBandHeight(0);
}

// Only ever enlarges the axis, so a height that is already sufficient is kept.
void TkuvCubeGrid::AdjustColumnAxisHeight() {
  const int32_t c = std::max(column_axis_->RequiredSize(), row_axis_->Extent().Y);
  if (column_axis_->Height() < c) column_axis_->SetHeight(std::max(c, HeaderHeight() + 1));
}

void TkuvCubeGrid::SizesChanged() {
  UpdateScrollBars();
  Invalidate();
}

// Works out how far the contents exceed the space, shows the bars accordingly and places the panes
// again.
void TkuvCubeGrid::UpdateScrollBars() {
  // The content rectangle read below comes from PlacePanes, so it has to be up to date first.
  PlacePanes();
  row_axis_->Relayout();
  column_axis_->Relayout();
  auto need = [](const TCubeGridAxis& axis) {
    const bool holds = AreaHasColumns(axis.FieldsArea()) || AreaHasColumns(axis.MeasuresArea());
    TkuvAxis* view = axis.GetViewAxis();
    // Without fields, measures or a bound view the axis still takes the room of one cell.
    return holds && view ? view->MemberCount() * axis.CellSize() : axis.CellSize();
  };
  int32_t a = need(*row_axis_);
  // The pixels that do not fit: 20 rows of 24 with a strip of 30 in a content 300 high give 480 +
  // 30 - 300 - 2 = 208.
  if (a > 0) a += scale_strip_height_ - content_rect_.Height() - 2;
  const int32_t c = need(*column_axis_);
  // The row axis and the legend count as width too, since they share the control with the columns.
  int32_t d = c + row_axis_->Width() + LegendWidth() - TControl::Width();
  // A compact grid has no scroll bars, however large its contents are.
  vert_scroll_bar_->SetVisible(a > 0 && !compact_mode_);
  horz_scroll_bar_->SetVisible(d > 0 && !compact_mode_);
  if (vert_scroll_bar_->Visible()) a += vert_scroll_bar_->Width();
  if (horz_scroll_bar_->Visible()) d += horz_scroll_bar_->Height();
  vert_scroll_bar_->SetMax(a);
  vert_scroll_bar_->SetSmallChange(std::max(row_axis_->CellSize(), 1));
  horz_scroll_bar_->SetMax(d);
  horz_scroll_bar_->SetSmallChange(std::max(column_axis_->CellSize(), 1));
  // Placed a second time, because a bar that has appeared or gone changes the room left for the
  // content.
  PlacePanes();
  content_->UpdateScrollRanges();
}

// Sets the bounds of the panes and bars from the control's size, the margins and which parts are
// visible. It also stores content_rect_, on which the scroll ranges are based.
void TkuvCubeGrid::PlacePanes() {
  TRect r{Margins.Left + 1, Margins.Top + 1, TControl::Width() - Margins.Right - 1,
          TControl::Height() - Margins.Bottom - 1};
  if (IsTitleMode()) {
    content_title_->SetBounds(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
    return;
  }
  const int32_t h = horz_scroll_bar_->Visible() ? horz_scroll_bar_->Height() : 0;
  const int32_t v = vert_scroll_bar_->Visible() ? vert_scroll_bar_->Width() : 0;
  const int32_t g = LegendWidth();
  const int32_t position = horz_scroll_bar_->Position();
  const int32_t rowWidth = row_axis_->Visible() ? row_axis_->Width() : 0;
  // Unless the scroll is frozen, the row axis slides out to the left first, by no more than its
  // own width. With a width of 120, position 50 moves it by 50, and position 200 by 120;
  // ScrollChanged gives the other 80 to the content.
  const int32_t rowLeft =
      column_axis_->FrozenScroll() ? r.Left : r.Left - std::min(rowWidth, position);
  row_axis_->SetBounds(rowLeft, r.Top, row_axis_->Width(), r.Height() - h);
  // A hidden row axis takes no room, so the columns and the content begin at the left edge.
  const int32_t rowRight = row_axis_->Visible() ? rowLeft + rowWidth : r.Left;
  const int32_t columnHeight = column_axis_->Visible() ? column_axis_->Height() : 0;
  column_axis_->SetBounds(rowRight, r.Top, r.Right - g - rowRight, column_axis_->Height());
  content_rect_ = {rowRight, r.Top + columnHeight, r.Right - g - v, r.Bottom - h};
  content_->SetBounds(content_rect_.Left, content_rect_.Top, std::max(content_rect_.Width(), 0),
                      std::max(content_rect_.Height(), 0));
  legend_->SetBounds(r.Right - g, r.Top, legend_->Width(), r.Height());
  horz_scroll_bar_->SetBounds(r.Left, r.Bottom - horz_scroll_bar_->Height(), r.Width() - g - v,
                              horz_scroll_bar_->Height());
  // The vertical bar starts beside the content, below the column headers, which do not scroll with
  // the rows.
  vert_scroll_bar_->SetBounds(r.Right - g - v, content_rect_.Top, vert_scroll_bar_->Width(),
                              r.Bottom - h - content_rect_.Top);
}

// Passes the bars' positions to the content. The horizontal distance is shared with the row axis,
// which has to be moved out before the content scrolls.
void TkuvCubeGrid::ScrollChanged() {
  const int32_t position = horz_scroll_bar_->Position();
  if (column_axis_->FrozenScroll()) {
    content_->HorzBar().SetPosition(position);
  } else {
    PlacePanes();
    content_->HorzBar().SetPosition(std::max(position - row_axis_->Width(), 0));
  }
  content_->VertBar().SetPosition(vert_scroll_bar_->Position());
  Invalidate();
}

// Requests 1 to 4 mean start, one step back, one step forward and end; others are ignored.
// Positions are not limited here.
void TkuvCubeGrid::Scroll(TGraphicScrollBar& bar, int request) {
  switch (request) {
    case 1: bar.SetPosition(0); break;
    case 2: bar.SetPosition(bar.Position() - bar.SmallChange()); break;
    case 3: bar.SetPosition(bar.Position() + bar.SmallChange()); break;
    case 4: bar.SetPosition(bar.Max() - 1); break;
    default: break;
  }
}

void TkuvCubeGrid::BoundsChanged() {
  TCustomControl::BoundsChanged();
  // Resized only if it exists already; otherwise the first paint creates it at the right size.
  if (back_buffer_) SizeBackBuffer();
  if (active_) {
    row_axis_->SizeColumns();
    column_axis_->SizeColumns();
    Invalidate();
  }
  UpdateScrollBars();
}

void TkuvCubeGrid::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // The inherited handler comes first and can consume the key by setting it to 0; the content then
  // does not see it.
  if (key != 0) content_->NavigateKey(key, shift);
}

void TkuvCubeGrid::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  // Enter is not treated as typed text.
  if (key == '\r') return;
  content_->TypeChar(key);
}

void TkuvCubeGrid::SetOptions(uint8_t value) {
  if (value == options_) return;
  options_ = value;
  // Bit 4 of the options shows the legend, whose width changes the room of the other panes.
  legend_->SetVisible((value & 4) != 0);
  PlacePanes();
}

void TkuvCubeGrid::SetLegendMode(uint8_t value) {
  if (value == legend_mode_) return;
  legend_mode_ = value;
  legend_->SetCompact(value != 0);
}

// Null while no main view is bound, so callers have to check the result.
std::unique_ptr<TkuvDimValues> TkuvCubeGrid::GetFieldValues(const std::string& field) const {
  return main_view_ ? main_view_->DimValues(field) : nullptr;
}

// Lists the legend fields that need a place on the detail view's third axis: not measures, not
// facts, not already on its rows or columns, and each name once. The detail view must exist and
// have its axes bound.
std::vector<std::string> TkuvCubeGrid::LegendDimensions() const {
  std::vector<std::string> names;
  const TkuvView& view = *detail_view_;
  auto held = [&](const std::string& name) {
    const auto has = [&](const std::vector<std::string>& list) {
      return std::find(list.begin(), list.end(), name) != list.end();
    };
    return has(view.RowAxis().FieldNames()) || has(view.ColumnAxis().FieldNames()) || has(names);
  };
  for (int a = 0; a < TCubeGridLegend::kAreaCount; ++a) {
    const TCubeGridAxisArea& area = legend_->DetailArea(a);
    for (int i = 0; i < area.Count(); ++i)
      if (!area.IsMeasure(i) && FactIndex(area.Columns(i).FieldName) < 0 && !held(area.Columns(i).FieldName))
        names.push_back(area.Columns(i).FieldName);
  }
  return names;
}

// Replaces the buffer, so its former contents are lost. Held to at least one pixel each way,
// because a collapsed control can have an empty client area.
void TkuvCubeGrid::SizeBackBuffer() {
  const TRect client = ClientRect();
  back_buffer_ = std::make_unique<TCairoDC>(std::max(client.Width(), 1), std::max(client.Height(), 1));
}

void TkuvCubeGrid::WndProc(TMessage& message) {
  switch (message.Msg) {
    // BeginUpdate and EndUpdate arrive here; the flag is consulted when a paint message comes.
    case kSetRedrawMessage: redraw_ = message.WParam != 0; return;
    // Asks the dialog code to leave arrow keys and characters to the grid instead of using them to
    // move the focus.
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_PAINT:
      // A paint message that brings a parameter is left to the inherited handling; the buffered
      // path is for ordinary window paints.
      if (message.WParam) break;
      // While redrawing is off the message is dropped without BeginPaint, so the window stays
      // invalid.
      if (redraw_) PaintBuffered();
      return;
    default: break;
  }
  TCustomControl::WndProc(message);
}

// Draws the invalid part into the back buffer and copies it over in one step. The buffer is kept
// between paints because InvertLine works on its pixels.
void TkuvCubeGrid::PaintBuffered() {
  if (!back_buffer_) SizeBackBuffer();
  TPaintStruct paint;
  TDeviceContext* target = BeginPaint(paint);
  try {
    if (target) {
      back_buffer_->SaveDC();
      back_buffer_->IntersectClipRect(paint.Paint);
      PaintHandler(*back_buffer_);
      back_buffer_->RestoreDC();
      target->CopyRect(*back_buffer_, paint.Paint, {paint.Paint.Left, paint.Paint.Top});
    }
  } catch (...) {
    // EndPaint must match BeginPaint even when painting fails.
    EndPaint(paint);
    throw;
  }
  EndPaint(paint);
}

// The grid draws on the surface of its topmost parent; null as long as there is no window handle.
TDeviceContext* TkuvCubeGrid::WindowDC() {
  const TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  return HandleAllocated() ? top->Surface() : nullptr;
}

// The grid's offset inside that parent, needed because the shared surface is addressed from the
// parent's corner.
TPoint TkuvCubeGrid::WindowOrigin() const {
  const TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  const TPoint mine = ClientOrigin(), topOrigin = top->ClientOrigin();
  return {mine.X - topOrigin.X, mine.Y - topOrigin.Y};
}

// Flips the pixels of a guide line, in the buffer and on screen, without a repaint. Calling it
// twice with the same points restores the picture.
void TkuvCubeGrid::InvertLine(TPoint from, TPoint to) {
  // Lines here are horizontal or vertical: the pixels form a rectangle one pixel thick.
  if (!back_buffer_) SizeBackBuffer();
  const int32_t width = back_buffer_->Width(), height = back_buffer_->Height();
  uint32_t* pixels = back_buffer_->Pixels();
  // Equal coordinates are widened by one pixel: from (10, 5) to (10, 40) covers x 10-11 and y
  // 5-40, with the far ends excluded. The clamping keeps the loop inside the buffer.
  const TRect line{std::max(std::min(from.X, to.X), 0), std::max(std::min(from.Y, to.Y), 0),
                   std::min(std::max(from.X, to.X) + (from.X == to.X), width),
                   std::min(std::max(from.Y, to.Y) + (from.Y == to.Y), height)};
  for (int32_t y = line.Top; y < line.Bottom; ++y)
    for (int32_t x = line.Left; x < line.Right; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] ^= 0x00FFFFFF;
  // The pixels were written directly, so the buffer has to be told before it is copied from.
  back_buffer_->PixelsChanged();
  TDeviceContext* window = WindowDC();
  if (!window || line.Right <= line.Left || line.Bottom <= line.Top) return;
  window->SaveDC();
  window->State().Origin = WindowOrigin();
  window->CopyRect(*back_buffer_, line, {line.Left, line.Top});
  window->RestoreDC();
}

void TkuvCubeGrid::PaintWindow(TDeviceContext& dc) {
  dc.State().Brush = {clWhite, false};
  dc.FillRect(ClientRect());
  if (horz_scroll_bar_->Visible() && vert_scroll_bar_->Visible()) {
    dc.State().Brush = {clBtnFace, false};
    const TRect& v = vert_scroll_bar_->BoundsRect();
    const TRect& h = horz_scroll_bar_->BoundsRect();
    // The corner where the two bars meet belongs to neither, so it is filled here.
    dc.FillRect({v.Left, v.Bottom, v.Right, h.Bottom});
  }
}

void TkuvCubeGrid::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  NoteMouseMove();
}

void TkuvCubeGrid::NoteMouseMove() {
  // The running timer also serves the painter as the sign that the mouse is inside, which decides
  // about labels shown on hover.
  hover_timer_->SetEnabled(true);
  Invalidate();
}

void TkuvCubeGrid::HoverTick() {
  const TPoint cursor = ScreenToClient(CursorPos());
  const TRect client = ClientRect();
  // Inside the client area the timer keeps running. Once the cursor is out it stops, and one last
  // repaint removes the hover effects.
  if (cursor.X >= client.Left && cursor.X < client.Right && cursor.Y >= client.Top && cursor.Y < client.Bottom) return;
  hover_timer_->SetEnabled(false);
  Invalidate();
}

// Built once, at first use, from the grid's font. The painter uses it to turn labels on narrow
// bars upright.
const TCanvasFont& TkuvCubeGrid::VerticalFont() {
  if (!vertical_font_) {
    vertical_font_ = std::make_unique<TCanvasFont>(Font());
    vertical_font_->Name = kCubeGridFontName;
    // 17 pixels high at 96 pixels per inch (13 points), turned 90 degrees; the
    // width follows from the face's own proportions.
    vertical_font_->Points = 13;
    vertical_font_->Escapement = 900;
  }
  return *vertical_font_;
}

void TkuvCubeGrid::Changed() {
  if (OnChange) OnChange(this);
  Invalidate();
}

std::string TkuvCubeGrid::FieldCaption(const std::string& name) const {
  return cube_->Schema().SymbolByName(name).GetCaption();
}

// Returns -1 for a name that is not a fact, which callers use to tell fields from measures.
int32_t TkuvCubeGrid::FactIndex(const std::string& name) const {
  const std::vector<std::string>& facts = cube_->FactNames();
  auto found = std::find(facts.begin(), facts.end(), name);
  return found == facts.end() ? -1 : static_cast<int32_t>(found - facts.begin());
}

// Renews the caption of a field or single measure, or, for a measure column, the index and caption
// of the column and of each measure in it. A column with several measures gets a common caption,
// since no single name fits it.
void TkuvCubeGrid::RefreshColumn(TCubeGridAxisColumn& column, bool measureColumn) {
  auto* factColumn = dynamic_cast<TCubeGridAxisFactColumn*>(&column);
  if (!measureColumn || !factColumn) {
    column.SetCaption(FieldCaption(column.FieldName));
    return;
  }
  column.MeasureIndex = FactIndex(column.FieldName);
  column.SetCaption(factColumn->MeasureCount() > 1 ? std::string("Valores") : FieldCaption(column.FieldName));
  for (int i = 0; i < factColumn->MeasureCount(); ++i) {
    TCubeGridAxisColumn& measure = factColumn->Measures(i);
    measure.MeasureIndex = FactIndex(measure.FieldName);
    measure.SetCaption(FieldCaption(measure.FieldName));
  }
}

// Moves, adds or removes a field. Without a source it is new, without a target it is just taken
// away; then the grid is rebuilt.
void TkuvCubeGrid::MoveField(const std::string& name, TCubeGridAxisArea* source, bool merge, int position,
                             int sourceIndex, TCubeGridAxisArea* target) {
  // The hourglass while the field moves; the default cursor after, whatever happens.
  struct THourglass {
    THourglass() { ScreenCursor() = crHourGlass; }
    ~THourglass() { ScreenCursor() = crDefault; }
  } hourglass;
  BeginUpdate();
  try {
    std::unique_ptr<TCubeGridAxisColumn> moved;
    // Ownership of the column passes to moved, so its settings can be copied to the new place
    // after the source has let go of it.
    if (source) moved = source->ExtractColumn(sourceIndex);
    // A dragged measure column counts as a measure even if its name is not found among the facts.
    const bool measure = FactIndex(name) >= 0 ||
                         dynamic_cast<TCubeGridAxisFactColumn*>(moved.get()) != nullptr;
    if (target) {
      // A position outside the list, such as -1, means the end.
      if (position < 0 || position >= target->Count()) position = target->Count();
      if (measure) {
        // Looks for a column to use in order: the one dropped on when merging, then one that
        // already carries the name, and only then a new one.
        TCubeGridAxisFactColumn* column = nullptr;
        if (merge && position < target->Count() && target->IsMeasure(position))
          column = &target->MeasureColumns(position);
        const int named = target->IndexOfColumn(name);
        if (!column && named >= 0 && target->IsMeasure(named)) column = &target->MeasureColumns(named);
        if (!column) {
          column = &target->InsertMeasureColumn(position, name);
          if (moved) column->Assign(*moved);
        }
        // Merged or newly added measures need an entry inside the column. An existing entry of
        // that name is used again, so merging twice does not double it.
        if (merge || !moved) {
          TCubeGridAxisColumn* sub = column->FindMeasure(name);
          if (!sub) sub = &column->AddMeasure(name);
          if (moved) sub->Assign(*moved);
          RefreshColumn(*sub, false);
        }
        RefreshColumn(*column, true);
      } else if (!target->ContainsColumn(name)) {
        TCubeGridAxisColumn& column = target->InsertColumn(position, name);
        if (moved) column.Assign(*moved);
        RefreshColumn(column, false);
      }
    }
    // Moving a measure leaves the views' fields as they were, so the costlier rebinding is
    // skipped.
    if (!measure) Rebind();
    Rebuild();
    AdjustColumnAxisHeight();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace kuv
