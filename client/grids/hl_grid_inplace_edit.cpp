/*
 * Edits the current grid cell as plain text, with an ellipsis button, or with a drop-down list.
 * UpdateContents derives the style from the selected column, and that style then steers painting,
 * keys and mouse. DropDown fills one reused popup list, and CloseUp writes the accepted item: a
 * pick list changes the field's text, a lookup list changes the key field behind the lookup field.
 * Typing takes another path, through Complete, which may finish the word and set the lookup key
 * without opening a list. The list items and listKeys_ share their indexes and must be filled
 * together.
 */
#include "client/grids/hl_grid_inplace_edit.h"

#include <algorithm>

#include "client/grids/custom_hl_grid.h"
#include "client/methodviews/custom_method_view.h"
#include "client/ui/popup_listbox.h"
#include "platform/controls/message_queue.h"
#include "platform/graphics/frame_control.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {

namespace {
// "A;B" into its parts.
std::vector<std::string> ListFieldNames(const std::string& fields) {
  std::vector<std::string> names;
  size_t start = 0;
  // For "A;B" the loop pushes "A" and moves start to 2; the line after it pushes the rest, "B".
  // Text without a semicolon is therefore returned whole, and an empty string gives one empty
  // name.
  for (size_t semi; (semi = fields.find(';', start)) != std::string::npos; start = semi + 1)
    names.push_back(fields.substr(start, semi - start));
  names.push_back(fields.substr(start));
  return names;
}
}  // namespace

THLGridInplaceEdit::THLGridInplaceEdit(TCustomHLGrid& grid) : TButtonInplaceEdit(grid) {}

// Called while this class's members and overrides are still in place; in a base destructor virtual
// calls would no longer reach them.
THLGridInplaceEdit::~THLGridInplaceEdit() { Destroying(); }

// The constructor accepts nothing but a TCustomHLGrid, so the unchecked downcast holds.
TCustomHLGrid& THLGridInplaceEdit::HLGrid() const { return static_cast<TCustomHLGrid&>(Grid()); }

int32_t THLGridInplaceEdit::ButtonWidth() const { return Screen().ScrollBarWidth; }

// Without a selected column the style becomes simple, while read-only state and colour stay as
// they were. An explicit ellipsis setting wins over the field and pick list, which count only for
// cbsAuto.
void THLGridInplaceEdit::UpdateContents() {
  TCustomHLGrid& grid = HLGrid();
  TColumn* column = grid.SelectedColumn();
  THLEditStyle style = THLEditStyle::esSimple;
  if (column) {
    TField* field = column->Field();
    if (column->ButtonStyle() == TColumnButtonStyle::cbsEllipsis) {
      style = THLEditStyle::esEllipsis;
    } else if (column->ButtonStyle() == TColumnButtonStyle::cbsAuto) {
      // A lookup field that fails the checks below stays a plain edit; it does not go on to the
      // pick list branch.
      if (field && field->FieldKind() == TFieldKind::fkLookup) {
        // Choosing from the list writes the key field, so that field's read-only flag is the one
        // that matters.
        TField* key = field->DataSet().FindField(field->KeyFields);
        bool keyWritable = key && !key->ReadOnly;
        // Only a read-only setting assigned to the column blocks the list; a value merely
        // inherited from the field or grid does not.
        bool columnReadOnly = column->Has(cvReadOnly) && column->ReadOnly();
        bool gridBlocked = grid.ReadOnly() || !grid.DataLink().Active() || !field->DataSet().CanModify();
        if (keyWritable && !columnReadOnly && !gridBlocked) style = THLEditStyle::esDataList;
      } else if (!column->PickList().empty() && !column->ReadOnly()) {
        style = THLEditStyle::esPickList;
      } else if (field && field->DataType() == TFieldType::ftDataSet) {
        style = THLEditStyle::esEllipsis;
      }
    }
    SetReadOnly(column->ReadOnly());
    SetColor(column->Color());
  }
  if (style != editStyle_) {
    editStyle_ = style;
    Invalidate();
  }
  // Must follow the style change, because HasButton reads editStyle_. With a width of 100 and a
  // button of 17 the text ends at 81.
  SetEditRect({2, 2, Width() - 2 - (HasButton() ? ButtonWidth() : 0), Height()});
}

