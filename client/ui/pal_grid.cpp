/*
 * Runs a string grid whose cells are drawn by a painter and whose formats, edit kinds and
 * permissions come from event handlers. A selection move goes through SelectCell, which leaves the
 * cell in entered_, and its row if that changes, before entering the new one. enteredText_ keeps
 * the text found on entry, and ChangeCheck compares with it to report a change. Losing focus and
 * the Enter key use the same exit steps, ExitCell before ExitRow. An entered_.X below 0 means that
 * no cell is entered. For painting, DrawCell fills draw_, which the painter reads back through
 * TPalGridCellData.
 */
#include "client/ui/pal_grid.h"

#include <algorithm>

#include "client/ui/color_palette.h"
#include "client/ui/draw_helpers.h"
#include "client/ui/font_data.h"
#include "client/ui/paint_manager.h"
#include "client/ui/pal_inplace_edit.h"
#include "platform/controls/message_queue.h"
#include "platform/data/application_exceptions.h"
#include "platform/data/database_error.h"
#include "platform/graphics/cairo_dc.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

// The cell being painted, as the painter reads it.
class TPalGridCellData : public TInterfacedObject, public IGridCellData {
 public:
  // Holds a plain reference and copies nothing: the getters read the grid's draw_, so the answers
  // fit the cell only while DrawCell is running.
  explicit TPalGridCellData(TPalGrid& grid) : grid_(grid) {}
  KUV_INTERFACED(TPalGridCellData, IGridCellData)
  void GetFont(IntfPtr<IFontData>& font) override { font = IntfPtr<IFontData>(new TFontData(grid_.Font())); }
  bool GetHideSelection() override { return grid_.options_ & dgeHideSelection; }
  int32_t GetCellKind() override {
    // The check test comes first, so a check cell reports 2 even when its draw style is dsClear.
    if (grid_.IsCheckCell(Col(), Row())) return 2;
    return grid_.DrawStyle(Col(), Row()) == TDrawStyle::dsClear ? 1 : 0;
  }
  int32_t GetAlignment() override { return DrawStyleAlignment(grid_.DrawStyle(Col(), Row())); }
  int32_t GetState() override { return grid_.draw_.State; }
  int32_t GetCol() override { return Col(); }
  int32_t GetRow() override { return Row(); }
  void GetRect(TRect& rect) override { rect = grid_.draw_.Rect; }
  void GetText(IntfPtr<IString>& text) override { text = StrToIString(grid_.DisplayText(Col(), Row())); }
  TColor GetBackgroundOverride() override { return grid_.draw_.Background; }
  TColor GetFontOverride() override { return grid_.draw_.FontOverride; }
  int32_t GetGroupLevel() override { return -1; }
  bool CustomDraw() override { return grid_.CustomDrawCell(); }

 private:
  int32_t Col() const { return grid_.draw_.Col; }
  int32_t Row() const { return grid_.draw_.Row; }
  TPalGrid& grid_;
};

TPalGrid::TPalGrid() : adapter_(new TControlAdapter(this)) {
  SetBorderWidth(1);
  SetColor(clWindow);
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetDoubleBuffered(true);
  RowsEffect.OnChange = [this] { Invalidate(); };
  SelectionEffect.OnChange = [this] { Invalidate(); };
  ApplyAutoRowHeight();
}

// Called in the destructor body, while the grid's own members, such as adapter_ and the event
// handlers, still exist.
TPalGrid::~TPalGrid() { Destroying(); }

bool TPalGrid::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<IControl>()) {  // the adapter asks the control first: answered here, not through it
    // The caller receives a reference of its own, so the count goes up before the pointer is
    // handed out.
    adapter_->AddRef();
    *obj = adapter_.get();
    return true;
  }
  return TStringGrid::GetInterface(iid, obj);
}

// ---- properties ---------------------------------------------------------------------------------

void TPalGrid::SetOptions(TPalGridOptions options) {
  options_ = options;
  ApplyOptions();
}

