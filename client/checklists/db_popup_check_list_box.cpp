/*
 * Shows the selection of an inner check list as chips and lets typed text pick further rows. The
 * inner list holds the field link and does the writing; the search list has a view of its own and
 * serves just to find a key, which is then selected in the inner list. shown_ says which of the
 * two the drop-down gets. Dropping down moves that list into a form shared by the process, and
 * closing must move it back before the form is destroyed. Changes of the text drive the search, so
 * emptying the edit is also how a search ends.
 */
#include "client/checklists/db_popup_check_list_box.h"

#include <algorithm>

#include "client/checklists/check_list_values.h"
#include "client/framecontrols/frame_buttons.h"
#include "client/grids/db_grid_panels.h"
#include "client/methodviews/frame_messages.h"
#include "client/methodviews/method_view.h"
#include "client/ui/drop_down_form.h"
#include "client/ui/flat_edit.h"
#include "client/ui/std_painter.h"
#include "platform/controls/form.h"

namespace kuv {

namespace {

// The selection panel of the popup: a press on it goes to the search edit.
class TPopupSelectionPanel : public TDBGridSelectionPanel {
 public:
  explicit TPopupSelectionPanel(std::function<void()> pressed) : pressed_(std::move(pressed)) {}

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    // The panel handles the press first; the focus moves to the search edit afterwards.
    TDBGridSelectionPanel::MouseDown(button, shift, x, y);
    pressed_();
  }

 private:
  std::function<void()> pressed_;
};

// The search edit: its keys and its exit go to the popup first.
class TPopupSearchEdit : public TFlatEdit {
 public:
  std::function<void(uint16_t&)> KeyHook;
  std::function<void()> ExitHook;

 protected:
  void KeyDown(uint16_t& key, TShiftState shift) override {
    KeyHook(key);
    // A hook that has used the key sets it to 0, and the edit then never sees it.
    if (key) TFlatEdit::KeyDown(key, shift);
  }
  void DoExit() override {
    TFlatEdit::DoExit();
    ExitHook();
  }
};

// The drop-down form of the process, and the popup whose list it shows.
std::unique_ptr<TDropDownForm>& PopupCheckListDropDown() {
  // Returned by reference, so callers can put a new form in the slot or reset it.
  static std::unique_ptr<TDropDownForm> form;
  return form;
}
TDBPopupCheckListBox*& PopupCheckListDropDownOwner() {
  static TDBPopupCheckListBox* owner = nullptr;
  return owner;
}

}  // namespace

TDBPopupCheckListBox::TDBPopupCheckListBox(TAsyncLookupResolver* resolver) : list_(resolver) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetTabStop(true);
  list_.SetParent(this);
  list_.SetVisible(false);
  // The chips need the list's rows even while the list itself is hidden, so its load is not put
  // off.
  list_.DelayLoad = false;
  list_.AlwaysLoad = true;
  list_.SetBorderStyle(TBorderStyle::bsNone);
  list_.OnRefreshed = [this](TDBFlatCheckListBox&) { panel_->Refill(); };
  panel_ = std::make_unique<TPopupSelectionPanel>([this] { ShowSearchEdit(); });
  panel_->SetParent(this);
  panel_->SetAutoSize(true);
  panel_->OnChange = [this](TDBGridCustomPanel&) { PanelChanged(); };
  list_.SetSelectionPanel(panel_.get());
  auto edit = std::make_unique<TPopupSearchEdit>();
  edit->KeyHook = [this](uint16_t& key) { SearchKeyDown(key); };
  edit->ExitHook = [this] { LeaveSearch(); };
  edit->OnChange = [this](TControl*) { SearchChanged(); };
  // The hooks belong to the derived edit and are set through the local pointer, before edit_ keeps
  // it as a plain TFlatEdit.
  edit_ = std::move(edit);
  edit_->SetBorderStyle(TFormBorderStyle::bsNone);
  edit_->SetParent(this);
  button_ = std::make_unique<TFlatButtonLookup>();
  button_->OnClick = [this](TControl*) { ButtonClick(); };
  button_->SetParent(this);
  // Comes last because the change of bounds lays out the panel, the edit and the button, which
  // must exist by then.
  SetBounds(0, 0, 121, kMinHeight);
}

