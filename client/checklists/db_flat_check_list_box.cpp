/*
 * Shows rows with checks and keeps the checked keys in step with one field of an edited data set.
 * Two links carry the data: listSource_ feeds the grid from view_, and fieldLink_ ties the box to
 * the field. BindList fills the view, LoadSelection turns the field's keys into selected rows, and
 * ClickCheck sends a changed selection back through StoreSelection. Three flags order this:
 * loadPending_ marks a load put off, reloadPending_ a reload waiting for a running call, and
 * writing_ the box's own write. The lookup, key and display names must be set before BindList.
 */
#include "client/checklists/db_flat_check_list_box.h"

#include "client/checklists/check_list_values.h"
#include "client/frameeditors/lookup_copy.h"
#include "client/grids/db_grid_panels.h"
#include "client/methodviews/field_defaults.h"
#include "client/methodviews/frame_messages.h"
#include "client/methodviews/method_view.h"
#include "platform/core/exception.h"
#include "platform/graphics/screen.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

// Option bits a check list clears (titles, editing, proportional sizing,
// footer) and sets (multiple selection, hidden selection).
constexpr TDBGridExOptions kCheckListKeptOptions = 0xF4D6;
// Both bits are clear in the mask above (0xF4D6 & 0x0900 is 0), so the constructor's addition
// works as an "or"; an overlap would carry into other options.
constexpr TDBGridExOptions kCheckListOptions = 0x0900;
constexpr int32_t kMinCodeWidth = 50;