// Rebuilds the base grid's options from nothing, so a flag set there directly is lost here unless
// it has a twin in kMapped. Proportional columns always fill the client width, hence no horizontal
// scroll bar for them.
void TPalGrid::ApplyOptions() {
  constexpr struct {
    TPalGridOptions Own;
    TGridOptions Grid;
  } kMapped[] = {{dgeEditing, goEditing},
                 {dgeRowSelect, goRowSelect},
                 {dgeColSizing, goColSizing},
                 {dgeAlwaysShowEditor, goAlwaysShowEditor},
                 {dgeRowSizing, goRowSizing}};
  TGridOptions grid = 0;
  for (const auto& m : kMapped)
    if (options_ & m.Own) grid |= m.Grid;
  SetGridOptions(grid);
  SetScrollBars((options_ & dgeProportionalColResize) ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
  ColWidthsChanged();
  Invalidate();
}

void TPalGrid::SetStyle(TGridStyle style) {
  style_ = style;
  ApplyOptions();
}

void TPalGrid::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  SetBorderWidth(style == TBorderStyle::bsSingle ? 1 : 0);
  Invalidate();
}

void TPalGrid::SetFixedColor(TColor color) {
  fixedColor_ = color;
  Invalidate();
}

void TPalGrid::SetAutoRowHeight(bool on) {
  autoRowHeight_ = on;
  ApplyAutoRowHeight();
}

void TPalGrid::SetDefaultRowHeight(int32_t height) {
  // With automatic height on, the request is dropped, not remembered: the height follows the font
  // alone.
  if (!autoRowHeight_) TStringGrid::SetDefaultRowHeight(height);
}

void TPalGrid::FontChanged() {
  ApplyAutoRowHeight();
  Invalidate();
}

void TPalGrid::ApplyAutoRowHeight() {
  if (!autoRowHeight_) {
    TStringGrid::SetDefaultRowHeight(DefaultRowHeight());
    return;
  }
  // A one-pixel surface is enough, as it only measures text; this also works before the grid has a
  // window to draw on.
  TCairoDC measure(1, 1);
  TCanvas canvas(&measure);
  static_cast<TFontState&>(canvas.Font) = Font();
  // A text height of 20 gives 28; one of 15 gives 21, which the minimum lifts to 22.
  TStringGrid::SetDefaultRowHeight(std::max(22, RoundHalfEven(1.4 * canvas.TextHeight("Ag"))));
}

const TLogPalette* TPalGrid::GetPalette() const { return IsLowColorDisplay() ? &HalftonePalette() : nullptr; }

// ---- cells --------------------------------------------------------------------------------------

TDrawStyle TPalGrid::DrawStyle(int32_t col, int32_t row) {
  TDrawStyle style = TDrawStyle::dsNone;
  if (OnGetDrawStyle) OnGetDrawStyle(*this, col, row, style);
  return style;
}

TEditStyle TPalGrid::EditStyle(int32_t col, int32_t row, bool& readOnly) {
  TEditStyle style = TEditStyle::esSimple;
  // Reset before the event, so a handler that does not touch readOnly leaves the cell writable.
  readOnly = false;
  if (OnGetEditStyle) OnGetEditStyle(*this, col, row, readOnly, style);
  return style;
}

// Asks OnGetEditStyle for each cell outside the fixed area, also while painting through
// GetCellKind, so that handler has to be quick and free of side effects.
bool TPalGrid::IsCheckCell(int32_t col, int32_t row) {
  bool readOnly;
  return row >= FixedRows() && col >= FixedCols() && EditStyle(col, row, readOnly) == TEditStyle::esCheck;
}

std::string TPalGrid::DisplayText(int32_t col, int32_t row) {
  // Header rows show their raw text; number formats and decimals apply only below them.
  if (row < FixedRows()) return Cells(col, row);
  return CellDisplayText(Cells(col, row), DrawStyle(col, row), TruncateDecimals, DisplaySeparators());
}