TDBPopupCheckListBox::~TDBPopupCheckListBox() {
  // Brings the list home and clears the shared owner while the members still exist; otherwise the
  // process-wide slot would go on pointing at this control.
  FreeDropDown();
  list_.SetSelectionPanel(nullptr);  // the panel goes before the list
}

// A form that was closed but not yet freed counts as none.
TDropDownForm* TDBPopupCheckListBox::OpenDropDown() {
  TDropDownForm* form = PopupCheckListDropDown().get();
  return form && form->DroppedDown() ? form : nullptr;
}

bool TDBPopupCheckListBox::DroppedDown() const {
  // Being the owner is not enough: a form that has closed stays owned until FreeDropDown runs.
  return PopupCheckListDropDownOwner() == this && OpenDropDown() != nullptr;
}

int32_t TDBPopupCheckListBox::ButtonWidth() { return StdPainter::GetComboBoxButtonWidth(this); }

// ---- layout -------------------------------------------------------------------------------------

void TDBPopupCheckListBox::BoundsChanged() {
  TCustomControl::BoundsChanged();
  PanelChanged();
}

// Lays the control out from the inside: the panel gets its width, its height then sets the
// control's, and the button and the edit follow. With a border of 1 and a button of 17, a control
// 120 wide gives the panel 101 from x 1 and puts the button at 102; a panel 21 high makes the
// control 23.
void TDBPopupCheckListBox::PanelChanged() {
  // Setting the bounds below leads back here through BoundsChanged; the flag turns that inner call
  // away.
  if (laying_) return;
  laying_ = true;
  // The chips and the button stand inside the border the painter draws.
  const int32_t border = StdPainter::GetComboBoxBorderWidth(this);
  if (panel_->MinHeight() != kMinHeight - 2 * border) panel_->SetMinHeight(kMinHeight - 2 * border);
  panel_->SetBounds(border, border, std::max(0, Width() - 2 * border - ButtonWidth()), panel_->Height());
  const int32_t height = std::max(kMinHeight, panel_->Height() + 2 * border);
  if (height != Height()) SetBounds(Left(), Top(), Width(), height);
  button_->SetBounds(panel_->Left() + panel_->Width(), border, ButtonWidth(), Height() - 2 * border);
  PlaceSearchEdit();
  laying_ = false;
}

void TDBPopupCheckListBox::PlaceSearchEdit() {
  // GetFreeRect narrows the area to what the chips leave, in the panel's coordinates. The edit is
  // a child of this control, so the panel's position is added. A width below zero becomes 0.
  const int32_t spacing = panel_->Metrics().Spacing;
  TRect area{spacing, 1, panel_->Width() - spacing, panel_->Height() - 1};
  panel_->GetFreeRect(area);
  edit_->SetBounds(panel_->Left() + area.Left, panel_->Top() + area.Top, std::max(0, area.Width()), area.Height());
}

void TDBPopupCheckListBox::PaintWindow(TDeviceContext& dc) {
  const TRect client = ClientRect();
  StdPainter::PaintComboBoxBackground(this, &dc, Enabled(), Focused(), client);
  StdPainter::PaintComboBoxBorder(this, &dc, client);
}

// ---- dropping down ----------------------------------------------------------------------------

void TDBPopupCheckListBox::DropDown() {
  if (DroppedDown()) return;
  // The owner can be this control too, still holding a form that was closed inside its key
  // handler; that form is freed here.
  if (TDBPopupCheckListBox* other = PopupCheckListDropDownOwner()) other->FreeDropDown();
  auto form = std::make_unique<TDropDownForm>();
  form->SetBounds(0, 0, Width(), kDropDownHeight);
  // The form can also close without CloseUp, and the list has to come back then as well.
  form->OnHide = [this](TControl*) { TakeListBack(); };
  // The keys of the list in the drop-down reach the popup's handler first.
  form->SetKeyPreview(true);
  form->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState) {
    // Tells CloseUp that the form's handler is still on the stack, so that the form is not
    // destroyed under it.
    inDropDownKeys_ = true;
    SearchKeyDown(key);
    inDropDownKeys_ = false;
  };
  TDBFlatCheckListBox& shown = *shown_;
  shown.SetParent(form.get());
  shown.SetBorderStyle(TBorderStyle::bsNone);
  shown.SetAlign(TAlign::alClient);
  shown.SetVisible(true);
  // A load that was put off is made up for now that the list is about to show.
  if (shown.LoadPending()) shown.BindList();
  const TRect client = ClientRect();
  // The anchor lies half a button width left of the bottom-right corner: for a control of 120 by
  // 19 with a button of 17, the point is (112, 19).
  const TPoint anchor = ClientToScreen({client.Right - ButtonWidth() / 2, client.Bottom});
  // Form and owner are recorded before the form pops up, so DroppedDown and the handlers already
  // find this control as the owner.
  PopupCheckListDropDown() = std::move(form);
  PopupCheckListDropDownOwner() = this;
  PopupCheckListDropDown()->PopupAt(GetParentForm(this), anchor.X, anchor.Y, Width(), kDropDownHeight, false, true);
  Invalidate();
}