// The data set's controls stay off, and its current row stays, while fn runs.
template <class Fn>
void KeepingPosition(TDataSet& dataSet, Fn fn) {
  // An empty bookmark means there is no row to go back to; the controls are enabled again in
  // either case, also when fn throws.
  const TBookmark saved = dataSet.GetBookmark();
  dataSet.DisableControls();
  auto restore = [&] {
    if (!saved.empty()) dataSet.GotoBookmark(saved);
    dataSet.EnableControls();
  };
  try {
    fn();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

[[noreturn]] void RaiseRecordTypeMismatch(const std::string& expected, const std::string& found) {
  throw Exception(std::string("Tipo de registro incompatível com DBCheckListBox. Esperado "_w) + expected +
                  ", encontrado " + found);
}

}  // namespace

TDBFlatCheckListBox::TDBFlatCheckListBox(TAsyncLookupResolver* resolver) : TDBGridEx(resolver) {
  SetColor(clWhite);
  SetOptions((Options() & kCheckListKeptOptions) + kCheckListOptions);
  // The base class's method is named outright because this class's own SetDataSource binds the
  // edited field, not the rows.
  TCustomHLGrid::SetDataSource(&listSource_);
  fieldLink_.OnDataChange = [this](TFieldDataLink&) { FieldDataChanged(); };
  fieldLink_.OnUpdateData = [this](TFieldDataLink&) { StoreSelection(); };
}

TDBFlatCheckListBox::~TDBFlatCheckListBox() {
  // A view given through SetListView can outlive the box, and its callback holds this box's
  // pointer.
  if (view_) view_->OnRefreshDone = nullptr;
  TCustomHLGrid::SetDataSource(nullptr);
  listSource_.SetDataSet(nullptr);
}

void TDBFlatCheckListBox::SetDataSource(TDataSource* source) { fieldLink_.SetDataSource(source); }

void TDBFlatCheckListBox::SetHideSelection(bool value) {
  const TDBGridExOptions bit = Opt(TDBGridExOption::dgeHideSelection);
  SetOptions(value ? Options() | bit : Options() & ~bit);
}

void TDBFlatCheckListBox::SetListView(TkuvCustomMethodView* view) {
  if (view == view_) return;
  if (view_) view_->OnRefreshDone = nullptr;
  // The source lets go before ownedView_ is destroyed, as it may still point at that view. The new
  // view is not owned, and it shows nothing until BindList runs.
  listSource_.SetDataSet(nullptr);
  ownedView_.reset();
  view_ = view;
}

std::string TDBFlatCheckListBox::KeyFieldName() const { return IsListLookup(LookupTrans) ? "KEY" : KeyField; }

// ---- binding the list --------------------------------------------------------------------------

void TDBFlatCheckListBox::BindList() {
  if (IsListLookup(LookupTrans)) BindInlineList();
  else BindTransaction();
}

void TDBFlatCheckListBox::BindInlineList() {
  if (!view_) {
    ownedView_ = std::make_unique<TkuvMethodView>();
    view_ = ownedView_.get();
    // The rows are the box's own: the record type is never called.
    view_->ExecuteEnabled = false;
  }
  // Items are added only to a closed or empty view, so binding again does not double them, and a
  // given view that already has rows keeps them.
  if (!view_->Active() || view_->IsEmpty()) {
    view_->DisableControls();
    try {
      view_->SetTransaction(kSimpleListType);
      view_->Close();
      view_->Open();  // the record type's fields, without a call
      ForEachListItem(LookupTrans, [&](const std::string& key, const std::string& text) {
        view_->Append();
        view_->FieldByName("KEY").SetAsString(key);
        view_->FieldByName("VALUE").SetAsString(text);
        view_->Post();
      });
      view_->First();
    } catch (...) {
      view_->EnableControls();
      throw;
    }
    view_->EnableControls();
  }
  if (listSource_.DataSet() != view_) {
    listSource_.SetDataSet(view_);
    // A VALUE column that is already there keeps its settings; other columns are replaced.
    if (Columns().IndexOfField("VALUE") < 0) {
      Columns().Clear();
      Columns().Add().SetFieldName("VALUE");
    }
    FitLastColumn();
    if (SelectionPanel()) SelectionPanel()->SetDisplayFieldName("VALUE");
  }
  // Called directly, since this path sets no OnRefreshDone that would lead to it.
  LoadSelection();
}

void TDBFlatCheckListBox::BindTransaction() {
  if (!view_) {
    // An edited method view gets the first chance to make the lookup view; without one, or if it
    // returns none, a plain view on LookupTrans is used.
    TDataSet* form = DataSource() ? DataSource()->DataSet() : nullptr;
    if (auto* formView = dynamic_cast<TkuvCustomMethodView*>(form)) {
      std::string dataField = DataField();
      ownedView_ = formView->CreateLookupView(LookupTrans, KeyField, DisplayCode, DisplayField, dataField);
    }
    if (!ownedView_) {
      ownedView_ = std::make_unique<TkuvMethodView>();
      ownedView_->SetTransaction(LookupTrans);
    }
    view_ = ownedView_.get();
  }
  view_->ExecMode = AsyncLists ? 1 : 0;
  // Set before LoadList, so that a call ending inside Open already reaches ListRefreshed. The
  // parameters are also filled before the load, the defaults first and the form's values after
  // them.
  view_->OnRefreshDone = [this](TkuvCustomMethodView&) { ListRefreshed(); };
  ApplyParamDefaults(*view_);
  if (DataSource() && DataSource()->DataSet())
    paramsBound_ = CopyFormValuesToLookup(*view_, *DataSource()->DataSet()).DependsOnForm;
  LoadList();
  BindListSource();
}

void TDBFlatCheckListBox::LoadList() {
  // A hidden box only notes the load; CM_VISIBLECHANGED makes up for it.
  if (!Visible() && DelayLoad) {
    loadPending_ = true;
    return;
  }
  // An open view is left alone unless a load is pending, which is how MF_LISTSTALE forces a new
  // one.
  if (!loadPending_ && view_->Active()) return;
  // Opening again over stale definitions makes new fields (the grid lets go
  // of the old ones first) and runs the call, whose end refreshes the list.
  const bool bound = listSource_.DataSet() == view_;
  if (bound) listSource_.SetDataSet(nullptr);
  // Cleared before Open because LoadSelection, reached when the call ends, returns at once while
  // the flag is set.
  loadPending_ = false;
  view_->Close();
  view_->FieldDefs().SetUpdated(false);
  view_->Open();
  if (bound) listSource_.SetDataSet(view_);
}

void TDBFlatCheckListBox::BindListSource() {
  // The columns are built only when the view is first attached, so a later BindList keeps their
  // widths.
  if (listSource_.DataSet() == view_) return;
  Columns().BeginUpdate();
  Columns().Clear();
  if (!DisplayCode.empty()) {
    TColumn& code = Columns().Add();
    code.SetFieldName(DisplayCode);
    // A code column of width 30 becomes 50, one of 80 stays at 80.
    code.SetWidth(std::max(code.Width(), kMinCodeWidth));
  }
  if (!DisplayField.empty()) Columns().Add().SetFieldName(DisplayField);
  Columns().EndUpdate();
  listSource_.SetDataSet(view_);
  FitLastColumn();
  if (SelectionPanel()) SelectionPanel()->SetDisplayFieldName(DisplayCode.empty() ? DisplayField : DisplayCode);
}

// ---- reading and writing the field --------------------------------------------------------------

bool TDBFlatCheckListBox::IsRecordField(const TField& field) const { return field.DataType() == TFieldType::ftBlob; }

// Gives a recordset of the field's record type, loaded with its present value. The view must have
// its fields, as the key's type decides which array is accepted: an ftInteger key needs
// integerarray, and a field declared as stringarray raises the mismatch.
std::unique_ptr<TkuvRecordset> TDBFlatCheckListBox::NestedKeys(TField& field, TkuvCustomMethodView& form) {
  TkuvRecordset* record = form.GetRecordset();
  if (!record) throw Exception(std::string("Não é possível criar DBCheckListBox"_w));
  std::unique_ptr<TkuvRecordset> nested = record->GetNestedRecordset(field.FieldName());
  nested->SetAsString(field.AsString());
  const std::string expected = KeyArrayType(view_->FieldByName(KeyFieldName()).DataType());
  const std::string found = record->FieldDef(record->FieldIndex(field.FieldName())).TypeName();
  if (!AnsiSameText(expected, found)) RaiseRecordTypeMismatch(expected, found);
  return nested;
}

// Reads the keys in stored order. A record field gives the first column of each row; a text field
// gives strings whatever the key field's type, leaving the match to Locate. A record field outside
// a method view raises, like any other field type.
std::vector<Variant> TDBFlatCheckListBox::FieldKeys(TField& field) {
  std::vector<Variant> keys;
  auto* form = dynamic_cast<TkuvCustomMethodView*>(&field.DataSet());
  if (IsRecordField(field) && form) {
    std::unique_ptr<TkuvRecordset> nested = NestedKeys(field, *form);
    for (nested->First(); !nested->Eof(); nested->Next()) keys.push_back(nested->GetValueByIndex(0));
  } else if (field.DataType() == TFieldType::ftString) {
    for (const std::string& key : SplitKeyList(field.AsString())) keys.emplace_back(key);
  } else {
    throw Exception(std::string("Campo incompatível com TDBFlatCheckListBox"_w));
  }
  return keys;
}

void TDBFlatCheckListBox::LoadSelection() {
  TField* field = fieldLink_.Field();
  // While a load is pending the selection waits for the rows.
  if (!DataSource() || !view_ || !field || writing_ || loadPending_) return;
  if (!view_->Active()) {
    // The rows must be there when the keys are located, so this one Open runs with the mode used
    // for lists that are not asynchronous; the view's own mode is put back even if it fails.
    const uint8_t mode = view_->ExecMode;
    view_->ExecMode = 0;
    try {
      view_->Open();
    } catch (...) {
      view_->ExecMode = mode;
      throw;
    }
    view_->ExecMode = mode;
  }
  SelectKeys(FieldKeys(*field));
}

// Replaces the whole selection with the rows of these keys. The bookmarks are gathered in key
// order, so the display texts follow the field's order and not the list's.
void TDBFlatCheckListBox::SelectKeys(const std::vector<Variant>& keys) {
  bool missing = false;
  std::vector<TBookmark> found;
  KeepingPosition(*view_, [&] {
    SelectedRows().Clear();
    for (const Variant& key : keys) {
      if (!view_->Locate(KeyFieldName(), key, 0)) {
        missing = true;
        continue;
      }
      SelectedRows().SetCurrentRowSelected(true);
      found.push_back(view_->GetBookmark());
    }
    SetSelectionTexts(found);
  });
  if (OnRefreshed) OnRefreshed(*this);
  auto* lookup = dynamic_cast<TkuvMethodView*>(view_);
  // Keys without a row are dropped from the field, but only while it is being edited: over
  // customers 1 to 3, "(1,9)" is stored again as "(1)". A busy lookup is exempt, since its rows
  // may still be on their way.
  if (missing && fieldLink_.Editing() && !(lookup && lookup->IsBusy())) StoreSelection();
  // Raised after a load too, not just after a click.
  if (OnClickCheck) OnClickCheck(*this);
}

// Moves the view's current row, so callers with rows to visit wrap it in KeepingPosition.
// Customers 1 and 3 give "AN,CA" as code text and "Ana,Caio" as display text; a name the view
// lacks leaves its text empty.
void TDBFlatCheckListBox::SetSelectionTexts(const std::vector<TBookmark>& rows) {
  codeText_.clear();
  displayText_.clear();
  TField* code = DisplayCode.empty() ? nullptr : view_->FindField(DisplayCode);
  TField* display = DisplayField.empty() ? nullptr : view_->FindField(DisplayField);
  for (const TBookmark& row : rows) {
    view_->GotoBookmark(row);
    if (code) codeText_ += code->AsString() + ",";
    if (display) displayText_ += display->AsString() + ",";
  }
  if (!codeText_.empty()) codeText_.pop_back();
  if (!displayText_.empty()) displayText_.pop_back();
}

std::vector<TBookmark> TDBFlatCheckListBox::SelectedBookmarks() {
  std::vector<TBookmark> rows;
  for (int32_t i = 0; i < SelectedRows().Count(); ++i) rows.push_back(SelectedRows().Items(i));
  return rows;
}

// The keys without parentheses, which callers add: 'A','B' for a string key, 1,2 for others.
std::string TDBFlatCheckListBox::SelectionKeys() {
  if (!view_ || !view_->Active()) return {};
  std::string keys;
  KeepingPosition(*view_, [&] {
    TField& key = view_->FieldByName(KeyFieldName());
    const bool quoted = key.DataType() == TFieldType::ftString;
    for (const TBookmark& row : SelectedBookmarks()) {
      view_->GotoBookmark(row);
      keys += quoted ? "'" + key.AsString() + "'," : key.AsString() + ",";
    }
  });
  if (!keys.empty()) keys.pop_back();
  return keys;
}

void TDBFlatCheckListBox::StoreSelection() {
  TField* field = fieldLink_.Field();
  if (DataField().empty() || !DataSource() || !field) return;
  if (!IsRecordField(*field)) {
    // No selection is stored as null, not as an empty pair of parentheses.
    if (SelectedRows().Count() == 0) field->Clear();
    else field->SetAsString("(" + SelectionKeys() + ")");
    return;
  }
  auto* form = dynamic_cast<TkuvCustomMethodView*>(&field->DataSet());
  if (!form) throw Exception(std::string("Não é possível criar DBCheckListBox"_w));
  std::unique_ptr<TkuvRecordset> nested = NestedKeys(*field, *form);
  // NestedKeys loaded the old keys along with the type check; they go before the selected ones are
  // appended, and the field is assigned once, after the last row.
  nested->Clear();
  KeepingPosition(*view_, [&] {
    TField& key = view_->FieldByName(KeyFieldName());
    for (const TBookmark& row : SelectedBookmarks()) {
      view_->GotoBookmark(row);
      nested->Append();
      nested->SetValueByIndex(0, key.AsVariant());
      nested->PostNew();
    }
  });
  field->SetAsString(nested->GetAsString());
}

std::string TDBFlatCheckListBox::SelectionText(bool force) {
  if (!listSource_.DataSet()) return DisplayCode;
  // With three customers, Ana and Bia selected give "[AN,BI]". All three give the bracketed text
  // only when forced; otherwise a bound box gives an empty text and an unbound one "(1,2,3)".
  const bool partial = force || SelectedRows().Count() < view_->RecordCount();
  if (!codeText_.empty() && partial) return "[" + codeText_ + "]";
  if (!displayText_.empty() && partial) return "[" + displayText_ + "]";
  if (!DataField().empty()) return {};
  const std::string keys = SelectionKeys();
  return keys.empty() ? std::string() : "(" + keys + ")";
}

// ---- changes ----------------------------------------------------------------------------------------

void TDBFlatCheckListBox::ParamsChanged() {
  TDataSet* form = DataSource() ? DataSource()->DataSet() : nullptr;
  // paramsBound_ was set at binding: a lookup that takes nothing from the form need not react to
  // its changes.
  if (!view_ || !form || IsListLookup(LookupTrans) || view_->GetTransaction().empty() || !paramsBound_) return;
  if (!CopyFormValuesToLookup(*view_, *form).Changed) return;
  // The old selection belongs to rows about to be replaced. Only the box is cleared here; the
  // field keeps its keys, and LoadSelection reads them again after the refresh.
  SelectedRows().Clear();
  SetSelectionTexts({});
  if (auto* lookup = dynamic_cast<TkuvMethodView*>(view_); lookup && lookup->IsBusy()) {
    // A running call has the old parameters; ListRefreshed starts another when it ends.
    reloadPending_ = true;
    return;
  }
  loadPending_ = true;
  TField* field = fieldLink_.Field();
  // A hidden box reloads now only if AlwaysLoad is set and its field has a value; otherwise the
  // flag stays set until the box is shown.
  if (Visible() || (AlwaysLoad && field && !field->IsNull())) {
    loadPending_ = false;
    view_->RefreshView();
  }
}

void TDBFlatCheckListBox::FieldDataChanged() {
  if (writing_) return;
  LoadSelection();
  ParamsChanged();
}

void TDBFlatCheckListBox::ListRefreshed() {
  // The rows that just arrived answer outdated parameters, so they are not used for the selection;
  // the new call's end comes back here.
  if (reloadPending_) {
    reloadPending_ = false;
    view_->RefreshView();
    return;
  }
  if (!view_->Active()) return;
  view_->First();
  LoadSelection();
}

void TDBFlatCheckListBox::ToggleCurrentRow() {
  if (!DataLink().Active()) return;
  SelectedRows().SetCurrentRowSelected(!SelectedRows().CurrentRowSelected());
  ClickCheck();
}

void TDBFlatCheckListBox::SelectKey(const Variant& key) {
  // Unlike ToggleCurrentRow this only adds: a key already selected stays selected, and an unknown
  // key changes nothing. The view stays on the row found.
  if (!view_ || !view_->Active() || !view_->Locate(KeyFieldName(), key, 0)) return;
  SelectedRows().SetCurrentRowSelected(true);
  ClickCheck();
}

void TDBFlatCheckListBox::ClickCheck() {
  KeepingPosition(*view_, [&] { SetSelectionTexts(SelectedBookmarks()); });
  // Writing: the edit state and the new value come back as data changes.
  writing_ = true;
  try {
    // UpdateRecord leads to StoreSelection through OnUpdateData. If Edit refuses, the field is not
    // written, though OnClickCheck still follows.
    if (fieldLink_.Field() && fieldLink_.Edit()) {
      fieldLink_.Modified();
      fieldLink_.UpdateRecord();
    }
  } catch (...) {
    // Left set, the flag would make the box ignore later changes of its field.
    writing_ = false;
    throw;
  }
  writing_ = false;
  if (OnClickCheck) OnClickCheck(*this);
}

void TDBFlatCheckListBox::DoExit() {
  try {
    fieldLink_.UpdateRecord();
  } catch (...) {
    // A value that cannot be written keeps the user in the box; the base class's exit is skipped.
    SetFocus();
    throw;
  }
  TDBGridEx::DoExit();
}

// ---- input and messages ------------------------------------------------------------------------

void TDBFlatCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const int32_t selected = SelectedRows().Count();
  const bool wasSelected = DataLink().Active() && SelectedRows().CurrentRowSelected();
  // A click toggles the row's check as a control-click toggles a grid's selection.
  TDBGridEx::MouseDown(button, shift | ssCtrl, x, y);
  // Only a changed selection is stored: a click that toggles no row leaves both the count and the
  // row's state as they were.
  if (DataLink().Active() && (SelectedRows().Count() != selected || SelectedRows().CurrentRowSelected() != wasSelected))
    ClickCheck();
}