bool TPalGrid::CanSelectCell(int32_t col, int32_t row) {
  if (col < FixedCols() || row < FixedRows() || col >= ColCount() || row >= RowCount()) return false;
  // Calls the base version on purpose: the grid's own SelectCell would leave the current cell and
  // fire its events, while this is only a question.
  if (!TStringGrid::SelectCell(col, row)) return false;
  bool allowed = true;
  if (OnCanEditCell) OnCanEditCell(*this, col, row, allowed);
  return allowed;
}

bool TPalGrid::EditAllowed() {
  // Row selection rules out editing even when dgeEditing is set.
  if (!(options_ & dgeEditing) || (options_ & dgeRowSelect)) return false;
  bool allowed = true;
  if (OnCanEditCell) OnCanEditCell(*this, Col(), Row(), allowed);
  return allowed;
}

bool TPalGrid::CanEditShow() const { return TStringGrid::CanEditShow(); }

void TPalGrid::SetEditText(int32_t col, int32_t row, const std::string& value) {
  // Setting the text may call back into here, for instance from the editor; settingText_ drops
  // such a nested call. The flag is cleared on an exception too, or every later edit would be
  // ignored.
  if (settingText_ || value == Cells(col, row)) return;
  settingText_ = true;
  try {
    TStringGrid::SetEditText(col, row, value);
  } catch (...) {
    settingText_ = false;
    throw;
  }
  settingText_ = false;
}

void TPalGrid::ToggleCheck(int32_t col, int32_t row) {
  std::string text = ToggledCheckText(Cells(col, row));
  SetEditText(col, row, text);
  // The editor keeps a text of its own, so it is brought in line with the cell; otherwise it would
  // go on showing the old state.
  if (InplaceEditor()) InplaceEditor()->SetText(text);
}

void TPalGrid::ListChosen(const std::string& text, void* object) {
  if (!CanEditModify()) return;
  SetEditText(Col(), Row(), text);
  InvalidateEditor();
  // Runs before ChangeCheck, so a handler can still adjust the cell before OnCellChanged is
  // reported for it.
  if (OnListClick) OnListClick(*this, text, object);
  ChangeCheck();
}

// Reports a change once. If the cell held "5" on entry and holds "7" now, OnCellChanged fires and
// "7" becomes the new reference, so a second call is silent. The text is read again after the
// event because the handler may have altered it. If the handler throws, the old reference stays
// and the next check reports the change again.
void TPalGrid::ChangeCheck() {
  if (!OnCellChanged || entered_.X < 0) return;
  std::string text = Cells(entered_.X, entered_.Y);
  if (text == enteredText_) return;
  OnCellChanged(*this, entered_.X, entered_.Y);
  enteredText_ = Cells(entered_.X, entered_.Y);
}

void TPalGrid::SaveCurrentCell() {
  // Takes the present text as the reference, so changes made up to now are not reported by
  // ChangeCheck.
  if (entered_.X >= 0) enteredText_ = Cells(entered_.X, entered_.Y);
}

bool TPalGrid::RowIsEmpty(int32_t row) {
  // With a key column set, it alone decides: a row with an empty key counts as empty whatever its
  // other cells hold.
  if (KeyCol >= 0) return Cells(KeyCol, row).empty();
  for (int32_t col = FixedCols(); col < ColCount(); ++col)
    if (!Cells(col, row).empty()) return false;
  return true;
}

void TPalGrid::DeletePalRow(int32_t row) {
  bool shown = EditorMode();
  HideEditor();
  // The handler runs while the row is still there, so it can read the cells it is about to lose.
  if (OnDeleteRow) OnDeleteRow(*this, row);
  int32_t current = Row();
  DeleteRow(row);
  if (current < RowCount()) SetRow(current);
  // The rows have moved up, so the old coordinates may now name another row's cell. Entering
  // afresh takes the reference text from the cell that is there now.
  entered_ = {};
  EnterCell(Col(), Row());
  if (shown) ShowEditor();
}