// ---- painting ----------------------------------------------------------------------------------

void THLGridInplaceEdit::PaintEllipsis(const TRect& button) {
  TCanvas& canvas = Canvas();
  canvas.Brush = {clBtnFace, TBrushStyle::bsSolid};
  canvas.FillRect(button);
  const bool pressed = Pressed();
  // Light top and left edges with dark bottom and right ones look raised; swapping the two colours
  // makes the button look pushed in.
  canvas.Pen.Color = pressed ? clBtnShadow : clWhite;
  canvas.MoveTo(button.Left, button.Bottom - 1);
  canvas.LineTo(button.Left, button.Top);
  canvas.LineTo(button.Right - 1, button.Top);
  canvas.Pen.Color = pressed ? clWhite : clBtnShadow;
  canvas.LineTo(button.Right - 1, button.Bottom - 1);
  canvas.LineTo(button.Left, button.Bottom - 1);
  // Narrow buttons get 1-pixel dots, where the division could give 0. A 17-pixel button has dots
  // of 2 pixels starting at 3, 7 and 11 from its left edge; a press shifts them by one.
  int32_t size = button.Width() <= 7 ? 1 : button.Width() / 8;
  int32_t shift = pressed ? 1 : 0;
  int32_t x = button.Left + (button.Width() - size) / 2 - 2 * size + shift;
  int32_t y = button.Top + (button.Height() - size) / 2 + shift;
  canvas.Brush.Color = clBlack;
  for (int32_t i = 0; i < 3; ++i) canvas.FillRect({x + 2 * size * i, y, x + 2 * size * i + size, y + size});
}

void THLGridInplaceEdit::Paint() {
  TInplaceEdit::Paint();
  if (!HasButton()) return;
  if (editStyle_ == THLEditStyle::esEllipsis) PaintEllipsis(ButtonRect());
  else DrawComboButton(Canvas(), ButtonRect(), Pressed(), activeList_ == nullptr && !list_);
}

// ---- lists -------------------------------------------------------------------------------------

TPopupListbox& THLGridInplaceEdit::EnsureList() {
  // The list is created on first use and kept. Its callback captures this, which is sound because
  // the editor owns the list.
  if (!list_) {
    list_ = std::make_unique<TPopupListbox>();
    list_->SetVisible(false);
    list_->SetItemHeight(kListItemHeight);
    list_->SetIntegralHeight(true);
    list_->OnAccept = [this] { CloseUp(true); };
  }
  return *list_;
}

void THLGridInplaceEdit::PlaceList(int32_t width, int32_t height) {
  TPoint at = ClientToScreen({0, Height()});
  if (editStyle_ == THLEditStyle::esDataList && at.X + width > Screen().Width) width = Screen().Width - at.X;
  // When the list would pass the bottom of the screen it goes above the editor instead. On a
  // 600-pixel screen, an editor from 560 to 580 puts a 59-pixel list at 501.
  if (at.Y + height > Screen().Height) at.Y = ClientToScreen({0, 0}).Y - height;
  list_->SetBounds(at.X, at.Y, width, height);
}

void THLGridInplaceEdit::FillPickList(TColumn& column, TField* field) {
  TPopupListbox& list = *list_;
  list.SetColor(Color());
  list.Clear();
  for (const std::string& item : column.PickList()) list.AddItem(item);
  // The height stops at DropDownRows: 30 items with the default 20 rows give 20 * 11 + 4 = 224
  // pixels.
  int32_t rows = static_cast<int32_t>(std::min<size_t>(column.PickList().size(), column.DropDownRows()));
  int32_t width = Width();
  for (const std::string& item : column.PickList())
    width = std::max(width, HLGrid().TextWidth(column.Font(), item) + 4);
  PlaceList(width, rows * kListItemHeight + 4);
  // Stays -1 for a null field or a text not in the list, so nothing is highlighted; CloseUp
  // ignores a negative index.
  int32_t selected = -1;
  if (field && !field->IsNull()) {
    std::string text = field->AsString();
    for (int32_t i = 0; i < list.Count() && selected < 0; ++i)
      if (list.Items(i) == text) selected = i;
  }
  list.SetItemIndex(selected);
}

