/*
 * Runs a scrolling grid of cells. No cell position is stored: each is worked out on demand from
 * the column and row sizes, the fixed counts, topLeft_ and GridClientRect, and painting, hit
 * tests, repaint requests and editor placement share that arithmetic, so they agree. Arrow keys
 * and mouse presses or drags on cells end in FocusCell, which asks SelectCell and lets MoveCurrent
 * move the cell and its anchor, scroll and refresh the editor. Setters store the new state first
 * and then clamp, notify or repaint, since those steps read it.
 */
#include "platform/controls/custom_grid.h"

#include <algorithm>

#include "platform/controls/inplace_edit.h"
#include "platform/controls/off_screen_paint.h"
#include "platform/graphics/screen.h"

namespace kuv {

namespace {

// How far from a line the pointer may be to drag it.
constexpr int32_t kSizingSlack = 2;

}  // namespace

// The defaults give 5 * 64 = 320 by 5 * 24 = 120 pixels, just the bounds set here, so a new grid
// shows all its cells and needs no scroll bar.
TCustomGrid::TCustomGrid() {
  colWidths_.assign(5, defaultColWidth_);
  rowHeights_.assign(5, defaultRowHeight_);
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 320, 120);
}

// Called while the grid's own members, the editor among them, still exist; base class destructors
// run only after they are gone.
TCustomGrid::~TCustomGrid() { Destroying(); }

void TCustomGrid::SetColCount(int32_t count) {
  // At least one column must scroll: the clamps to fixedCols_..ColCount() - 1 elsewhere need a
  // range that isn't reversed. With 1 fixed column, asking for 0 gives 2.
  count = std::max(count, fixedCols_ + 1);
  // Columns that remain keep their widths; just the added ones take the default.
  colWidths_.resize(static_cast<size_t>(count), defaultColWidth_);
  // Must follow the resize, as it clamps to the new ColCount.
  ClampCurrent();
  ColWidthsChanged();
  Invalidate();
}

void TCustomGrid::SetRowCount(int32_t count) {
  count = std::max(count, fixedRows_ + 1);
  rowHeights_.resize(static_cast<size_t>(count), defaultRowHeight_);
  ClampCurrent();
  RowHeightsChanged();
  Invalidate();
}

void TCustomGrid::SetFixedCols(int32_t count) {
  // Leaves one column to scroll: asking for 9 of 5 columns gives 4.
  fixedCols_ = std::clamp(count, 0, ColCount() - 1);
  // The old first column might now be a fixed one, so scrolling starts over at the first column
  // after the fixed ones.
  topLeft_.X = fixedCols_;
  ClampCurrent();
  Invalidate();
}

void TCustomGrid::SetFixedRows(int32_t count) {
  fixedRows_ = std::clamp(count, 0, RowCount() - 1);
  topLeft_.Y = fixedRows_;
  ClampCurrent();
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int32_t width) {
  defaultColWidth_ = width;
  // Widths set one by one are lost here, not just those still at the old default.
  colWidths_.assign(colWidths_.size(), width);
  ColWidthsChanged();
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int32_t height) {
  defaultRowHeight_ = height;
  rowHeights_.assign(rowHeights_.size(), height);
  RowHeightsChanged();
  UpdateEditor();
  Invalidate();
}

void TCustomGrid::SetColWidths(int32_t col, int32_t width) {
  // at() throws for an index outside the grid, a negative one included, since it becomes a huge
  // size_t. A width of 0 is allowed and leaves the column in place but with nothing to draw or
  // hit.
  colWidths_.at(static_cast<size_t>(col)) = std::max(width, 0);
  ColWidthsChanged();
  UpdateEditor();
  Invalidate();
}

void TCustomGrid::SetRowHeights(int32_t row, int32_t height) {
  rowHeights_.at(static_cast<size_t>(row)) = std::max(height, 0);
  RowHeightsChanged();
  UpdateEditor();
  Invalidate();
}

void TCustomGrid::SetGridOptions(TGridOptions options) {
  // Stored before the editor calls, because CanEditShow reads options_.
  options_ = options;
  // Selecting whole rows and editing a cell exclude each other, so goRowSelect wins over
  // goAlwaysShowEditor.
  if (options_ & goRowSelect) HideEditor();
  else if (options_ & goAlwaysShowEditor) ShowEditor();
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle bars) {
  scrollBars_ = bars;
  // The bars take room from the cells, so this needs the same steps as a resize: the editor is
  // placed again and everything repainted.
  BoundsChanged();
}