// ---- entering and leaving cells ------------------------------------------------------------------

void TPalGrid::EnterCell(int32_t col, int32_t row) {
  entered_ = {col, row};
  enteredText_ = Cells(col, row);
  if (OnCellEnter) OnCellEnter(*this, col, row);
}

void TPalGrid::ExitCell() {
  if (entered_.X < 0) return;
  // The change is reported before the exit, so OnCellExit sees the cell after OnCellChanged has
  // worked on it. entered_ is left as it is; callers clear or replace it.
  ChangeCheck();
  if (OnCellExit) OnCellExit(*this, entered_.X, entered_.Y);
}

void TPalGrid::ExitRow(int32_t row) {
  // Removes an appended row that was left empty, but never the last data row. With one fixed row
  // and a RowCount of 4, empty row 3 goes; with a RowCount of 2, row 1 stays.
  if ((options_ & dgeAutoAppendRows) && row == RowCount() - 1 && RowCount() - FixedRows() > 1 && RowIsEmpty(row)) {
    if (OnDeleteRow) OnDeleteRow(*this, row);
    DeleteRow(row);
  }
  // Also fires after a removal, with the index the row had until then.
  if (OnRowExit) OnRowExit(*this, row);
}

bool TPalGrid::SelectCell(int32_t col, int32_t row) {
  if (!TStringGrid::SelectCell(col, row)) return false;
  // Events fired below may move the selection themselves; inSelect_ lets such a nested move pass
  // without a second round of exits and entries.
  if (inSelect_ || (TGridCoord{col, row}) == entered_) return true;
  TGridCoord old = entered_;
  inSelect_ = true;
  try {
    if (old.X >= 0) {
      ExitCell();
      if (row != old.Y) ExitRow(old.Y);
    }
    // Comes last, so a handler that throws on exit leaves entered_ on the old cell.
    EnterCell(col, row);
  } catch (const EAbort&) {
    // EAbort is the quiet way for a handler to refuse the move: no message, and the selection
    // stays.
    inSelect_ = false;
    return false;
  } catch (...) {
    inSelect_ = false;
    // A hidden grid passes the error to its caller; a visible one shows it and refuses the move.
    if (!Visible()) throw;
    ApplicationHandleException(std::current_exception());
    return false;
  }
  inSelect_ = false;
  if (HandleAllocated() && old.X >= 0) {
    // The new index goes in the high word and the old one in the low: from column 2 to column 5
    // gives 0x00050002. Being posted, the repaint is asked for only after this call has returned
    // its answer to the base grid.
    if (col != old.X) PostMessage(Handle(), kMsgRepaintCols, (uint32_t(col) << 16) | uint16_t(old.X), 0);
    if (row != old.Y) PostMessage(Handle(), kMsgRepaintRows, (uint32_t(row) << 16) | uint16_t(old.Y), 0);
  }
  return true;
}

void TPalGrid::DoEnter() {
  TStringGrid::DoEnter();
  // Skipped when a cell is still entered, for example when focus comes back from the editor, so
  // OnCellEnter does not fire twice.
  if (entered_.X < 0) EnterCell(Col(), Row());
}

void TPalGrid::LeavingGrid() {
  bool shown = EditorMode();
  try {
    ExitCell();
    if (entered_.Y >= 0) ExitRow(entered_.Y);
    // Cleared only when both exits went through. If one throws, the cell stays entered, focus is
    // taken back and the editor shown again, so the user can correct the value.
    entered_ = {};
  } catch (...) {
    if (CanFocus()) SetFocus();
    if (shown) ShowEditor();
    throw;
  }
}