void THLGridInplaceEdit::FillLookupList(TColumn& column, TField& field) {
  TPopupListbox& list = *list_;
  TDataSet& lookup = *field.LookupDataSet;
  list.SetColor(Color());
  list.Clear();
  // Cleared along with the items, since CloseUp uses the chosen item's index to find its key here.
  listKeys_.clear();
  listFields_ = column.ColumnCode.empty() ? field.LookupResultField : column.ColumnCode + ";" + field.LookupResultField;
  std::vector<std::string> names = ListFieldNames(listFields_);
  Variant current = field.DataSet().FieldByName(field.KeyFields).AsVariant();
  int32_t selected = -1;
  for (lookup.First(); !lookup.Eof(); lookup.Next()) {
    std::string text;
    // Parts are joined by a space, so a code "12" and a result "Maria" show as "12 Maria".
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + lookup.FieldByName(name).AsString();
    Variant key = lookup.FieldByName(field.LookupKeyFields).AsVariant();
    // Keys are compared as text, so their variant types need not agree. Count is read before
    // AddItem and is therefore the index this record is about to get; the first match wins.
    if (selected < 0 && key.ToString() == current.ToString() && !current.IsNull()) selected = list.Count();
    list.AddItem(text);
    listKeys_.push_back(key);
  }
  int32_t rows = static_cast<int32_t>(std::min<size_t>(listKeys_.size(), column.DropDownRows()));
  int32_t width = column.Width() + Screen().ScrollBarWidth;
  if (!column.ColumnCode.empty()) {
    TField* code = lookup.FindField(column.ColumnCode);
    TField* result = lookup.FindField(field.LookupResultField);
    int32_t half = std::max(1, HLGrid().TextWidth(column.Font(), "W") / 2);
    width = std::max(width, (code ? code->DisplayWidth() : 0) + (result ? result->DisplayWidth() : 0) * half +
                                Screen().ScrollBarWidth + 1);
  }
  PlaceList(width, rows * kListItemHeight + 4);
  list.SetItemIndex(selected);
}

void THLGridInplaceEdit::DropDown() {
  if (ListVisible() || (editStyle_ != THLEditStyle::esPickList && editStyle_ != THLEditStyle::esDataList)) return;
  TColumn* column = HLGrid().SelectedColumn();
  if (!column) return;
  EnsureList();
  TField* field = column->Field();
  // A data list without a lookup dataset falls back to the column's pick list.
  if (editStyle_ == THLEditStyle::esDataList && field && field->LookupDataSet) FillLookupList(*column, *field);
  else FillPickList(*column, field);
  // Not reset on closing: CloseUp still reads the chosen text through this pointer after hiding
  // the list.
  activeList_ = list_.get();
  ShowList(*activeList_);
}

void THLGridInplaceEdit::CloseUp(bool accept) {
  // Makes repeated calls harmless, for instance when focus is lost after the list has already
  // closed.
  if (!ListVisible()) return;
  int32_t index = HideList();
  TCustomHLGrid& grid = HLGrid();
  TField* field = grid.SelectedField();
  if (!accept || index < 0 || !field) return;
  if (editStyle_ == THLEditStyle::esDataList) {
    TField* key = field->DataSet().FindField(field->KeyFields);
    if (!key || key->ReadOnly || static_cast<size_t>(index) >= listKeys_.size()) return;
    // The dataset has to be in edit mode before its key field can take a value.
    field->DataSet().Edit();
    key->SetAsVariant(listKeys_[static_cast<size_t>(index)]);
  } else if (grid.CanEditModify()) {
    field->SetAsString(activeList_->Items(index));
    // Reads the text back from the field, so the editor shows the value as the field formats it.
    SetText(field->AsString());
  }
}