void TCustomGrid::SetBorderWidth(int32_t width) {
  borderWidth_ = width;
  BoundsChanged();
}

// ---- geometry -----------------------------------------------------------------------------------

namespace {

int32_t SumOf(const std::vector<int32_t>& sizes) {
  int32_t total = 0;
  for (int32_t size : sizes) total += size;
  return total;
}

// The leading edge of a column or row along one axis: the fixed ones from
// origin, then the scrolling ones from first; -1 when scrolled away.
int32_t LeadingEdge(const std::vector<int32_t>& sizes, int32_t fixed, int32_t first, int32_t index, int32_t origin) {
  // With sizes of 64, fixed 1, first 3 and origin 0, index 0 gives 0, indexes 1 and 2 give -1,
  // index 3 gives 64 and index 4 gives 128. Callers test for a negative edge, which relies on
  // origin not being negative.
  if (index >= fixed && index < first) return -1;
  int32_t edge = origin;
  for (int32_t i = 0; i < std::min(index, fixed); ++i) edge += sizes[size_t(i)];
  // Does nothing for a fixed index, because first is never below fixed.
  for (int32_t i = first; i < index; ++i) edge += sizes[size_t(i)];
  return edge;
}

}  // namespace

bool TCustomGrid::NeedsVertBar() const {
  // Counts all rows, wherever TopRow stands, so scrolling can't make the bar come and go. The room
  // is taken before the other bar's share, which keeps the two tests from depending on each other.
  return (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) &&
         SumOf(rowHeights_) > Height() - 2 * borderWidth_;
}

bool TCustomGrid::NeedsHorzBar() const {
  return (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) &&
         SumOf(colWidths_) > Width() - 2 * borderWidth_;
}

TRect TCustomGrid::GridClientRect() const {
  TRect r{borderWidth_, borderWidth_, Width() - borderWidth_, Height() - borderWidth_};
  if (NeedsVertBar()) r.Right -= Screen().ScrollBarWidth;
  if (NeedsHorzBar()) r.Bottom -= Screen().ScrollBarWidth;
  // In a control smaller than its border and bars the edges would cross; this makes the rectangle
  // empty instead of inverted.
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  return r;
}

int32_t TCustomGrid::ColLeft(int32_t col) const {
  return LeadingEdge(colWidths_, fixedCols_, topLeft_.X, col, GridClientRect().Left);
}

int32_t TCustomGrid::RowTop(int32_t row) const {
  return LeadingEdge(rowHeights_, fixedRows_, topLeft_.Y, row, GridClientRect().Top);
}

// Cuts a cell at the client's right and bottom edges: a column from 300 to 364 in a client ending
// at 320 gives 300 to 320. A cell outside the grid, scrolled away or starting past the edge gives
// an empty rectangle, which callers take as "not shown".
TRect TCustomGrid::CellRect(int32_t col, int32_t row) const {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
  int32_t left = ColLeft(col), top = RowTop(row);
  TRect client = GridClientRect();
  if (left < 0 || top < 0 || left >= client.Right || top >= client.Bottom) return {};
  return {left, top, std::min(left + ColWidths(col), client.Right), std::min(top + RowHeights(row), client.Bottom)};
}

TGridCoord TCustomGrid::MouseCoord(int32_t x, int32_t y) const {
  TRect client = GridClientRect();
  if (x < client.Left || y < client.Top || x >= client.Right || y >= client.Bottom) return {};
  TGridCoord cell;
  for (int32_t c = 0; c < ColCount() && cell.X < 0; ++c) {
    int32_t left = ColLeft(c);
    // The right edge belongs to the next column, so a point matches one column at most and a
    // column of width 0 never matches.
    if (left >= 0 && x >= left && x < left + ColWidths(c)) cell.X = c;
  }
  for (int32_t rw = 0; rw < RowCount() && cell.Y < 0; ++rw) {
    int32_t top = RowTop(rw);
    if (top >= 0 && y >= top && y < top + RowHeights(rw)) cell.Y = rw;
  }
  // A point beside the last column or below the last row hits no cell, so a match on one axis
  // alone is dropped.
  if (cell.X < 0 || cell.Y < 0) return {};
  return cell;
}