void TPalGrid::WndProc(TMessage& message) {
  switch (message.Msg) {
    // Claims the background as erased, so the system does not wipe the area before each paint and
    // cause flicker.
    case WM_ERASEBKGND: message.Result = 1; return;
    case kMsgRepaintCols:
    case kMsgRepaintRows:
      if (!HandleAllocated()) return;
      for (int32_t index : {int32_t(message.WParam & 0xFFFF), int32_t((message.WParam >> 16) & 0xFFFF)})
        message.Msg == kMsgRepaintCols ? InvalidateCol(index) : InvalidateRow(index);
      return;
    case WM_KILLFOCUS: {
      TWinControl* to = FocusedControl();  // already the new one
      TStringGrid::WndProc(message);
      // Focus passing between the grid and its own editor is not leaving; any other target commits
      // the cell and the row.
      if (to != InplaceEditor() && to != this) LeavingGrid();
      return;
    }
    default: TStringGrid::WndProc(message);
  }
}

// ---- Enter --------------------------------------------------------------------------------------

void TPalGrid::MoveTo(int32_t col, int32_t row) { FocusCell(col, row, true); }

void TPalGrid::LeaveWithTab() {
  HideEditor();
  // KeyDown returns at once on Tab with the key untouched, so the grid itself does not use it up.
  Perform(WM_KEYDOWN, VK_TAB, 0);
}

// Commits the cell, then goes to the next selectable column on the right. At the end of the row it
// goes to the first selectable column of the next row, appending a row if that is allowed. When
// there is nowhere to go, or the key column is passed while empty, it leaves the grid as Tab
// would.
void TPalGrid::EnterKey() {
  ChangeCheck();
  HideEditor();
  int32_t row = Row(), next = -1;
  for (int32_t col = Col() + 1; col < ColCount() && next < 0; ++col)
    if (CanSelectCell(col, row)) next = col;
  if (next < 0) {
    bool appended = false;
    if ((options_ & dgeAutoAppendRows) && row == RowCount() - 1) {
      SetRowCount(RowCount() + 1);
      appended = true;
    }
    // The starting column is tested in the current row, then checked once more in the next row
    // before the move.
    int32_t first = FixedCols();
    while (first < ColCount() && !CanSelectCell(first, row)) ++first;
    if (row < RowCount() - 1 && CanSelectCell(first, row + 1)) {
      MoveTo(first, row + 1);
      // The move may have been refused in SelectCell; the row appended for it is then taken away
      // again.
      if (appended && Row() != RowCount() - 1) DeleteRow(RowCount() - 1);
    } else {
      try {
        ExitCell();
      } catch (...) {
        if (appended) DeleteRow(RowCount() - 1);
        throw;
      }
      // Asked again because the exit handlers have just run and may have changed which cells can
      // be selected.
      if (row < RowCount() - 1 && CanSelectCell(first, row + 1)) {
        MoveTo(first, row + 1);
      } else {
        ExitRow(row);
        entered_ = {};
        return LeaveWithTab();
      }
    }
  } else if (KeyCol >= 0 && KeyCol < next && Cells(KeyCol, row).empty()) {
    // The exit handlers get a chance to fill in the key before it is tested again. With KeyCol 1
    // and next 2, a key that is still empty ends the row; with next 1 this branch is not taken, so
    // the user can type the key.
    ExitCell();
    if (Cells(KeyCol, row).empty()) {
      ExitRow(row);
      entered_ = {};
      return LeaveWithTab();
    }
    entered_ = {};  // committed: the move only enters
    MoveTo(next, row);
  } else {
    MoveTo(next, row);
  }
  bool readOnly = false;
  // Looks at the cell actually reached, since a refused move leaves the selection where it was.
  EditStyle(Col(), Row(), readOnly);
  if (CanSelectCell(Col(), Row()) && !readOnly) {
    ShowEditor();
    if (InplaceEditor() && EditorMode() && !IsCheckCell(Col(), Row())) InplaceEditor()->SelectAll();
  }
}

// ---- keys and mouse ------------------------------------------------------------------------------

