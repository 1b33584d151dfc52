/*
 * Edits the grid's current cell in one of the styles the grid reports for it. UpdateContents asks
 * for that style and stores it in editStyle_, which the paint, key and mouse handlers then branch
 * on without asking again, so it has to run whenever the current cell changes. DropDown fills and
 * shows the pick list, and CloseUp hides it and hands an accepted item to the grid. While the list
 * is visible, keys are offered to it before the edit or the grid.
 */
#include "client/ui/pal_inplace_edit.h"

#include <algorithm>
#include <utility>

#include "client/ui/pal_grid.h"
#include "client/ui/popup_listbox.h"
#include "platform/controls/message_queue.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/frame_control.h"
#include "platform/graphics/screen.h"

namespace kuv {

TPalInplaceEdit::TPalInplaceEdit(TPalGrid& grid) : TButtonInplaceEdit(grid) {}

// Called while this class's overrides and pickList_ still exist; from a base destructor, virtual
// calls would no longer reach them.
TPalInplaceEdit::~TPalInplaceEdit() { Destroying(); }

// The unchecked cast relies on the constructor, which takes no other kind of grid.
TPalGrid& TPalInplaceEdit::PalGrid() const { return static_cast<TPalGrid&>(Grid()); }

int32_t TPalInplaceEdit::ButtonWidth() const { return Screen().ScrollBarWidth + 2; }

void TPalInplaceEdit::UpdateContents() {
  TPalGrid& grid = PalGrid();
  bool readOnly = false;
  editStyle_ = grid.EditStyle(grid.Col(), grid.Row(), readOnly);
  // Either source is enough to lock the text: the cell's own flag, or a grid without dgeEditing.
  SetReadOnly(readOnly || !(grid.Options() & dgeEditing));
  int32_t limit = 0;
  if (grid.OnGetEditLimit) grid.OnGetEditLimit(grid, grid.Col(), grid.Row(), limit);
  SetMaxLength(limit);
  if (editStyle_ == TEditStyle::esCheck) {
    TColor color = grid.SelectionEffect.Color();
    // A top byte of 0xFF marks a system colour, whose low bits are an index and not RGB, so it
    // must pass unchanged. A plain 0x00123456 becomes 0x02123456.
    bool system = (uint32_t(color) & 0xFF000000u) == 0xFF000000u;
    SetColor(system ? color : TColor(0x02000000u | (uint32_t(color) & 0x00FFFFFFu)));  // palette-relative
  } else {
    SetColor(clWindow);
  }
  SetCursor(editStyle_ == TEditStyle::esCheck ? crArrow : crIBeam);
  // HasButton reads editStyle_, so this must follow the assignment above; otherwise the text area
  // would be sized for the previous cell.
  SetEditRect({2, 2, Width() - (HasButton() ? ButtonWidth() : 0), Height()});
}

void TPalInplaceEdit::Paint() {
  TInplaceEdit::Paint();
  if (HasButton())
    DrawComboButton(Canvas(), ButtonRect(), Pressed(), editStyle_ == TEditStyle::esEllipsis);
}

void TPalInplaceEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_GETDLGCODE:
      TInplaceEdit::WndProc(message);
      // Added to the base's flags, not put in their place. Without it, dialog navigation would
      // take Tab before KeyDown sees it.
      message.Result |= DLGC_WANTTAB;
      return;
    case WM_SETCURSOR:
      if (OverButton(PointFromLParam(message.LParam).X, PointFromLParam(message.LParam).Y)) SetCursor(crArrow);
      break;
    case WM_LBUTTONDBLCLK:
      if (editStyle_ == TEditStyle::esCheck) message.Msg = WM_LBUTTONDOWN;  // a double click counts as a press
      break;
    case WM_CANCELMODE:
      CloseUp(false);
      break;
    case WM_KILLFOCUS: {
      CloseUp(false);
      TWinControl* to = FocusedControl();  // already the new one
      TInplaceEdit::WndProc(message);
      // Focus that just returns to the grid does not count as leaving it.
      if (to != &Grid()) PalGrid().LeavingGrid();
      return;
    }
    default: break;
  }
  TInplaceEdit::WndProc(message);
}

void TPalInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  if (ListVisible()) {
    if (key == VK_RETURN || key == VK_ESCAPE) {
      CloseUp(key == VK_RETURN);
      key = 0;
    } else {
      pickList_->Perform(WM_KEYDOWN, key, shift);
    }
    return;
  }
  TPalGrid& grid = PalGrid();
  // The order of the tests matters: plain Down in a pick-list cell opens the list even when
  // dgeArrowKeyActive would give arrows to the grid, while Ctrl+Down falls through to the grid.
  bool arrow = key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT;
  if (key == VK_TAB) {
    grid.Perform(WM_KEYDOWN, key, shift);
    key = 0;
  } else if (key == VK_DOWN && !(shift & ssCtrl) && editStyle_ == TEditStyle::esPickList) {
    DropDown();
  } else if (key == VK_DOWN && !(shift & ssShift) && editStyle_ == TEditStyle::esEllipsis) {
    if (grid.OnEditButtonClick) grid.OnEditButtonClick(grid);
  } else if ((arrow && ((shift & ssCtrl) || (grid.Options() & dgeArrowKeyActive))) || key == VK_RETURN ||
             key == VK_ESCAPE) {
    grid.EditorKeyDown(key, shift);
  }
}