// Counts from TopRow until a row is cut off. With a client height of 120, 1 fixed row and rows of
// 24, the bottoms 48, 72, 96 and 120 fit, giving 4. It is 0 when even the first row is too tall,
// so callers that need a page raise it to 1.
int32_t TCustomGrid::VisibleRowCount() const {
  int32_t bottom = GridClientRect().Bottom, count = 0;
  for (int32_t r = topLeft_.Y; r < RowCount() && RowTop(r) + RowHeights(r) <= bottom; ++r) ++count;
  return count;
}

int32_t TCustomGrid::VisibleColCount() const {
  int32_t right = GridClientRect().Right, count = 0;
  for (int32_t c = topLeft_.X; c < ColCount() && ColLeft(c) + ColWidths(c) <= right; ++c) ++count;
  return count;
}

void TCustomGrid::SetTopRow(int32_t row) {
  row = std::clamp(row, fixedRows_, RowCount() - 1);
  // Keeps TopLeftChanged, the editor update and the repaint for real moves.
  if (row == topLeft_.Y) return;
  topLeft_.Y = row;
  TopLeftChanged();
  UpdateEditor();
  Invalidate();
}

void TCustomGrid::SetLeftCol(int32_t col) {
  col = std::clamp(col, fixedCols_, ColCount() - 1);
  if (col == topLeft_.X) return;
  topLeft_.X = col;
  TopLeftChanged();
  UpdateEditor();
  Invalidate();
}

TRect TCustomGrid::VertScrollBarRect() const {
  if (!NeedsVertBar()) return {};
  TRect client = GridClientRect();
  return {client.Right, client.Top, client.Right + Screen().ScrollBarWidth, client.Bottom};
}

TRect TCustomGrid::HorzScrollBarRect() const {
  if (!NeedsHorzBar()) return {};
  TRect client = GridClientRect();
  return {client.Left, client.Bottom, client.Right, client.Bottom + Screen().ScrollBarWidth};
}

TScrollBarFace TCustomGrid::VertScrollFace() const {
  // Measured in scrolling rows, not pixels: with 1 fixed row, 20 rows and TopRow 5, the position
  // is 4 of 19.
  return {topLeft_.Y - fixedRows_, std::max(VisibleRowCount(), 1), RowCount() - fixedRows_};
}

TScrollBarFace TCustomGrid::HorzScrollFace() const {
  return {topLeft_.X - fixedCols_, std::max(VisibleColCount(), 1), ColCount() - fixedCols_};
}

void TCustomGrid::ScrollInView(int32_t col, int32_t row) {
  // Fixed rows are in view already. A row above TopRow is reached in one jump, but one below is
  // approached a row at a time, since unequal heights change how many fit. With 4 rows visible
  // from TopRow 1, going to row 6 stops at TopRow 3. A row taller than the view ends as TopRow
  // itself.
  if (row >= fixedRows_) {
    if (row < topLeft_.Y) SetTopRow(row);
    while (row > topLeft_.Y && row >= topLeft_.Y + std::max(VisibleRowCount(), 1)) SetTopRow(topLeft_.Y + 1);
  }
  if (col >= fixedCols_) {
    if (col < topLeft_.X) SetLeftCol(col);
    while (col > topLeft_.X && col >= topLeft_.X + std::max(VisibleColCount(), 1)) SetLeftCol(topLeft_.X + 1);
  }
}

void TCustomGrid::BoundsChanged() {
  TCustomControl::BoundsChanged();
  UpdateEditor();
  Invalidate();
}

// ---- current cell and selection ---------------------------------------------------------------------

void TCustomGrid::ClampCurrent() {
  // Needs at least one scrolling column and row, which the count setters ensure. It moves the
  // cells silently: neither SelectCell nor TopLeftChanged is called.
  auto clampCell = [this](TGridCoord& c) {
    c.X = std::clamp(c.X, fixedCols_, ColCount() - 1);
    c.Y = std::clamp(c.Y, fixedRows_, RowCount() - 1);
  };
  clampCell(current_);
  clampCell(anchor_);
  clampCell(topLeft_);
}

