/*
 * Ties together the control that shows the value, an inline edit for typing and a popup list of
 * the same rows. A change in the edit starts a timer, whose tick filters the list data set and
 * opens the popup; CloseUp then takes the popup's key as the new value or drops it. listVisible_
 * decides whether keys go to the popup or step the value itself. feedback_ keeps the code's own
 * changes to the edit from starting the timer. Leaving the edit closes the popup without accepting
 * and lifts a method view's filter.
 */
#include "client/frameeditors/flat_db_lookup_combo_box.h"

#include <cmath>

#include "client/frameeditors/frame_unit.h"
#include "client/methodviews/custom_method_view.h"
#include "client/ui/std_painter.h"
#include "platform/controls/message_queue.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/graphics/screen.h"

namespace kuv {

namespace {

constexpr int32_t kInlineEditInset = 3;

// Virtual-key codes of digits and letters equal their upper-case ASCII codes. The numeric keypad's
// digits start at 0x60 and so don't count.
bool IsAlphaNumericKey(uint16_t key) { return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'); }

bool ComboPointIn(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

}  // namespace

// The text 5" tv becomes '5" tv', and d'a"x becomes "d'a". A text with both kinds of quote that
// starts with the double one gives an empty literal.
std::string QuoteSearchText(const std::string& text) {
  const size_t doubleQuote = text.find('"');
  if (doubleQuote == std::string::npos) return '"' + text + '"';
  if (text.find('\'') == std::string::npos) return '\'' + text + '\'';
  return '"' + text.substr(0, doubleQuote) + '"';
}

// Rounded half to even, as the platform rounds.
int32_t DefaultDropDownRows() { return int32_t(std::nearbyint(Screen().Height * 0.5 / (FrameTextHeight() * 1.2))); }

TFlatDBLookupComboBox::TFlatDBLookupComboBox()
    : list_(std::make_unique<TFlatDBPopupDataList>()),
      edit_(Own(std::make_unique<TFlatEdit>())),
      dropDownRows_(DefaultDropDownRows()),
      buttonWidth_(StdPainter::GetComboBoxButtonWidth(this)) {
  SetBounds(Left(), Top(), 145, 21);
  // Releasing the left button over the list takes its row; releasing it outside closes the list
  // and keeps the old value.
  list_->OnMouseUp = [this](TControl*, TMouseButton button, TShiftState, int32_t x, int32_t y) {
    if (button == TMouseButton::mbLeft) CloseUp(ComboPointIn(list_->ClientRect(), {x, y}));
  };
  edit_->SetParent(this);
  edit_->SetVisible(false);
  edit_->SetBorderStyle(TFormBorderStyle::bsNone);
  edit_->OnChange = [this](TControl*) { InlineEditChanged(); };
  edit_->OnValidade = [this](TControl*) { CloseUp(true); };
  // The edit's own procedure runs first, so it has finished losing the focus before InlineEditExit
  // hides it. The destructor puts this procedure back.
  editWndProc_ = edit_->WindowProc;
  edit_->WindowProc = [this](TMessage& message) {
    editWndProc_(message);
    if (message.Msg == WM_KILLFOCUS) InlineEditExit();
  };
  edit_->OnDblClick = [this](TControl*) {
    DblClick();
    edit_->SetText("");
  };
  // KeyDown sets the keys it handles to 0 through the reference, which keeps the edit from acting
  // on them too. Escape with the list closed stays with the edit.
  edit_->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState shift) {
    if (key == VK_UP || key == VK_DOWN || (listVisible_ && key == VK_ESCAPE)) KeyDown(key, shift);
  };
  BoundsChanged();
}

TFlatDBLookupComboBox::~TFlatDBLookupComboBox() {
  // The inline edit outlives this body and may still lose the focus.
  edit_->WindowProc = editWndProc_;
  if (HandleAllocated()) KillTimer(Handle(), kFilterTimerId);
}

bool TFlatDBLookupComboBox::ListOverMethodView() const {
  return dynamic_cast<TkuvCustomMethodView*>(ListDataSet()) != nullptr;
}

void TFlatDBLookupComboBox::KeyValueChanged() {
  if (!edit_->Visible() || !edit_->Focused()) {
    // Without the flag this copy would count as typing and, over a method view, filter and open
    // the list.
    feedback_ = true;
    edit_->SetText(DisplayText());
    feedback_ = false;
  }
  Invalidate();
}

std::string TFlatDBLookupComboBox::DisplayText() {
  TDataSet* list = ListDataSet();
  const std::string shown = ShownListField();
  if (!list || KeyValue().IsNull() || KeyField().empty() || shown.empty()) return {};
  Variant text = list->Lookup(KeyField(), KeyValue(), shown);
  return text.IsNull() || text.IsEmpty() ? std::string() : text.ToString();
}

void TFlatDBLookupComboBox::FilterList(const std::string& text) {
  if (OnFilter) return OnFilter(*this, text);
  TDataSet* list = ListDataSet();
  const std::string shown = ShownListField();
  if (!list || shown.empty()) return;
  feedback_ = true;
  // The flag must be lowered on failure as well, or later typing in the edit would no longer start
  // the filter timer.
  try {
    if (text.empty()) {
      list->SetFiltered(false);
    } else {
      // For the text ana and the field NOME the filter reads poslowercase("ana",NOME)>0.
      list->SetFilter("poslowercase(" + QuoteSearchText(text) + "," + shown + ")>0");
      list->SetFiltered(true);
    }
  } catch (...) {
    feedback_ = false;
    throw;
  }
  feedback_ = false;
}

void TFlatDBLookupComboBox::ClearMethodViewFilter() {
  if (ListOverMethodView()) FilterList("");
}

// ---- the drop-down list ---------------------------------------------------------------------------

void TFlatDBLookupComboBox::DropDown() {
  TDataSet* listSet = ListDataSet();
  if (listVisible_ || !listSet) return;
  // The event comes before the settings are copied, so a handler can still change the font or the
  // row count of this opening.
  if (OnDropDown) OnDropDown(this);
  TFlatDBPopupDataList& list = *list_;
  list.SetColor(Color());
  list.SetFont(Font());
  list.SetReadOnly(!CanModify());
  list.SetKeyField(KeyField());
  std::string fields;
  for (int32_t i = 0; !ListFieldName(ListField(), i).empty(); ++i) fields += ListFieldName(ListField(), i) + ";";
  list.SetListField(fields);
  list.SetListFieldIndex(ListFieldIndex());
  list.SetListSource(ListSource());
  list.SetKeyValue(KeyValue());
  int32_t rows = dropDownRows_;
  const int32_t count = listSet->RecordCount();
  // Four records with room for ten rows give four rows; an empty list keeps the full number.
  if (count > 0 && count < rows) rows = count;
  list.SetRowCount(rows);
  PlaceList();
  list.SetVisible(true);
  listVisible_ = true;
  Invalidate();
}

void TFlatDBLookupComboBox::PlaceList() {
  TFlatDBPopupDataList& list = *list_;
  const int32_t width = dropDownWidth_ > 0 ? dropDownWidth_ : Width();
  const int32_t height = list.Height();
  TPoint at = ClientToScreen({0, Height()});
  // A list that would pass the bottom of the screen goes above the control, its lower edge on the
  // control's top.
  if (at.Y + height > Screen().Height) at.Y = ClientToScreen({0, 0}).Y - height;
  TDropDownAlign align = dropDownAlign_;
  if (rightToLeft_ && align != TDropDownAlign::daCenter)
    align = align == TDropDownAlign::daLeft ? TDropDownAlign::daRight : TDropDownAlign::daLeft;
  // A list 200 wide under a control 150 wide moves 50 to the left here, or 25 when centred.
  if (align == TDropDownAlign::daRight) at.X -= width - Width();
  if (align == TDropDownAlign::daCenter) at.X -= (width - Width()) / 2;
  list.SetBounds(at.X, at.Y, width, height);
}

void TFlatDBLookupComboBox::CloseUp(bool accept) {
  if (listVisible_) {
    if (OnCloseUp) OnCloseUp(this);
    if (GetCaptureControl() == this) SetCaptureControl(nullptr);
    // The key is saved before the list loses its source below.
    const Variant key = list_->KeyValue();
    // Closed before the focus moves: leaving the inline edit closes it too.
    list_->SetVisible(false);
    list_->SetListSource(nullptr);
    listVisible_ = false;
    searchText_.clear();
    if (accept && CanFocus()) SetFocus();
    // Selecting comes after the focus move: leaving the inline edit runs InlineEditExit, which
    // lifts the filter and calls FieldChanged before the new key is stored.
    if (accept && CanModify()) SelectKeyValue(key);
    Invalidate();
  }
  buttonPressed_ = false;
}

// ---- the inline edit and its filter timer -----------------------------------------------------------

void TFlatDBLookupComboBox::ShowInlineEdit() {
  edit_->SetVisible(true);
  edit_->SetFocus();
  edit_->SetSelStart(int32_t(edit_->Text().size()));
}

void TFlatDBLookupComboBox::InlineEditChanged() {
  if (feedback_ || !ListOverMethodView()) return;
  // Setting a timer whose id is already running restarts it: changes at 0 and 60 ms give one tick,
  // at 160.
  SetTimer(Handle(), kFilterTimerId, kFilterDelay);
}

void TFlatDBLookupComboBox::FilterTimer() {
  // Timers repeat until killed. Filtering comes before DropDown so that the row count is that of
  // the filtered list.
  KillTimer(Handle(), kFilterTimerId);
  FilterList(edit_->Text());
  DropDown();
}

void TFlatDBLookupComboBox::InlineEditExit() {
  CloseUp(false);
  ClearMethodViewFilter();
  FieldChanged();
  if (OnExit) OnExit(this);
  edit_->SetVisible(false);
}

// ---- keys -------------------------------------------------------------------------------------

void TFlatDBLookupComboBox::StepList(int32_t distance) {
  TDataSet* list = ListDataSet();
  if (!list || !CanModify()) return;
  // Without a value, or with one that is not in the list, the first step in either direction goes
  // to the first row.
  if (KeyValue().IsNull() || !list->Locate(KeyField(), KeyValue(), 0)) {
    list->First();
  } else {
    list->MoveBy(distance);
  }
  if (!list->IsEmpty()) SelectKeyValue(list->FieldByName(KeyField()).AsVariant());
}

void TFlatDBLookupComboBox::KeyDown(uint16_t& key, TShiftState shift) {
  TDBLookupControl::KeyDown(key, shift);
  if (IsAlphaNumericKey(key) && !edit_->Visible() && !(shift & (ssAlt | ssCtrl))) {
    ShowInlineEdit();
    key = 0;
    return;
  }
  if ((key == VK_UP || key == VK_DOWN) && (shift & ssAlt)) {
    if (listVisible_) {
      CloseUp(true);
    } else {
      DropDown();
    }
    key = 0;
    return;
  }
  if (listVisible_) {
    if (key == VK_ESCAPE) {
      CloseUp(false);
      key = 0;
      return;
    }
    list_->Perform(WM_KEYDOWN, key, 0);
    key = 0;
    return;
  }
  if (key == VK_UP || key == VK_DOWN) {
    StepList(key == VK_UP ? -1 : 1);
    key = 0;
  }
}

void TFlatDBLookupComboBox::KeyPress(char& key) {
  TDBLookupControl::KeyPress(key);
  if (!listVisible_) return;
  if (key == '\r' || key == char(VK_ESCAPE)) {
    CloseUp(key == '\r');
  } else {
    SearchKey(key);
  }
  key = 0;
}

void TFlatDBLookupComboBox::SearchKey(char key) {
  if (key == char(VK_BACK)) {
    if (!searchText_.empty()) searchText_.pop_back();
  } else if (uint8_t(key) >= 32) {
    searchText_ += key;
  } else {
    return;
  }
  Invalidate();
  TDataSet* list = ListDataSet();
  TField* shown = list ? list->FindField(ShownListField()) : nullptr;
  if (!shown || shown->DataType() != TFieldType::ftString || !CanModify() || searchText_.empty()) return;
  // The match is on the start of the field, ignoring case: mA finds Mariana. Without a match the
  // list keeps its row and the typed text stays.
  if (list->Locate(shown->FieldName(), Variant(searchText_), loCaseInsensitive | loPartialKey))
    list_->SetKeyValue(list->FieldByName(KeyField()).AsVariant());
}

// ---- mouse ------------------------------------------------------------------------------------

bool TFlatDBLookupComboBox::OverButton(int32_t x, int32_t y) const { return ComboPointIn(ButtonRect(), {x, y}); }

void TFlatDBLookupComboBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TDBLookupControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  if (!OverButton(x, y)) {
    if (listVisible_) return CloseUp(false);
    if (CanFocus()) SetFocus();
    return;
  }
  // Hidden before the focus moves, because DoEnter would pass the focus on to a visible inline
  // edit.
  edit_->SetVisible(false);
  if (CanFocus()) SetFocus();
  ClearMethodViewFilter();
  if (!Focused() || !CanModify()) return;
  if (listVisible_) return CloseUp(false);
  DropDown();
  // The capture lets MouseMove follow a drag from the button into the list.
  SetCaptureControl(this);
  buttonPressed_ = true;
  Invalidate();
}

void TFlatDBLookupComboBox::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TDBLookupControl::MouseMove(shift, x, y);
  if (!listVisible_ || GetCaptureControl() != this) return;
  const TPoint at = list_->ScreenToClient(ClientToScreen({x, y}));
  if (!ComboPointIn(list_->ClientRect(), at)) return;
  // Once the pointer is over the list, the capture is released and the list gets a left press at
  // that point, so the drag goes on there and the release reaches its OnMouseUp.
  SetCaptureControl(nullptr);
  buttonPressed_ = false;
  list_->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
}