void TDBPopupCheckListBox::CloseUp() {
  if (DroppedDown()) PopupCheckListDropDown()->Close();
  // A form running its key handler is only closed: the next drop-down frees it.
  if (!inDropDownKeys_) FreeDropDown();
}

// The form that showed this control's list goes (never from the form's own events).
void TDBPopupCheckListBox::FreeDropDown() {
  // Another popup may own the form by now, and its list must stay where it is.
  if (PopupCheckListDropDownOwner() != this) return;
  // The list leaves the form before the form is destroyed, as it is a member of this control and
  // not the form's to take along.
  TakeListBack();
  PopupCheckListDropDownOwner() = nullptr;
  PopupCheckListDropDown().reset();
}

void TDBPopupCheckListBox::TakeListBack() {
  // Both lists are looked at, since shown_ may have changed after the form opened. One that is
  // already home is skipped, so a second call moves nothing.
  for (TDBFlatCheckListBox* list : {&list_, searchList_.get()}) {
    if (!list || list->Parent() == this) continue;
    // Alignment and visibility are reset before the move; a list still aligned to the client area
    // would cover the control.
    list->SetAlign(TAlign::alNone);
    list->SetVisible(false);
    list->SetParent(this);
  }
  Invalidate();
}

void TDBPopupCheckListBox::ButtonClick() {
  // The button works on the inner list, but a drop-down showing the search list is open as well,
  // so the click closes that one.
  shown_ = &list_;
  if (DroppedDown()) CloseUp();
  else DropDown();
}

void TDBPopupCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  ShowSearchEdit();
}

void TDBPopupCheckListBox::DoEnter() {
  TCustomControl::DoEnter();
  ShowSearchEdit();
}

void TDBPopupCheckListBox::ShowSearchEdit() {
  edit_->SetText("");
  edit_->SetVisible(true);
  if (edit_->CanFocus()) edit_->SetFocus();
  else if (panel_->CanFocus()) panel_->SetFocus();
}

// ---- searching --------------------------------------------------------------------------------

void TDBPopupCheckListBox::SearchChanged() {
  const std::string& text = edit_->Text();
  if (text.empty()) {
    // The filter is taken off so that the search view does not keep the last text's rows.
    if (searchList_ && searchView_->Active()) searchView_->SetFiltered(false);
    CloseUp();
    shown_ = &list_;
    return;
  }
  // The search list is built when a search starts. Further letters find it dropped down and change
  // just the filter.
  if (!DroppedDown() || shown_ != searchList_.get()) BuildSearchList();
  searchView_->SetFilter(SearchFilter(text, searchList_->DisplayField, searchList_->DisplayCode));
  searchView_->SetFiltered(true);
  // Dropping down after filtering means the form opens with the matching rows.
  if (!DroppedDown()) DropDown();
}