void TCustomGrid::FocusCell(int32_t col, int32_t row, bool moveAnchor) {
  col = std::clamp(col, fixedCols_, ColCount() - 1);
  row = std::clamp(row, fixedRows_, RowCount() - 1);
  // When SelectCell refuses, nothing changes, not even the anchor or the scroll position.
  if (SelectCell(col, row)) MoveCurrent(col, row, moveAnchor);
}

void TCustomGrid::MoveCurrent(int32_t col, int32_t row, bool moveAnchor) {
  // Taken before current_ and anchor_ change, because Selection is computed from them.
  TGridRect before = Selection();
  bool moved = col != current_.X || row != current_.Y;
  if (moved) {
    // Done before scrolling, while CellRect still tells where the old cell was drawn.
    InvalidateCell(current_.X, current_.Y);
    if (options_ & goRowSelect) InvalidateRow(current_.Y);
  }
  current_ = {col, row};
  // Without goRangeSelect the anchor always follows, so the selection stays a single cell, or a
  // single row with goRowSelect.
  if (moveAnchor || !(options_ & goRangeSelect)) anchor_ = current_;
  ScrollInView(col, row);
  if (before != Selection()) {
    InvalidateGridRect(before);
    InvalidateGridRect(Selection());
  }
  InvalidateCell(col, row);
  // Focusing the same cell again must not reload the editor, which would overwrite text being
  // typed.
  if (!moved) return;
  if (editorShown_) editor_->SetText(GetEditText(col, row));  // a shown editor takes the new cell's text
  UpdateEditor();
}

// The anchor may lie on any side of the current cell, so the corners are sorted: anchor (3, 1) and
// current (1, 2) give columns 1 to 3 and rows 1 to 2. Both ends are included.
TGridRect TCustomGrid::Selection() const {
  TGridRect r{std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
              std::max(anchor_.Y, current_.Y)};
  if (options_ & goRowSelect) r.Left = fixedCols_, r.Right = ColCount() - 1;
  return r;
}

void TCustomGrid::DeleteRow(int32_t row) {
  // Refuses to remove the last scrolling row. A fixed row may go: fixedRows_ stays, so the next
  // row becomes fixed in its place.
  if (row < 0 || row >= RowCount() || RowCount() <= fixedRows_ + 1) return;
  rowHeights_.erase(rowHeights_.begin() + row);
  ClampCurrent();
  RowHeightsChanged();
  Invalidate();
}

void TCustomGrid::InvalidateCell(int32_t col, int32_t row) {
  TRect r = CellRect(col, row);
  if (!IsRectEmpty(r)) InvalidateRect(&r);
}

void TCustomGrid::InvalidateGridRect(const TGridRect& cells) {
  // Two opposite corners are enough, as the cells between them lie inside their union.
  TRect first = CellRect(cells.Left, cells.Top), last = CellRect(cells.Right, cells.Bottom);
  if (IsRectEmpty(first) || IsRectEmpty(last)) return Invalidate();  // partly scrolled away
  TRect r = UnionRect(first, last);
  InvalidateRect(&r);
}

void TCustomGrid::InvalidateRow(int32_t row) {
  TRect r = CellRect(0, row);
  // Without fixed columns, column 0 may be scrolled away; LeftCol then gives the same top and
  // bottom. The sides are widened to the whole client below.
  if (IsRectEmpty(r)) r = CellRect(topLeft_.X, row);
  if (IsRectEmpty(r)) return;
  r.Left = GridClientRect().Left, r.Right = GridClientRect().Right;
  InvalidateRect(&r);
}

void TCustomGrid::InvalidateCol(int32_t col) {
  TRect r = CellRect(col, 0);
  // The same fallback as in InvalidateRow: without fixed rows, TopRow stands in for row 0.
  if (IsRectEmpty(r)) r = CellRect(col, topLeft_.Y);
  if (IsRectEmpty(r)) return;
  r.Top = GridClientRect().Top, r.Bottom = GridClientRect().Bottom;
  InvalidateRect(&r);
}

// ---- editor -----------------------------------------------------------------------------------------

std::unique_ptr<TInplaceEdit> TCustomGrid::CreateEditor() { return std::make_unique<TInplaceEdit>(*this); }

bool TCustomGrid::CanEditShow() const { return (options_ & goEditing) && !(options_ & goRowSelect); }