void THLGridInplaceEdit::ToggleSearchField() {
  TCustomHLGrid& grid = HLGrid();
  TColumn* column = grid.SelectedColumn();
  TField* field = grid.SelectedField();
  if (editStyle_ != THLEditStyle::esDataList || !column || !field || !field->LookupDataSet) return;
  listFields_ = column->ColumnCode.empty() ? field->LookupResultField : column->ColumnCode + ";" + field->LookupResultField;
  std::vector<std::string> names = ListFieldNames(listFields_);
  // There is nothing to switch unless a code field precedes the result field.
  if (names.size() != 2) return;
  // Flips between 0, the code field, and 1, the result field; the first F3 therefore selects the
  // result field.
  searchField_ = 1 - searchField_;
  const std::string& name = names[static_cast<size_t>(searchField_)];
  column->SearchColumn = name;
  // Other kinds of dataset keep their order, though the search column still changes.
  if (auto* view = dynamic_cast<TkuvCustomMethodView*>(field->LookupDataSet)) view->SortBy({name}, false);
  TField* searched = field->LookupDataSet->FindField(name);
  std::string label = searched ? searched->DisplayLabel() : name;
  MessageDlg("Procurando por campo " + label + " na coluna " + column->Title().Caption(), mtInformation, mbOK);
}

// ---- typing ------------------------------------------------------------------------------------

void THLGridInplaceEdit::ApplyLookupValue(TField& field) {
  // Reads the key from the lookup dataset's current record, so that dataset must already stand on
  // the wanted one. A missing or read-only key field leaves everything unchanged.
  TField* key = field.DataSet().FindField(field.KeyFields);
  if (!key || key->ReadOnly || !field.LookupDataSet) return;
  field.DataSet().Edit();
  key->SetAsVariant(field.LookupDataSet->FieldByName(field.LookupKeyFields).AsVariant());
}

bool THLGridInplaceEdit::Complete(char key) {
  // Only the text before the caret counts, so an earlier completion's selected tail is dropped
  // when typing goes on.
  std::string typed = Text().substr(0, static_cast<size_t>(SelStart())) + key;
  std::vector<std::string> values;
  HLGrid().EditLookupValue(typed, values);
  // No candidate or several leave the key to ordinary typing.
  if (values.size() != 1) return false;
  completed_ = true;
  SetText(values.front());
  // Selects the part the user has not typed. With "Ma" in the editor, the key r and the single
  // candidate "Maria", the caret goes to 3 and the 2 characters "ia" are selected.
  SetSelection(static_cast<int32_t>(typed.size()), static_cast<int32_t>(values.front().size() - typed.size()));
  HLGrid().SetEditText(Grid().Col(), Grid().Row(), Text());
  TField* field = HLGrid().SelectedField();
  // A fully typed value sets the lookup key at once; a partly typed one waits for Tab, which
  // checks completed_.
  if (values.front() == typed && field && field->FieldKind() == TFieldKind::fkLookup) ApplyLookupValue(*field);
  return true;
}

void THLGridInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
  // A visible list gets the keys before any editor shortcut, so F3 or Tab has no editor meaning
  // while it is open.
  if (ListVisible()) {
    if ((key == VK_RETURN || key == VK_ESCAPE) && !(shift & ssAlt)) {
      CloseUp(key == VK_RETURN);
      key = 0;
    } else {
      activeList_->Perform(WM_KEYDOWN, key, shift);
      key = 0;
    }
    return;
  }
  if (key == VK_DOWN && !(shift & ssCtrl) &&
      (editStyle_ == THLEditStyle::esPickList || editStyle_ == THLEditStyle::esDataList)) {
    DropDown();
    key = 0;
    return;
  }
  if (key == VK_RETURN && (shift & ssCtrl) && editStyle_ == THLEditStyle::esEllipsis) {
    HLGrid().EditButtonClick();
    key = 0;
    return;
  }
  if (key == VK_F3) {
    ToggleSearchField();
    key = 0;
    return;
  }
  // The key is left as it is, so the base class still handles Tab after the lookup value is
  // stored. Clearing the flag keeps a later Tab from storing it again.
  if (key == VK_TAB && HasButton() && completed_) {
    completed_ = false;
    TField* field = HLGrid().SelectedField();
    if (field && field->FieldKind() == TFieldKind::fkLookup) ApplyLookupValue(*field);
  }
  TInplaceEdit::KeyDown(key, shift);
}

