/*
 * Lists a field's values as check rows and keeps the user's ticks in values_ until Apply copies
 * them to the view's selection. The search text and the loaded values feed FilterLines, which
 * rebuilds shown_, the list of value indexes that painting, hit testing and toggling use to get
 * from a row to a value. The vertical scroll position counts rows, not pixels, and every change to
 * the rows or the bounds recomputes its range.
 */
#include "reports/dashboards/grid/cube_grid_filter.h"

#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/text/ansi_case.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/header_cell.h"

namespace kuv {

namespace {

constexpr int32_t kCheckState = 0x404;
constexpr int32_t kCheckedState = 0x200;
constexpr int32_t kListFooter = 24;

}  // namespace

TCubeGridFilter::TCubeGridFilter(TkuvCubeGrid& grid)
    : grid_(&grid), adapter_(new TGridControlAdapter(this, IntfPtr<IPainter>(grid.Painter()))) {
  HorzBar().SetVisible(false);
  VertBar().SetVisible(false);
  adapter_->SetFont(&grid.Font());
}

TCubeGridFilter::~TCubeGridFilter() { Destroying(); }

void TCubeGridFilter::SetActiveField(const std::string& name) {
  // Asking again for the loaded field keeps its values, and with them ticks not yet applied.
  if (name == active_field_ && values_) return;
  values_ = grid_->GetFieldValues(name);
  active_field_ = name;
  FilterLines();
  VertBar().SetPosition(0);
  Invalidate();
}

void TCubeGridFilter::SetSearchText(const std::string& text) {
  search_ = text;
  FilterLines();
  VertBar().SetPosition(0);
  Invalidate();
}

// Matches the search text anywhere in a value, ignoring case: "an" finds "Banana". An empty search
// keeps every value, and without values the list stays empty.
void TCubeGridFilter::FilterLines() {
  shown_.clear();
  const std::string wanted = AnsiUpperCase(search_);
  for (int32_t i = 0; values_ && i < values_->Count(); ++i)
    if (wanted.empty() || AnsiUpperCase(values_->DisplayValue(i)).find(wanted) != std::string::npos)
      shown_.push_back(i);
  UpdateScrollRange();
}

int32_t TCubeGridFilter::LineHeight() {
  TDeviceContext& dc = grid_->MeasureDC();
  dc.State().Font = grid_->Font();
  // A text height of 13 gives 16.9, rounded to 17, plus 6: rows of 23 pixels.
  return static_cast<int32_t>(std::lround(dc.TextExtent("Ag").Y * 1.3)) + 6;
}

int32_t TCubeGridFilter::LineAt(int32_t y) {
  if (y < 0) return -1;
  const int32_t line = y / LineHeight() + VertBar().Position();
  return line < static_cast<int32_t>(shown_.size()) ? line : -1;
}

void TCubeGridFilter::UpdateScrollRange() {
  // For 20 lines of 20 pixels in a client height of 224, 10 rows fit above the footer and the
  // range is 11. With 9 lines it is 0 and the bar hides.
  const int32_t range = static_cast<int32_t>(shown_.size()) - (ClientHeight() - kListFooter) / LineHeight() + 1;
  VertBar().SetMax(range);
  VertBar().SetVisible(range > 0);
}

void TCubeGridFilter::Apply() {
  TkuvView* view = grid_->MainView();
  if (!view || !values_) return;
  view->BeginRefresh();
  try {
    if (TkuvDiscreteSelection* selection = view->Selection(active_field_)) {
      selection->Assign(values_->Selection());
      selection->SetFieldName(active_field_);
    }
    // Clearing first leaves the grid with no filtered field when nothing is marked.
    grid_->SetFilteredField("");
    if (values_->MarkedCount() > 0) grid_->SetFilteredField(active_field_);
  } catch (...) {
    // The refresh is closed on failure too, so BeginRefresh and EndRefresh stay paired.
    view->EndRefresh();
    throw;
  }
  view->EndRefresh();
}

void TCubeGridFilter::BoundsChanged() {
  TScrollableGraphicControl::BoundsChanged();
  UpdateScrollRange();
}

void TCubeGridFilter::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TScrollableGraphicControl::MouseDown(button, shift, x, y);
  ToggleLine(LineAt(y));
}

void TCubeGridFilter::ToggleLine(int32_t line) {
  if (line < 0 || line >= static_cast<int32_t>(shown_.size()) || !values_) return;
  const int32_t member = shown_[size_t(line)];
  // An empty set shows every member: unchecking one starts a set of hidden ones.
  TkuvDiscreteSelection& selection = values_->Selection();
  // Read before the mode can change, so the toggle reverses the state the row had when clicked.
  const bool checked = values_->IsSelected(member);
  if (checked && selection.IsEmpty()) selection.SetExcludeMode(true);
  values_->SetSelected(member, !checked);
  Invalidate();
}

void TCubeGridFilter::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TScrollableGraphicControl::MouseMove(shift, x, y);
  const int32_t line = LineAt(y);
  // Moves within one row cause no repaint.
  if (line == hot_line_) return;
  hot_line_ = line;
  Invalidate();
}

void TCubeGridFilter::PaintTo(TDeviceContext& dc) {
  TCanvas canvas(&dc);
  canvas.Font = grid_->Font();
  canvas.Brush.Color = clWhite;
  canvas.FillRect({0, 0, Width(), Height()});
  TScrollableGraphicControl::PaintControl(dc);
  const int32_t height = LineHeight(), first = VertBar().Position();
  for (int32_t i = first; i < static_cast<int32_t>(shown_.size()); ++i) {
    const int32_t y = (i - first) * height;
    if (y >= ClientHeight()) break;
    // A row in shown_ implies values_ is set, since FilterLines adds rows only from loaded values;
    // hence no null check here.
    const int32_t member = shown_[size_t(i)];
    const int32_t state = kCheckState | (values_->IsSelected(member) ? kCheckedState : 0);
    DrawHeaderButton(*adapter_, canvas, {0, y, height, y + height}, state, 0, false, false, false, true, i, 0, 2, "");
    DrawHeaderButton(*adapter_, canvas, {height, y, ClientWidth() - 3, y + height}, 0, 0, false, false, true, true, i, 0,
                     0, values_->DisplayValue(member));
  }
}

}  // namespace kuv