void TDBFlatCheckListBox::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_SPACE) {
    // The key is used up here, so the grid does not act on it as well.
    key = 0;
    ToggleCurrentRow();
    return;
  }
  TDBGridEx::KeyDown(key, shift);
}

void TDBFlatCheckListBox::BoundsChanged() {
  TDBGridEx::BoundsChanged();
  FitLastColumn();
}

// Gives the last column the room left by the others, and only ever widens it. In a client width of
// 200 with no indicator or scroll bar, a code column of 50 leaves 200 - 51 = 149, so a narrower
// last column becomes 148, one pixel being kept for its line.
void TDBFlatCheckListBox::FitLastColumn() {
  const std::vector<TColumn*>& columns = VisibleColumns();
  if (columns.empty()) return;
  int32_t width = ClientRect().Width();
  if (VertScrollMax() > VertScrollPage()) width -= Screen().ScrollBarWidth + 3;
  for (int32_t col = 0; col < IndicatorOffset(); ++col) width -= ColWidths(col) + 1;
  for (size_t i = 0; i + 1 < columns.size(); ++i) width -= columns[i]->Width() + 1;
  if (width > columns.back()->Width()) columns.back()->SetWidth(width - 1);
}

void TDBFlatCheckListBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    case MF_FIELDCHANGED: {
      auto* field = reinterpret_cast<TField*>(message.WParam);
      // Another field can only affect the lookup's parameters; the box's own field, or none named,
      // also reloads the selection.
      if (field && field != fieldLink_.Field()) ParamsChanged();
      else FieldDataChanged();
      return;
    }
    case MF_LOADLIST: BindList(); return;
    case MF_RELOADIFCHANGED: ParamsChanged(); return;
    case MF_LISTSTALE:
      // Without the flag LoadList would keep the rows of a view that is already open.
      loadPending_ = true;
      BindList();
      return;
    case CM_VISIBLECHANGED:
      TDBGridEx::WndProc(message);
      if (message.WParam && loadPending_) BindList();
      return;
    default: TDBGridEx::WndProc(message);
  }
}

}  // namespace kuv