bool TCustomGrid::EditorMode() const { return editorShown_; }

void TCustomGrid::SetEditorMode(bool on) {
  if (on) ShowEditor();
  else HideEditor();
}

void TCustomGrid::ShowEditor() {
  if (!CanEditShow()) return;
  if (!editor_) {
    editor_ = CreateEditor();
    // Hidden before it gets a parent, so that it can't appear before UpdateEditor has placed it.
    editor_->SetVisible(false);
    editor_->SetParent(this);
  }
  bool wasShown = editorShown_;
  editorShown_ = true;
  // The text is loaded only when the editor goes from hidden to shown; calling ShowEditor again
  // keeps what was typed.
  if (!wasShown) editor_->SetText(GetEditText(Col(), Row()));
  UpdateEditor();
  // The editor takes the focus only from the grid itself, so showing it from code doesn't pull the
  // focus out of another control.
  if (Focused() && editor_->CanFocus()) editor_->SetFocus();
}

void TCustomGrid::HideEditor() {
  if (!editorShown_) return;
  // Cleared first, so that an UpdateEditor call made while the focus moves returns at once and
  // can't show the editor again.
  editorShown_ = false;
  // The focus comes back to the grid before the editor hides, so that it
  // never leaves the grid on the way.
  if (editor_->Focused() && CanFocus()) SetFocus();
  editor_->SetVisible(false);
}

void TCustomGrid::InvalidateEditor() {
  if (editorShown_) editor_->SetText(GetEditText(Col(), Row()));
}

// Moves the shown editor over the current cell with that cell's text.
void TCustomGrid::UpdateEditor() {
  if (!editorShown_ || !editor_) return;
  TRect cell = CellRect(Col(), Row());
  // The editor's window hides when its cell scrolls away, but editorShown_ stays true, so
  // scrolling back brings it up again.
  if (IsRectEmpty(cell)) {
    editor_->SetVisible(false);
    return;
  }
  PlaceEditor(*editor_, cell);
  editor_->SetVisible(true);
}

void TCustomGrid::PlaceEditor(TInplaceEdit& editor, const TRect& cell) {
  editor.SetBounds(cell.Left, cell.Top, cell.Width(), cell.Height());
  // Relative to the editor, not the grid: a cell of 64 by 24 gives {2, 2, 62, 24}.
  editor.SetEditRect({2, 2, cell.Width() - 2, cell.Height()});
}

// The grid holds no cell text of its own. By default reading gives an empty string and writing is
// dropped; a descendant with data overrides both.
std::string TCustomGrid::GetEditText(int32_t, int32_t) { return {}; }

void TCustomGrid::SetEditText(int32_t, int32_t, const std::string&) {}

// ---- painting ---------------------------------------------------------------------------------------

void TCustomGrid::DrawCell(int32_t, int32_t, const TRect& rect, TGridDrawState) {
  Canvas().FillRect(rect);
}

void TCustomGrid::PaintBorder() {
  if (borderWidth_ <= 0) return;
  Canvas().Pen.Color = clBlack;
  // The clear brush keeps the rectangle from filling over the cells, which are already painted.
  Canvas().Brush.Style = TBrushStyle::bsClear;
  Canvas().Rectangle({0, 0, Width(), Height()});
}

void TCustomGrid::PaintScrollBars() {
  TDeviceContext& dc = *Canvas().Handle();
  TRect vert = VertScrollBarRect(), horz = HorzScrollBarRect();
  if (!IsRectEmpty(vert)) DrawScrollBar(dc, vert, true, VertScrollFace());
  if (!IsRectEmpty(horz)) DrawScrollBar(dc, horz, false, HorzScrollFace());
  // With both bars shown, neither reaches the square where they would meet, so it is filled here.
  if (!IsRectEmpty(vert) && !IsRectEmpty(horz)) {
    Canvas().Brush = {clBtnFace, TBrushStyle::bsSolid};
    Canvas().FillRect({vert.Left, horz.Top, vert.Right, horz.Bottom});
  }
}