void TPalGrid::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_TAB) return;
  if (key == VK_ESCAPE && EditorMode() && entered_.X >= 0) {
    // Puts back the text from entry, or from the last reported change, as ChangeCheck moves that
    // reference on.
    SetEditText(entered_.X, entered_.Y, enteredText_);
    InvalidateEditor();
    return;
  }
  bool arrow = key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT;
  if (arrow) {
    if ((shift & ssCtrl) || (options_ & dgeArrowKeyActive)) {
      // Down on the last row adds a row only if this one has content, so repeated presses do not
      // pile up empty rows.
      if (key == VK_DOWN && (options_ & dgeAutoAppendRows) && Row() == RowCount() - 1 && !RowIsEmpty(Row()))
        SetRowCount(RowCount() + 1);
      bool shown = EditorMode();
      // Ctrl is taken out, so the base grid treats Ctrl with an arrow as the plain arrow.
      TStringGrid::KeyDown(key, shift & ~ssCtrl);
      if (shown && EditAllowed()) ShowEditor();
      return;
    }
    if (options_ & dgeEditing) return;
  }
  if (!EditAllowed()) {
    TStringGrid::KeyDown(key, shift);
    HideEditor();
    return;
  }
  if (key == VK_SPACE && (options_ & dgeArrowKeyActive) && IsCheckCell(Col(), Row())) {
    // The character message for this space still follows; KeyPress must swallow it.
    skipChar_ = true;
    ShowEditor();
    ToggleCheck(Col(), Row());
    return;
  }
  TStringGrid::KeyDown(key, shift);
  if (options_ & dgeAlwaysShowEditor) ShowEditor();
}

void TPalGrid::KeyPress(char& key) {
  if (skipChar_) {
    skipChar_ = false;
    key = 0;
    return;
  }
  if (key == '\r') {
    EnterKey();
    key = 0;
    return;
  }
  if (IsCheckCell(Col(), Row()) && key != VK_BACK) return;
  TStringGrid::KeyPress(key);
}

void TPalGrid::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TGridCoord cell = MouseCoord(x, y);
  mouseDownCell_ = cell;
  if (cell.X >= 0 && (cell.X < FixedCols() || cell.Y < FixedRows())) {
    if (OnTitleClick) OnTitleClick(*this, cell.X, cell.Y);
    return TStringGrid::MouseDown(button, shift, x, y);
  }
  // While the button is down, editing is swapped for range selection, so a drag marks cells. This
  // has to happen before the base class sees the press, and MouseUp swaps it back.
  mouseEditing_ = (options_ & dgeRangeSelect) && (GridOptions() & goEditing);
  if (mouseEditing_) SetGridOptions((GridOptions() & ~goEditing) | goRangeSelect);
  TStringGrid::MouseDown(button, shift, x, y);
  if (cell.X < 0) return;
  if (IsCheckCell(cell.X, cell.Y) && EditAllowed()) {
    ShowEditor();
    if (InplaceEditor() && EditorMode()) {
      // The press is passed on to the editor that now covers the cell, by way of screen
      // coordinates, as the editor counts from its own corner.
      TPoint at = InplaceEditor()->ScreenToClient(ClientToScreen({x, y}));
      InplaceEditor()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
    }
  } else if ((options_ & dgeAlwaysShowEditor) && EditAllowed()) {
    ShowEditor();
  } else if (!EditAllowed()) {
    HideEditor();
  }
}

void TPalGrid::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TStringGrid::MouseUp(button, shift, x, y);
  TGridCoord cell = MouseCoord(x, y);
  // Restored ahead of the early returns below; a release outside the pressed cell would otherwise
  // leave the grid without editing.
  if (mouseEditing_) {
    mouseEditing_ = false;
    SetGridOptions((GridOptions() | goEditing) & ~goRangeSelect);
  }
  if (cell != mouseDownCell_ || cell.X < FixedCols() || cell.Y < FixedRows()) return;
  if (!EditAllowed()) return HideEditor();
  if (options_ & dgeAlwaysShowEditor) ShowEditor();
  CheckRelease({x, y});
}