void TDBPopupCheckListBox::BuildSearchList() {
  TkuvCustomMethodView* inner = list_.ListView();
  // The search copies the inner list's view, so an inner list not bound so far is bound first.
  if (!inner) {
    list_.BindList();
    inner = list_.ListView();
  }
  if (!searchList_) {
    searchView_ = std::make_unique<TkuvMethodView>();
    searchList_ = std::make_unique<TDBFlatCheckListBox>();
    searchList_->SetParent(this);
    searchList_->SetVisible(false);
    searchList_->DelayLoad = false;  // its rows are there when it is built
    searchList_->SetHideSelection(false);
    constexpr TDBGridExOptions kSearchCleared =
        Opt(TDBGridExOption::dgeProportionalColResize) | Opt(TDBGridExOption::dgeMultiSelect);
    // Without multiple selection the search list has a current row and no checks; Enter takes that
    // row.
    searchList_->SetOptions(searchList_->Options() & ~kSearchCleared);
  }
  TDBFlatCheckListBox& search = *searchList_;
  search.SetBounds(list_.Left(), list_.Top(), list_.Width(), list_.Height());
  search.KeyField = list_.KeyFieldName();
  // An inline list without a display field is searched in VALUE, where its texts are.
  search.DisplayField = list_.DisplayField.empty() && IsListLookup(list_.LookupTrans) ? "VALUE" : list_.DisplayField;
  search.DisplayCode = list_.DisplayCode;
  // The view is detached while it is closed and set up anew, and attached again once its rows are
  // in place.
  search.SetListView(nullptr);
  searchView_->Close();
  if (auto* innerView = dynamic_cast<TkuvMethodView*>(inner)) searchView_->Server = innerView->Server;
  searchView_->SetTransaction(inner->GetTransaction());
  // With bound parameters the search view runs the lookup itself with the same values, and the
  // inner list takes over the fresh rows, so a key found here comes from the same result.
  // Otherwise the inner rows are copied and nothing is run.
  if (list_.ParamsBound()) {
    for (int32_t i = 0; i < inner->ParamCount(); ++i)
      searchView_->SetParam(inner->ParamSymbolDef(i).Name(), inner->GetParamValue(i));
    searchView_->RefreshView();
    inner->ClearRows();
    inner->GetResultRecordset()->CopyFrom(*searchView_->GetResultRecordset(), false, true);
  } else {
    searchView_->GetResultRecordset()->CopyFrom(*inner->GetResultRecordset(), false, true);
    // Opening must keep the rows just copied, so execution is off for the length of Open.
    searchView_->ExecuteEnabled = false;
    searchView_->Open();
    searchView_->ExecuteEnabled = true;
  }
  search.SetListView(searchView_.get());
  search.BindList();
  // The columns are made to match the inner list's in field, width and visibility, replacing those
  // present after binding.
  search.Columns().Clear();
  for (int32_t i = 0; i < list_.Columns().Count(); ++i) {
    TColumn& from = list_.Columns().Items(i);
    TColumn& to = search.Columns().Add();
    to.SetFieldName(from.FieldName());
    to.SetWidth(from.Width());
    to.SetVisible(from.Visible());
  }
  shown_ = &search;
}

// Serves the edit and the drop-down form alike. A case that breaks has used the key, which becomes
// 0; a return leaves it to the control that has the focus.
void TDBPopupCheckListBox::SearchKeyDown(uint16_t& key) {
  switch (key) {
    case VK_ESCAPE:
      CloseUp();
      edit_->SetText("");
      break;
    case VK_UP:
    case VK_DOWN:
      if (key == VK_DOWN && !DroppedDown()) {
        if (edit_->Text().empty()) return;
        // Down on a closed drop-down takes up the search for the text still in the edit.
        SearchChanged();
      } else if (Searching()) {
        // Moves the row of the view and not the focus, so typing can go on in the edit.
        key == VK_UP ? searchView_->Prior() : searchView_->Next();
      } else {
        return;  // the inner list's own
      }
      break;
    case VK_RETURN:
      if (!Searching()) return;
      SelectSearchRow();
      break;
    default: return;
  }
  key = 0;
}

void TDBPopupCheckListBox::SelectSearchRow() {
  // With no match Enter selects nothing and the text stays.
  if (!searchView_->Active() || searchView_->IsEmpty()) return;
  list_.SelectKey(searchView_->FieldByName(list_.KeyFieldName()).AsVariant());
  panel_->Refill();
  // Emptying the edit runs SearchChanged, which closes the drop-down and makes the inner list the
  // shown one again.
  edit_->SetText("");
}

void TDBPopupCheckListBox::LeaveSearch() {
  // Ending the search first puts shown_ back on the inner list, whose exit then writes the record.
  edit_->SetText("");
  CloseUp();
  shown_->DoExit();
}

void TDBPopupCheckListBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    case MF_FIELDCHANGED:
    case MF_LOADLIST:
    case MF_RELOADIFCHANGED:
    // These messages concern the field and its lookup, which the inner list holds, so the
    // control's own handling is skipped.
    case MF_LISTSTALE: list_.Perform(message.Msg, message.WParam, message.LParam); return;
    default: TCustomControl::WndProc(message);
  }
}

}  // namespace kuv