void TPalInplaceEdit::KeyPress(char& key) {
  // Reading the flag also clears it, so one character is swallowed and the next gets through.
  if (std::exchange(PalGrid().skipChar_, false)) {
    key = 0;  // the character of a key the grid has already handled
    return;
  }
  if (ListVisible()) {
    TWinControl::KeyPress(key);
    if (key == '\r' || key == 27) return;
    // The cast stops characters above 127 from being sign-extended where char is signed: 0xE9
    // arrives as 233, not as a negative number.
    pickList_->Perform(WM_CHAR, static_cast<uint8_t>(key));
    key = 0;
    return;
  }
  if (editStyle_ == TEditStyle::esCheck) {
    TWinControl::KeyPress(key);
    if (key == '\r') return Grid().EditorKeyPress(key);
    if (key == ' ' && !ReadOnly()) PalGrid().ToggleCheck(Grid().Col(), Grid().Row());
    key = 0;  // a check cell takes no characters
    return;
  }
  TInplaceEdit::KeyPress(key);
}

void TPalInplaceEdit::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TInplaceEdit::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || !OverButton(x, y)) return;
  if (ListVisible()) return CloseUp(false);
  if (editStyle_ == TEditStyle::esPickList) {
    // With the capture held, a release over the list still comes to MouseUp here, so the user can
    // press, drag to an item and let go.
    SetCaptureControl(this);
    DropDown();
  } else {
    StartTracking();
  }
}

void TPalInplaceEdit::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  bool wasPressed = StopTracking(x, y);
  TInplaceEdit::MouseUp(button, shift, x, y);
  TPalGrid& grid = PalGrid();
  if (ListVisible()) {
    TPoint at = pickList_->ScreenToClient(ClientToScreen({x, y}));
    // A release that hits no item leaves the list open, so a simple click on the button does not
    // close it again.
    if (pickList_->ItemAtPos(at) >= 0) {
      pickList_->SetItemIndex(pickList_->ItemAtPos(at));
      CloseUp(true);
    }
    return;
  }
  if (wasPressed && editStyle_ == TEditStyle::esEllipsis && grid.OnEditButtonClick) grid.OnEditButtonClick(grid);
  // Adding the editor's own position turns the point into its parent's coordinates: (3, 5) in an
  // editor at (40, 20) gives (43, 25).
  if (editStyle_ == TEditStyle::esCheck) grid.CheckRelease({x + Left(), y + Top()});
  Invalidate();
}

void TPalInplaceEdit::DropDown() {
  if (ListVisible()) return;
  TPalGrid& grid = PalGrid();
  // Runs before the items are requested, so the handler can still prepare them.
  if (editStyle_ == TEditStyle::esPickList && grid.OnEditDropDown) grid.OnEditDropDown(grid);
  if (!pickList_) {
    pickList_ = std::make_unique<TPopupListbox>();
    pickList_->SetVisible(false);
    pickList_->OnAccept = [this] { CloseUp(true); };
  }
  TPopupListbox& list = *pickList_;
  list.Clear();
  list.SetColor(Color());
  if (grid.OnGetListItems) grid.OnGetListItems(grid, grid.Col(), grid.Row(), list);
  // An empty list still gets one row, 15 pixels high with the 4 added below; 20 items are held to
  // 8 rows, 92 pixels.
  int32_t rows = std::clamp(list.Count(), 1, kMaxListItems);
  list.SetIntegralHeight(false);
  list.SetItemHeight(kListItemHeight);
  int32_t height = rows * kListItemHeight + 4;
  // As wide as the editor, or as its widest item.
  TCairoDC measure(1, 1);
  TCanvas canvas(&measure);
  static_cast<TFontState&>(canvas.Font) = grid.Font();
  int32_t width = Width();
  for (int32_t i = 0; i < list.Count(); ++i)
    width = std::max(width, canvas.TextWidth(list.Items(i)) + 8 + (list.Count() > rows ? Screen().ScrollBarWidth : 0));
  TPoint at = ClientToScreen({0, Height()});
  // The list flips above the editor when it would pass the screen's bottom edge: on a height of
  // 1080, a top of 1050 plus 92 does not fit.
  if (at.Y + height > Screen().Height) at.Y = ClientToScreen({0, 0}).Y - height;
  list.SetBounds(at.X, at.Y, width, height);
  list.SetIntegralHeight(true);
  // The first item equal to the edit's text is preselected; with no match the index stays -1.
  int32_t selected = -1;
  for (int32_t i = 0; i < list.Count() && selected < 0; ++i)
    if (list.Items(i) == Text()) selected = i;
  list.SetItemIndex(selected);
  ShowList(list);
}

void TPalInplaceEdit::CloseUp(bool accept) {
  if (!ListVisible()) return;
  int32_t index = HideList();
  // Accepting with nothing selected just closes the list, and a read-only cell can show its list
  // but not take a choice from it.
  if (accept && index >= 0 && !ReadOnly())
    PalGrid().ListChosen(pickList_->Items(index), pickList_->ItemObject(index));
}

}  // namespace kuv