void TPalGrid::CheckRelease(TPoint point) {
  TGridCoord cell = MouseCoord(point.X, point.Y);
  bool readOnly = false;
  if (cell.X != Col() || cell.Y != Row() || !EditAllowed()) return;
  if (EditStyle(cell.X, cell.Y, readOnly) != TEditStyle::esCheck || readOnly) return;
  TRect rect = CellRect(cell.X, cell.Y), glyph = CheckGlyphRect(rect.Width(), rect.Height());
  int32_t gx = point.X - rect.Left, gy = point.Y - rect.Top;
  // The glyph rectangle is relative to the cell, hence the subtraction. Right and bottom are
  // exclusive: a glyph from 4 to 17 takes x from 4 to 16.
  if (gx >= glyph.Left && gx < glyph.Right && gy >= glyph.Top && gy < glyph.Bottom) ToggleCheck(cell.X, cell.Y);
}

// ---- editor -------------------------------------------------------------------------------------

std::unique_ptr<TInplaceEdit> TPalGrid::CreateEditor() { return std::make_unique<TPalInplaceEdit>(*this); }

void TPalGrid::PlaceEditor(TInplaceEdit& editor, const TRect& cell) {
  TRect r{cell.Left + 3, cell.Top + 3, cell.Right, cell.Bottom - 2};  // 3 narrower, 5 lower
  // A cell from 0 to 100 gives an editor from 3 to 100, or from 5 to 98 in the first free column.
  // The last column loses two more on the right.
  if (Col() == FixedCols()) r.Left += 2, r.Right -= 2;
  if (Col() == ColCount() - 1) r.Right -= 2;
  editor.SetBounds(r.Left, r.Top, r.Width(), r.Height());
  // The cast relies on CreateEditor making nothing but TPalInplaceEdit. The contents are updated
  // after the bounds, so they can follow the new size.
  static_cast<TPalInplaceEdit&>(editor).UpdateContents();
}

// ---- widths -------------------------------------------------------------------------------------

void TPalGrid::ColWidthsChanged() {
  TStringGrid::ColWidthsChanged();
  // ResizeColumns sets widths too; without this stop, its half-finished widths would be taken for
  // new percentages.
  if (resizing_) return;
  if (options_ & dgeProportionalColResize) {
    int32_t total = 0;
    for (int32_t col = 0; col < ColCount(); ++col) total += ColWidths(col);
    percents_.clear();
    for (int32_t col = 0; col < ColCount(); ++col)
      percents_.push_back(total == 0 ? 0 : RoundHalfEven(ColWidths(col) * 100.0 / total));
    ResizeColumns();
  }
  if (OnColWidthsChanged && !(ComponentState() & csLoading)) OnColWidthsChanged(*this);
}

void TPalGrid::BoundsChanged() {
  TStringGrid::BoundsChanged();
  ResizeColumns();
}

void TPalGrid::ResizeColumns() {
  // The size check skips the work until percentages exist for the present number of columns.
  if (!(options_ & dgeProportionalColResize) || resizing_ || percents_.size() != size_t(ColCount())) return;
  resizing_ = true;
  int32_t client = GridClientRect().Width(), used = 0;
  for (int32_t col = 0; col + 1 < ColCount(); ++col) {
    int32_t width = RoundHalfEven(client * percents_[size_t(col)] / 100.0);
    SetColWidths(col, width);
    used += width;
  }
  // The last column takes what rounding left over: three columns of 33 percent in 200 pixels get
  // 66, 66 and 68.
  SetColWidths(ColCount() - 1, client - used);
  resizing_ = false;
}

// ---- painting -----------------------------------------------------------------------------------

bool TPalGrid::CustomDrawCell() {
  bool fixed = draw_.State & kCellFixed;
  if (!fixed) {
    // For a normal cell, a handler being assigned is enough to count as drawn; for a fixed cell
    // the handler must clear DefaultDrawing to claim it.
    if (!OnDrawCell) return false;
    OnDrawCell(*this, draw_.Col, draw_.Row, draw_.Rect, draw_.GridState);
    return true;
  }
  if (!OnDrawFixedCell) return false;
  DefaultDrawing = true;
  OnDrawFixedCell(*this, draw_.Col, draw_.Row, draw_.Rect, draw_.GridState);
  bool drew = !DefaultDrawing;
  DefaultDrawing = false;
  return drew;
}