void THLGridInplaceEdit::KeyPress(char& key) {
  if (ListVisible()) {
    if (key != '\r' && key != 27) activeList_->Perform(WM_CHAR, static_cast<uint8_t>(key));
    key = 0;
    return;
  }
  // The cast matters where char is signed: code 231 would otherwise be -25 and count as
  // unprintable.
  bool printable = static_cast<uint8_t>(key) >= 32;
  if ((printable || key == VK_BACK) && !HLGrid().CanEditModify()) {
    key = 0;  // the field takes no edits
    return;
  }
  // Comes after the CanEditModify check, so completion cannot alter a cell that takes no edits.
  if (printable && HasButton() && Complete(key)) {
    key = 0;
    return;
  }
  TInplaceEdit::KeyPress(key);
}

// ---- mouse -------------------------------------------------------------------------------------

void THLGridInplaceEdit::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TInplaceEdit::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || !OverButton(x, y)) return;
  // Pressing the button again closes the list and discards the highlighted item.
  if (ListVisible()) return CloseUp(false);
  // Capture keeps moves and the release coming here when the pointer leaves the editor, which
  // dragging into the list depends on. DropDown does nothing for an ellipsis button; its click
  // fires in MouseUp.
  SetCaptureControl(this);
  StartTracking();
  DropDown();
}

void THLGridInplaceEdit::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (Tracking() && ListVisible()) {
    // Converts through screen coordinates because the editor and the list have different origins.
    TPoint at = activeList_->ScreenToClient(ClientToScreen({x, y}));
    if (at.X >= 0 && at.Y >= 0 && at.X < activeList_->Width() && at.Y < activeList_->Height()) {
      StopTracking(x, y);  // the list takes the press from here
      activeList_->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
      return;
    }
  }
  TButtonInplaceEdit::MouseMove(shift, x, y);
}

void THLGridInplaceEdit::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // Runs first because it ends the tracking and yields the pressed state that the ellipsis test
  // below needs.
  bool wasPressed = StopTracking(x, y);
  if (GetCaptureControl() == this && !ListVisible()) SetCaptureControl(nullptr);
  TInplaceEdit::MouseUp(button, shift, x, y);
  if (button == TMouseButton::mbLeft && wasPressed && editStyle_ == THLEditStyle::esEllipsis)
    HLGrid().EditButtonClick();
  Invalidate();
}

void THLGridInplaceEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_GETDLGCODE:
      TInplaceEdit::WndProc(message);
      // Added to the base class's answer so that dialog navigation leaves Tab to KeyDown, which
      // may have a completed lookup to store.
      message.Result |= DLGC_WANTTAB;
      return;
    case WM_SETCURSOR:
      if (HasButton() && OverButton(PointFromLParam(message.LParam).X, PointFromLParam(message.LParam).Y))
        SetCursor(crArrow);
      break;
    case WM_LBUTTONDBLCLK:
      if (OverButton(PointFromLParam(message.LParam).X, PointFromLParam(message.LParam).Y)) return;
      break;
    case WM_CANCELMODE:
    case WM_KILLFOCUS:
      // Losing focus or a cancelled mode closes the list without writing; the base class then
      // still gets the message.
      CloseUp(false);
      break;
    case CM_EXIT:  // sent by whoever wants the typed text in its field: the grid writes it
      Grid().Perform(CM_EXIT);
      return;
    default: break;
  }
  TInplaceEdit::WndProc(message);
}

}  // namespace kuv