void TCustomGrid::Paint() {
  TGridRect sel = Selection();
  TDeviceContext& dc = *Canvas().Handle();
  const TRect client = GridClientRect();
  // When the cells cover their rectangles, the background is filled last and only around them. No
  // pixel is then painted twice, which would flicker without an off-screen bitmap.
  const bool covered = CellsCoverTheirRects();
  Canvas().Brush = {Color(), TBrushStyle::bsSolid};
  if (!covered) Canvas().FillRect(client);
  // The shown cells lie side by side from the client's top left corner.
  TPoint cellsEnd{client.Left, client.Top};
  for (int32_t row = 0; row < RowCount(); ++row) {
    for (int32_t col = 0; col < ColCount(); ++col) {
      TRect rect = CellRect(col, row);
      if (IsRectEmpty(rect)) continue;
      cellsEnd = {std::max(cellsEnd.X, rect.Right), std::max(cellsEnd.Y, rect.Bottom)};
      TGridDrawState state = 0;
      if (col < fixedCols_ || row < fixedRows_) state |= gdFixed;
      else if (col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom) state |= gdSelected;
      if (col == Col() && row == Row() && Focused()) state |= gdFocused;
      // Saved and restored around each cell, so device state changed by one DrawCell doesn't carry
      // over to the next.
      dc.SaveDC();
      DrawCell(col, row, rect, state);
      dc.RestoreDC();
    }
  }
  if (covered) {
    // Set again, because DrawCell may have left another brush in the canvas.
    Canvas().Brush = {Color(), TBrushStyle::bsSolid};
    // Two strips that don't overlap: for a client of 400 by 200 with cells ending at (320, 120),
    // the right one is {320, 0, 400, 200} and the lower one {0, 120, 320, 200}.
    Canvas().FillRect({cellsEnd.X, client.Top, client.Right, client.Bottom});
    Canvas().FillRect({client.Left, cellsEnd.Y, cellsEnd.X, client.Bottom});
  }
  PaintScrollBars();
  PaintBorder();
}

// ---- input ------------------------------------------------------------------------------------------

void TCustomGrid::WndProc(TMessage& message) {
  switch (message.Msg) {
    // With goTabs the grid asks for the Tab key, which KeyDown turns into a move between columns.
    case WM_GETDLGCODE: message.Result = (options_ & goTabs) ? DLGC_WANTTAB : 0; return;
    case WM_PAINT:
      // The off-screen way is taken only for a plain paint message without desktop composition,
      // which buffers windows already.
      if (message.WParam || !doubleBuffered_ || Screen().DesktopComposition) break;
      PaintOffScreen(*this, nullptr, [this](TDeviceContext& dc) { PaintHandler(dc); });
      return;
    case WM_SETCURSOR:
      if (options_ & (goColSizing | goRowSizing)) {
        TPoint p = PointFromLParam(message.LParam);
        // During a drag the held line decides the cursor, so it stays even when the pointer leaves
        // the fixed band.
        TSizing at = Sizing() ? sizing_ : SizingAt(p.X, p.Y);
        SetCursor(at.Index < 0 ? crDefault : at.Rows ? crVSplit : crHSplit);
      }
      break;
    // Ends a drag that won't get its button release; the size reached so far stays.
    case WM_CANCELMODE: sizing_ = {}; break;
    default: break;
  }
  TCustomControl::WndProc(message);
}

TCustomGrid::TSizing TCustomGrid::SizingAt(int32_t x, int32_t y) const {
  TSizing found;
  const TRect client = GridClientRect();
  // Lines of one axis, dragged within the fixed band of the other.
  auto search = [&](bool rows, int32_t along, int32_t across, int32_t bandStart, int32_t bandEnd) {
    // With no fixed cells on the other axis the band is empty, so nothing can be sized.
    if (across < bandStart || across >= bandEnd) return;
    const int32_t count = rows ? RowCount() : ColCount();
    for (int32_t i = 0; i < count; ++i) {
      int32_t start = rows ? RowTop(i) : ColLeft(i);
      if (start < 0) continue;
      int32_t line = start + (rows ? RowHeights(i) : ColWidths(i));
      // Lines only move further out from here on, so the search can stop.
      if (line > (rows ? client.Bottom : client.Right)) break;
      // The search goes on after a match and the last one wins. A column of width 0 shares its
      // line with the column before it, so the hidden one is found and can be dragged open again.
      // A line at 128 takes positions 126 to 130.
      if (along >= line - kSizingSlack && along <= line + kSizingSlack) found = {i, rows, start};
    }
  };
  auto bandEnd = [](const std::vector<int32_t>& sizes, int32_t fixed, int32_t origin) {
    for (int32_t i = 0; i < fixed; ++i) origin += sizes[size_t(i)];
    return origin;
  };
  // Columns are tried first, so they win in the corner where a column line and a row line are both
  // near.
  if (options_ & goColSizing) search(false, x, y, client.Top, bandEnd(rowHeights_, fixedRows_, client.Top));
  if (found.Index < 0 && (options_ & goRowSizing))
    search(true, y, x, client.Left, bandEnd(colWidths_, fixedCols_, client.Left));
  return found;
}