void TPalGrid::DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state) {
  int32_t flags = 0;
  bool fixed = state & gdFixed;
  // Every free cell of the current row is flagged as selected, not only the current one.
  if ((state & gdSelected) || (!fixed && row == Row())) flags |= kCellSelected;
  if (state & gdFocused) flags |= kCellFocused;
  if (fixed) flags |= kCellFixed;
  if (row == (FixedRows() > 0 ? 0 : TopRow())) flags |= kCellFirstVisibleRow;  // the top line of the grid
  if (col == 0) flags |= kCellFirstColumn;
  if (col == ColCount() - 1) flags |= kCellLastColumn;
  // A fixed colour of the grid's own asks the painter for that face, as OnChangeDrawing may.
  const TColor back = fixed && fixedColor_ != clBtnFace ? fixedColor_ : clNone;
  // Must be filled before the event and the painter: the event changes its two colours in place,
  // and the cell data reads everything from it.
  draw_ = {col, row, rect, flags, state, back, clNone};
  if (OnChangeDrawing) OnChangeDrawing(*this, col, row, draw_.Background, draw_.FontOverride);
  IntfPtr<IPainter> painter = PaintManager().GetControlPainter(this);
  if (painter) {
    IntfPtr<IGridCellData> data(new TPalGridCellData(*this));
    painter->Paint(adapter_.get(), Canvas().Handle(), data.get(), rect, "cell");
  }
  // The overrides belong to this one cell and must not colour anything that reads draw_ later.
  draw_.Background = draw_.FontOverride = clNone;
}

void TPalGrid::Paint() {
  TStringGrid::Paint();
  if (EditorMode() && (options_ & dgeEditing)) {
    TRect rect = CellRect(Col(), Row());
    if (!IsRectEmpty(rect)) DrawCell(Col(), Row(), rect, gdSelected | (Focused() ? gdFocused : 0));
  }
  if (options_ & dgeShowFooter) PaintFooter();
}

void TPalGrid::PaintFooter() {
  TRect client = GridClientRect();
  TRect band{client.Left, client.Bottom - DefaultRowHeight(), client.Right, client.Bottom};
  TCanvas& canvas = Canvas();
  canvas.Brush = {clBtnFace, TBrushStyle::bsSolid};
  canvas.FillRect(band);
  // Only the left and right edges of this row's cells are used, so any row in view will do. A
  // column scrolled out of view gives an empty rectangle and is skipped.
  int32_t anyRow = FixedRows() > 0 ? 0 : TopRow();
  for (const TFooterValue& value : FooterValues) {
    TRect cell = CellRect(value.Col, anyRow);
    if (IsRectEmpty(cell)) continue;
    TRect under{cell.Left, band.Top, cell.Right, band.Bottom};
    canvas.Brush = {clBtnFace, TBrushStyle::bsSolid};
    canvas.FillRect(under);
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font = TCanvasFont{};
    canvas.Font.Name = "Segoe UI";
    canvas.Font.Points = 8;
    uint32_t align = value.Alignment == 0 ? DT_LEFT : value.Alignment == 1 ? DT_RIGHT : DT_CENTER;
    canvas.DrawText(value.Text, under, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

void TPalGrid::PaintBorder() {
  if (borderStyle_ != TBorderStyle::bsSingle) return;
  Canvas().Pen.Color = IsLowColorDisplay() ? clBtnShadow : kPalGridBorderColor;
  // A clear brush leaves the inside alone, so only the outline is drawn over the cells.
  Canvas().Brush.Style = TBrushStyle::bsClear;
  Canvas().Rectangle({0, 0, Width(), Height()});
}

}  // namespace kuv