void TFlatDBLookupComboBox::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TDBLookupControl::MouseUp(button, shift, x, y);
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  buttonPressed_ = false;
  Invalidate();
}

// ---- focus, size and painting -------------------------------------------------------------------

void TFlatDBLookupComboBox::DoEnter() {
  TDBLookupControl::DoEnter();
  if (edit_->Visible()) edit_->SetFocus();
  Invalidate();
}

void TFlatDBLookupComboBox::DoExit() {
  TDBLookupControl::DoExit();
  // A pending filter is dropped, or the list could open after the focus had left.
  if (HandleAllocated()) KillTimer(Handle(), kFilterTimerId);
  Invalidate();
}

void TFlatDBLookupComboBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_TIMER:
      if (message.WParam == kFilterTimerId) return FilterTimer();
      break;
    // Reports the background as erased; Paint fills the client area itself, which avoids flicker.
    case WM_ERASEBKGND: message.Result = 1; return;
    default: break;
  }
  TDBLookupControl::WndProc(message);
}

void TFlatDBLookupComboBox::BoundsChanged() {
  TDBLookupControl::BoundsChanged();
  edit_->SetBounds(kInlineEditInset, kInlineEditInset, Width() - buttonWidth_ - 2 * kInlineEditInset,
                   Height() - 2 * kInlineEditInset);
}

void TFlatDBLookupComboBox::Paint() {
  TDeviceContext* dc = Canvas().Handle();
  const TRect client = ClientRect();
  const bool focused = (Focused() || edit_->Focused()) && !listVisible_;
  StdPainter::PaintComboBoxBackground(this, dc, Enabled(), focused, client);
  StdPainter::PaintComboBoxButton(this, dc, Enabled(), listVisible_ || buttonPressed_, ButtonRect());
  std::string text = !searchText_.empty() ? searchText_ : DisplayText();
  TRect textRect{client.Left, client.Top, client.Right - buttonWidth_, client.Bottom};
  StdPainter::PaintComboBoxText(this, dc, Enabled(), focused, 0, text, textRect);
  StdPainter::PaintComboBoxBorder(this, dc, client);
}

}  // namespace kuv