bool TCustomGrid::OnSizingLine(int32_t x, int32_t y) const { return SizingAt(x, y).Index >= 0; }

void TCustomGrid::SizeTo(int32_t x, int32_t y) {
  // Measured from the edge stored at the press: with Start 64, dragging to 150 gives 86, and
  // dragging to 60 gives -4, raised to MinSizingExtent. The comparisons below skip the hooks and
  // the repaint while the size stays the same.
  int32_t extent = std::max((sizing_.Rows ? y : x) - sizing_.Start, MinSizingExtent());
  if (sizing_.Rows && extent != RowHeights(sizing_.Index)) SetRowHeights(sizing_.Index, extent);
  if (!sizing_.Rows && extent != ColWidths(sizing_.Index)) SetColWidths(sizing_.Index, extent);
}

void TCustomGrid::KeyDown(uint16_t& key, TShiftState shift) {
  // The base goes first and takes key by reference, so the switch sees whatever it leaves there.
  TWinControl::KeyDown(key, shift);
  int32_t col = Col(), row = Row();
  switch (key) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_LEFT: --col; break;
    case VK_RIGHT: ++col; break;
    case VK_TAB:
      if (!(options_ & goTabs)) return;
      col += (shift & ssShift) ? -1 : 1;
      break;
    default: return;
  }
  // A step off the edge is ignored; it neither wraps to the next row nor enters the fixed cells.
  if (row < fixedRows_ || row >= RowCount() || col < fixedCols_ || col >= ColCount()) return;
  FocusCell(col, row, !(shift & ssShift));
}

void TCustomGrid::KeyPress(char& key) {
  TWinControl::KeyPress(key);
  if (!(options_ & goEditing) || key == '\r' || key == 27) return;
  // Backspace is the one control character that opens the editor. The cast matters where char is
  // signed: characters from 128 up would be negative and fail the test.
  if (key != VK_BACK && static_cast<uint8_t>(key) < 32) return;
  ShowEditor();
  // The character that opened the editor is passed on to it, so that it isn't lost; clearing key
  // then marks it as used.
  if (editorShown_) editor_->Perform(WM_CHAR, static_cast<uint8_t>(key));
  key = 0;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  if (TabStop() && CanFocus() && !Focused()) SetFocus();
  // Checked before the cell, since a sizing line lies over the cells' edges.
  sizing_ = SizingAt(x, y);
  if (Sizing()) return;
  TGridCoord cell = MouseCoord(x, y);
  // This also rejects a press on no cell, whose coordinates are -1.
  if (cell.X < fixedCols_ || cell.Y < fixedRows_) return;
  // Noted before FocusCell changes the current cell. The first click on a cell selects it and the
  // next one opens the editor, unless goRangeSelect makes the press start a selection.
  bool same = cell.X == Col() && cell.Y == Row();
  FocusCell(cell.X, cell.Y, !(shift & ssShift));
  if (options_ & goRangeSelect) gridState_ = TGridState::gsSelecting;
  else if (same && (options_ & goEditing)) ShowEditor();
}

void TCustomGrid::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  if (Sizing()) return SizeTo(x, y);
  if (gridState_ != TGridState::gsSelecting) return;
  TGridCoord cell = MouseCoord(x, y);
  // Outside the cells the selection keeps its last extent. The anchor stays where the press put
  // it, so the range follows the pointer.
  if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) FocusCell(cell.X, cell.Y, false);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The final position is applied before sizing_ is cleared, because SizeTo reads it.
  if (Sizing()) SizeTo(x, y);
  sizing_ = {};
  gridState_ = TGridState::gsNormal;
  TCustomControl::MouseUp(button, shift, x, y);
}

}  // namespace kuv
