/*
 * Lets a form field be chosen from a lookup, through a code edit, a list control and a filter
 * button that share one lookup view. SetTransaction builds the parts, Load fills them, and
 * RefreshDone brings the controls into line with the form when rows have arrived. A choice made by
 * code, filter or fixed list is written to the form field, and changes in the form come back as
 * frame messages. The flags loaded_, stale_, cleared_, searching_ and filterOpen_ decide which of
 * these paths may fetch rows or touch the controls.
 */
#include "client/lookups/compound_lookup.h"

#include <algorithm>
#include <utility>

#include "client/checklists/check_list_values.h"
#include "client/framecontrols/frame_buttons.h"
#include "client/frameeditors/flat_db_lookup_combo_box.h"
#include "client/frameeditors/flat_db_lookup_list_box.h"
#include "client/frameeditors/lookup_copy.h"
#include "client/lookups/flat_combo_box.h"
#include "client/lookups/lookup_filter_settings.h"
#include "client/lookups/method_filter.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/field_defaults.h"
#include "client/methodviews/frame_messages.h"
#include "client/methodviews/method_view.h"
#include "client/ui/flat_edit.h"
#include "platform/controls/beep.h"
#include "platform/controls/form.h"
#include "platform/data/data_set.h"
#include "platform/data/data_source.h"
#include "platform/data/database_error.h"
#include "platform/controls/screen_cursor.h"
#include "platform/graphics/screen.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/core/exception.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

constexpr uint16_t kDefCopyBack = 0x02;  // result flag: copied into the form when a row is chosen

bool IsPrinterList(const std::string& lookup) { return lookup.rfind("prnlist:", 0) == 0; }

bool Editing(TDataSet& form) {
  return form.State() == TDataSetState::dsEdit || form.State() == TDataSetState::dsInsert;
}

// The form goes into edit (append without rows) unless it edits already.
void PutInEdit(TDataSet& form) {
  if (Editing(form)) return;
  if (form.IsEmpty())
    form.Append();
  else
    form.Edit();
}

// Null and unassigned variants count alike as "no value"; an empty string is a value of its own.
bool NullValue(const Variant& value) { return value.IsNull() || value.IsEmpty(); }

// Saves a view's execution mode and the screen's cursor for a scope.
class TSynchronousScope {
 public:
  // The scope does not choose a mode itself. It restores the one that RefreshList overwrites, and
  // the cursor, on every way out, exceptions included.
  TSynchronousScope(TkuvCustomMethodView& view) : view_(view), mode_(view.ExecMode), cursor_(ScreenCursor()) {
    ScreenCursor() = crHourGlass;
  }
  ~TSynchronousScope() {
    view_.ExecMode = mode_;
    ScreenCursor() = cursor_;
  }

 private:
  TkuvCustomMethodView& view_;
  uint8_t mode_;
  int16_t cursor_;
};

}  // namespace

// The code edit tells the lookup when it is left.
class TCompoundLookup::TCodeEdit : public TFlatEdit {
 public:
  std::function<void()> OnLeave;

 protected:
  void DoExit() override {
    TFlatEdit::DoExit();
    if (OnLeave) OnLeave();
  }
};

TCompoundLookup::TCompoundLookup() : listSource_(std::make_unique<TDataSource>()) {
  SetBounds(0, 0, 200, 21);
  listLink_.SetDataSource(listSource_.get());
  // Moving through the lookup rows, or a change of them, puts the current row's code into the code
  // edit.
  listLink_.OnDataEvent = [this](TDataLink&, TDataEvent event, intptr_t) {
    if (event == deDataSetScroll || event == deDataSetChange) ShowCurrentCode();
  };
  code_ = Own(std::make_unique<TCodeEdit>());
  code_->SetParent(this);
  code_->SetVisible(false);
  code_->OnLeave = [this] { AcceptCode(); };
  code_->OnValidade = [this](TControl*) { AcceptCode(); };
  code_->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState shift) { CodeKeyDown(key, shift); };
  button_ = Own(std::make_unique<TFlatButtonLookup>());
  button_->SetParent(this);
  button_->SetVisible(false);
  button_->OnClick = [this](TControl*) { OpenFilter(); };
}

TCompoundLookup::~TCompoundLookup() {
  if (filter_) {  // it works on the lookup view: it goes first
    // The callbacks and the notification are cut before the delete, so that the filter's end does
    // not call into a half-destroyed lookup. FilterClosed is therefore called by hand, to reset
    // the shared open flag.
    filter_->OnFilterConfirmed = nullptr;
    filter_->OnFilterClose = nullptr;
    filter_->RemoveFreeNotification(this);
    delete std::exchange(filter_, nullptr);
    FilterClosed();
  }
  if (combo_) combo_->SetListSource(nullptr);
  if (listBox_) listBox_->SetListSource(nullptr);
  listSource_->SetDataSet(nullptr);
}

TFlatEdit& TCompoundLookup::CodeEdit() const { return *code_; }

TControl* TCompoundLookup::ListControl() const {
  if (combo_) return combo_;
  if (listBox_) return listBox_;
  return fixed_;
}

TDataSet* TCompoundLookup::Form() const { return formLink_.DataSource() ? formLink_.DataSource()->DataSet() : nullptr; }

TField* TCompoundLookup::FormField() const {
  TDataSet* form = Form();
  return form && form->Active() ? form->FindField(DataField()) : nullptr;
}

TkuvRecordset* TCompoundLookup::Params() const { return view_ ? view_->GetParamsRecordset() : nullptr; }

int32_t TCompoundLookup::ParamVersion() const {
  TkuvRecordset* params = Params();
  // -1 stands for "no parameters", so a saved filter with a real version number does not match a
  // lookup without them.
  return params && params->Schema() ? params->Schema()->DefVersion() : -1;
}

bool TCompoundLookup::IsParam(const std::string& name) const {
  TkuvRecordset* params = Params();
  return !name.empty() && params && params->FieldIndex(name) >= 0;
}

bool TCompoundLookup::ParamFromForm(const std::string& name) const {
  return IsParam(name) && (Params()->FieldDef(Params()->FieldIndex(name)).Flags & kDefFromForm);
}

bool TCompoundLookup::IsResultField(const std::string& name) const {
  TkuvRecordset* result = view_ ? view_->GetResultRecordset() : nullptr;
  return result && result->FieldIndex(name) >= 0;
}

bool TCompoundLookup::Busy() const {
  // A lookup view of another class than TkuvMethodView counts as idle.
  auto* view = dynamic_cast<TkuvMethodView*>(view_.get());
  return view && view->IsBusy();
}

void TCompoundLookup::SetDataSource(TDataSource* source) {
  formLink_.SetDataSource(source);
  if (combo_) combo_->SetDataSource(source);
  if (listBox_) listBox_->SetDataSource(source);
}

void TCompoundLookup::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (TControl* list = ListControl()) list->SetEnabled(!readOnly);
  code_->SetReadOnly(readOnly);
}

// ---- making the parts ----------------------------------------------------------------------

void TCompoundLookup::SetTransaction(const std::string& name) {
  // The field names, ListMode, ListWidth and AsyncLists are read while the parts are made, so they
  // must be set before the transaction. Giving the same name again rebuilds nothing.
  if (name == transaction_) return;
  transaction_ = name;
  loaded_ = false;
  isTransaction_ = !IsListLookup(name);
  if (isTransaction_) MakeLookupView();
  MakeListControl();
  Arrange();
}

void TCompoundLookup::MakeLookupView() {
  // The data source lets go of the old view before that view is destroyed; the list controls still
  // point at this source.
  listSource_->SetDataSet(nullptr);
  view_.reset();
  std::string key = KeyField, code = CodeField, display = DisplayField, data = DataField();
  if (auto* formView = dynamic_cast<TkuvCustomMethodView*>(Form()))
    view_ = formView->CreateLookupView(transaction_, key, code, display, data);
  // The form's own view gets the first chance to make the lookup view. If the form is of another
  // class or returns nothing, a plain method view is made for the transaction.
  if (!view_) {
    view_ = std::make_unique<TkuvMethodView>();
    view_->SetTransaction(transaction_);
  }
  view_->ExecMode = AsyncLists ? 1 : 0;
  view_->OnRefreshDone = [this](TkuvCustomMethodView&) { RefreshDone(); };
  // A filter makes sense when at least one parameter is visible to the user. Without one there is
  // nothing to ask, so autoFilter_ is switched on and Load may fetch the rows straight away.
  filterAllowed_ = false;
  for (int32_t i = 0; filterable_ && i < view_->ParamCount(); ++i)
    filterAllowed_ = filterAllowed_ || (view_->ParamSymbolDef(i).Flags & kSymbolVisible);
  if (!filterAllowed_) autoFilter_ = true;
  hasCopyBack_ = false;
  for (int32_t i = 0; i < view_->ResultFieldCount(); ++i)
    hasCopyBack_ = hasCopyBack_ || (view_->ResultSymbolDef(i).Flags & kDefCopyBack);
  // Key, code and display count as parameters only when the filter is allowed; otherwise the later
  // steps search the rows already fetched instead of asking the server again.
  keyIsParam_ = filterAllowed_ && IsParam(KeyField);
  codeIsParam_ = filterAllowed_ && IsParam(CodeField);
  displayIsParam_ = filterAllowed_ && IsParam(DisplayField);
}

int32_t TCompoundLookup::CodeStorageSize() const {
  if (CodeField.empty() || !view_) return 0;
  // The size comes from the definition the code is looked up in: the parameters when the code is
  // one of them, else the result. An unknown field gives 0, which hides the code edit.
  TkuvRecordset* defs = codeIsParam_ ? Params() : view_->GetResultRecordset();
  const int32_t index = defs ? defs->FieldIndex(CodeField) : -1;
  return index < 0 ? 0 : defs->FieldLayout(index).StorageSize;
}

void TCompoundLookup::MakeListControl() {
  for (TControl* old : {static_cast<TControl*>(combo_), static_cast<TControl*>(listBox_),
                        static_cast<TControl*>(fixed_)})
    delete old;
  combo_ = nullptr;
  listBox_ = nullptr;
  fixed_ = nullptr;
  if (!isTransaction_) {
    MakeFixedList();
  } else {
    TDBLookupControl* list;
    if (ListMode) {
      list = listBox_ = Own(std::make_unique<TFlatDBLookupListBox>());
    } else {
      list = combo_ = Own(std::make_unique<TFlatDBLookupComboBox>());
      combo_->OnDropDown = [this](TControl*) { BeforeDropDown(); };
      combo_->OnCloseUp = [this](TControl*) { AfterCloseUp(); };
      combo_->SetDropDownWidth(ListWidth);
      if (filterAllowed_) combo_->OnFilter = [this](TFlatDBLookupComboBox&, const std::string& text) { Search(text); };
    }
    list->SetParent(this);
    list->SetVisible(!DisplayField.empty());
    list->SetListSource(listSource_.get());
    list->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState shift) { ListKeyDown(key, shift); };
    list->SetDataSource(DataSource());
    list->SetDataField(DataField());
    list->SetKeyField(KeyField);
    if (CodeField.empty()) {
      list->SetListField(DisplayField);
    } else {
      list->SetListField(CodeField + ";" + DisplayField);
      // The list field is "code;display", and index 1 makes the display text the leading one.
      list->SetListFieldIndex(1);
    }
    // Seven pixels per stored byte up to the cap: a size of 6 asks for 42 pixels, and 0 leaves the
    // edit invisible.
    const int32_t codeWidth = std::min(7 * CodeStorageSize(), kMaxCodeWidth);
    code_->SetBounds(0, 0, codeWidth, code_->Height());
    code_->SetVisible(codeWidth > 0);
  }
  ListControl()->SetEnabled(!readOnly_);
  code_->SetReadOnly(readOnly_);
  button_->SetVisible(filterAllowed_);
  SetBounds(Left(), Top(), Width(), ListControl()->Height());
}

void TCompoundLookup::MakeFixedList() {
  fixed_ = Own(std::make_unique<TFlatComboBox>());
  fixed_->SetParent(this);
  fixed_->OnClick = [this](TControl*) { FixedChoice(); };
  fixed_->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState shift) { ListKeyDown(key, shift); };
  code_->SetVisible(false);
  // Clearing this here also hides the filter button, which MakeListControl sets after this call.
  filterAllowed_ = false;
}

void TCompoundLookup::Arrange() {
  TControl* list = ListControl();
  // SetBounds on this control comes back here through BoundsChanged; arranging_ stops that
  // recursion. Before a transaction is set there is no list to place.
  if (arranging_ || list == nullptr) return;
  arranging_ = true;
  const int buttonWidth = filterAllowed_ ? kButtonWidth : 0;
  int offset = 0;
  int top = 0;
  if (code_->Visible()) {
    if (ListMode) {
      code_->SetBounds(0, 0, Width() - buttonWidth, code_->Height());
      top = code_->Height();
    } else {
      code_->SetBounds(0, 0, code_->Width(), list->Height());
      offset = code_->Width() + kCodeGap;
      // The code's share is taken off the drop-down width once: after the first pass the combo
      // stands at offset instead of 0, so later calls leave the width alone.
      if (combo_ && filterAllowed_ && combo_->Left() == 0)  // the list drops from further right now
        combo_->SetDropDownWidth(std::max(0, combo_->DropDownWidth() - offset));
    }
  }
  list->SetBounds(offset, top, std::max(0, Width() - offset - buttonWidth), list->Height());
  const int height = top + list->Height();
  button_->SetBounds(Width() - buttonWidth, 0, buttonWidth, height);
  if (Height() != height) SetBounds(Left(), Top(), Width(), height);
  arranging_ = false;
}

void TCompoundLookup::BoundsChanged() {
  TWinControl::BoundsChanged();
  Arrange();
}

void TCompoundLookup::DoEnter() {
  TWinControl::DoEnter();
  TControl* list = ListControl();
  auto* target = code_->Visible() ? code_ : dynamic_cast<TWinControl*>(list);
  if (target && target->Visible() && target->CanFocus()) target->SetFocus();
}

// ---- frame messages --------------------------------------------------------------------------

void TCompoundLookup::WndProc(TMessage& message) {
  // WParam changes its meaning with the message: a field pointer, a load mode, or a settings key
  // as a C string. The messages handled here do not go on to the base class.
  switch (message.Msg) {
    case MF_FIELDCHANGED: return FieldChanged(reinterpret_cast<TField*>(message.WParam));
    case MF_REFRESHDISPLAY: return Redisplay();
    case MF_LOADLIST: return Load(message.WParam);
    case MF_RELOADIFCHANGED: return ReloadIfChanged();
    case MF_LISTSTALE:
      stale_ = true;
      return;
    case MF_SAVESETTINGS: return SaveSettings(reinterpret_cast<const char*>(message.WParam));
    case MF_LOADSETTINGS: return LoadSettings(reinterpret_cast<const char*>(message.WParam));
    default: break;
  }
  TWinControl::WndProc(message);
}

// ---- loading -----------------------------------------------------------------------------------

void TCompoundLookup::ResetParams() {
  if (TkuvRecordset* params = Params()) params->Clear();
  ApplyParamDefaults(*view_);
}

void TCompoundLookup::ApplySavedFilter() {
  // Saved parameters fit the definition version they were written for. With another version they
  // are ignored and automatic loading is switched off, as the user's filter is no longer known.
  if (ParamVersion() != savedFilterVersion_) {
    autoFilter_ = false;
    return;
  }
  try {
    Params()->SetAsString(savedFilterData_);
  } catch (const std::exception&) {
    // Data that cannot be read may leave the parameters half filled, so they go back to their
    // defaults.
    ResetParams();
  }
}

void TCompoundLookup::Load(uintptr_t mode) {
  // A second Load does nothing until SetTransaction resets loaded_, and none runs while the filter
  // is working on the view.
  if (loaded_ || filterOpen_) return;
  if (!isTransaction_) return LoadFixedList();
  chosenFromFilter_ = false;
  if (TkuvRecordset* params = Params()) params->Clear();
  if (hasSavedFilter_ && filterAllowed_)
    ApplySavedFilter();
  else
    ResetParams();
  TDataSet* form = Form();
  // The form's values are copied after the saved or default parameters, so that neither can
  // overwrite them.
  dependsOnForm_ = form && CopyFormValuesToLookup(*view_, *form).DependsOnForm;
  bool keySet = false;
  TField* field = FormField();
  // When the key is a parameter that the form does not supply itself, the list is narrowed to the
  // form's current key. It is marked stale, so that ReloadStale can later drop the key and fetch
  // the wider list.
  if (keyIsParam_ && !ParamFromForm(KeyField) && field && !field->IsNull()) {
    try {
      view_->SetParamValue(Params()->FieldIndex(KeyField), field->AsVariant());
    } catch (const std::exception&) {
      throw Exception("Campo " + DataField() + std::string(" incompatível com chave da lista "_w) + transaction_);
    }
    keySet = true;
    stale_ = true;
  }
  // Modes 0, 3 and 4 load in either case, mode 1 only a list that depends on the form and mode 2
  // only one that does not. Rows are then fetched if a key was set or autoFilter_ is on. With mode
  // 2 and a dependent list nothing is fetched, yet loaded_ becomes true.
  const bool modeLoads = mode == 0 || mode == 3 || mode == 4 || (mode == 2 && !dependsOnForm_) ||
                         (mode == 1 && dependsOnForm_);
  // A null form field opens the list without rows, and mode 4 is the one that asks for a
  // synchronous refresh.
  if (modeLoads && (keySet || autoFilter_)) RefreshList(field == nullptr || field->IsNull(), mode != 4);
  loaded_ = true;
  listSource_->SetDataSet(view_.get());
  Arrange();
}

void TCompoundLookup::LoadFixedList() {
  fixedValues_.clear();
  if (IsPrinterList(transaction_))  // the installed printers would follow; a server has none
    fixedValues_.emplace_back("-1", "(Impressora Padrão)"_w);
  else
    ForEachListItem(transaction_, [this](const std::string& value, const std::string& text) {
      fixedValues_.emplace_back(value, text);
    });
  fixed_->Clear();
  // Items are added in the order of fixedValues_, so an item's index also finds its stored value
  // in FixedChoice and Redisplay.
  for (const auto& entry : fixedValues_) fixed_->AddItem(entry.second);
  Redisplay();
  loaded_ = true;
  fixed_->SetVisible(true);
  Arrange();
}

void TCompoundLookup::RefreshList(bool clear, bool async) {
  // Rows are also dropped when the previous call had opened the view empty, so that a real refresh
  // does not start from that placeholder state.
  if (clear || cleared_) {
    view_->Close();
    if (TkuvRecordset* result = view_->GetResultRecordset()) result->Clear();
  }
  if (clear) {
    // With execution disabled, Open gives an active but empty view without asking the server. The
    // list is marked stale so that dropping it down can fetch the rows.
    view_->ExecuteEnabled = false;  // opened without rows
    view_->Open();
    view_->ExecuteEnabled = true;
    stale_ = true;
  } else if (!FrameFillsList()) {
    view_->ExecMode = async ? 1 : 0;
    BusyLook(async);
    view_->RefreshView();
  }
  cleared_ = clear;
}

bool TCompoundLookup::FrameFillsList() {
  auto* data = dynamic_cast<TkuvMethodView*>(view_.get());
  // The search goes up through the parents and ends at the nearest method frame, whose handler
  // alone decides. True means that the rows were supplied and no refresh is started.
  for (TControl* parent = Parent(); parent && data; parent = parent->Parent())
    if (auto* frame = dynamic_cast<TCustomMethodFrame*>(parent))
      return frame->OnGetLookupData && frame->OnGetLookupData(*frame, DataField(), *data);
  return false;
}

void TCompoundLookup::BusyLook(bool busy) {
  // Without this check a second busy call would save the busy cursor as the one to restore.
  if (busy == busyLook_) return;
  busyLook_ = busy;
  TControl* list = ListControl();
  if (busy) savedCursor_ = code_->Cursor();
  if (list) list->SetCursor(busy ? crAppStart : savedCursor_);
  code_->SetCursor(busy ? crAppStart : savedCursor_);
  // A lookup that is read-only by its own setting keeps its code edit locked when the busy state
  // ends.
  if (!readOnly_) code_->SetReadOnly(busy);
  button_->SetEnabled(!busy);
}

// ---- refresh done ------------------------------------------------------------------------------

void TCompoundLookup::RefreshDone() {
  // Refreshes made for AcceptCode or by the open filter are handled by those callers; treating
  // them here as well would reset the code or clear the form field midway.
  if (!isTransaction_ || assigning_ || filterOpen_) return;
  if (searching_) {
    searching_ = false;
    // Text typed while a search was running starts the next one: if "abc" was searched and "abcd"
    // has been typed since, "abcd" is asked now. Otherwise the cursor goes to the first row whose
    // display starts with the text.
    if (lastTyped_ != searchText_) return StartSearch(lastTyped_);
    if (view_->Active()) view_->Locate(DisplayField, Variant(searchText_), loCaseInsensitive | loPartialKey);
    BusyLook(false);
    return;
  }
  // The form changed while the view was busy. ReloadIfChanged left this flag, and the rows that
  // just came are already out of date.
  if (reloadPending_) {
    reloadPending_ = false;
    return RefreshList(false, true);
  }
  // Rows found by a typed search are partial, so a form value missing from them must not be
  // cleared below.
  if (filtered_) return;
  TField* field = FormField();
  const Variant value = field ? field->AsVariant() : Variant::Null();
  if (combo_) combo_->SetKeyValue(value);
  if (listBox_) listBox_->SetKeyValue(value);
  code_->SetText(CodeOf(value));
  code_->SetModified(false);
  // The value had narrowed this one load; left in place it would narrow the next one too.
  if (IsParam(DataField()) && !ParamFromForm(DataField()))
    view_->SetParamValue(Params()->FieldIndex(DataField()), Variant::Null());
  BusyLook(false);
  TDataSet* form = Form();
  // A value that the new rows do not offer is removed, but only while the form is being edited, so
  // browsing does not alter records.
  if (form && field && Editing(*form) && !NullValue(value) && !HasKey(value)) field->Clear();
}

Variant TCompoundLookup::RowValue(const Variant& key, const std::string& field) const {
  if (field.empty() || !view_->Active() || view_->IsEmpty()) return Variant::Null();
  Variant value = view_->Lookup(KeyField, key, field);
  return NullValue(value) ? Variant::Null() : value;
}

std::string TCompoundLookup::CodeOf(const Variant& value) const {
  if (NullValue(value)) return {};
  if (AnsiSameText(CodeField, KeyField)) return value.ToString();  // known without the row
  const Variant code = RowValue(value, CodeField);
  return code.IsNull() ? std::string() : code.ToString();
}

// The key is looked up as a field of its own row, so null means that no such row is loaded. A
// closed or empty view also answers false.
bool TCompoundLookup::HasKey(const Variant& key) const { return !RowValue(key, KeyField).IsNull(); }

// ---- form changes --------------------------------------------------------------------------------

void TCompoundLookup::FieldChanged(TField* field) {
  if (!field) return;
  if (isTransaction_ && view_) {
    const bool isData = AnsiSameText(field->FieldName(), DataField());
    const bool isKey = AnsiSameText(field->FieldName(), KeyField);
    if (keyIsParam_) {
      if ((!isKey || !filterAllowed_) && dependsOnForm_ && !isData) ReloadIfChanged();
      // A new key missing from the rows is fetched synchronously, so that the CopyBack further
      // down can find its row.
      if (isKey && !field->IsNull() && !HasKey(field->AsVariant())) {
        view_->SetParamValue(Params()->FieldIndex(KeyField), field->AsVariant());
        RefreshList(false, false);
      }
    } else if (dependsOnForm_ && !isData) {
      ReloadIfChanged();
    }
    // The list was opened empty because the field was null. Now that it has a value, the rows are
    // needed to show its code and text.
    if (isData && !field->IsNull() && !Busy() && cleared_) RefreshList(false, true);
    if (hasCopyBack_ && isData) CopyBack();
  }
  Redisplay();
}

void TCompoundLookup::ReloadIfChanged() {
  TDataSet* form = Form();
  if (!isTransaction_ || !dependsOnForm_ || !form || !view_) return;
  // The copy itself reports whether a linked parameter changed; unchanged links cost no refresh.
  if (!CopyFormValuesToLookup(*view_, *form).Changed) return;
  if (autoFilter_ || !filterAllowed_) {
    if (Busy()) {
      // A running request is not interrupted; RefreshDone sees the flag and loads again with the
      // new parameters.
      reloadPending_ = true;
      return;
    }
    TField* field = FormField();
    RefreshList(field == nullptr || field->IsNull(), true);
  } else {
    // Emptying the list sets stale_. The earlier state is put back, so that a list waiting for the
    // user's filter is not fetched unasked on the next drop-down.
    const bool stale = stale_;
    RefreshList(true, false);
    stale_ = stale;
  }
}

void TCompoundLookup::CopyBack() {
  TDataSet* form = Form();
  TField* field = FormField();
  if (!form || !field || field->IsNull() || !view_->Active()) return;
  // The values come from the chosen key's row, so the cursor must stand on it. If it is not
  // loaded, the form stays as it is.
  if (!view_->Locate(KeyField, field->AsVariant(), 0)) return;
  for (int32_t i = 0; i < view_->ResultFieldCount(); ++i) {
    const TKUVSymbolDef& def = view_->ResultSymbolDef(i);
    // The data field already holds the chosen key; the other flagged result fields fill form
    // fields of the same name, and those the form lacks are passed over.
    if (!(def.Flags & kDefCopyBack) || AnsiSameText(def.Name(), DataField())) continue;
    TField* target = form->FindField(def.Name());
    if (!target) continue;
    form->Edit();
    target->SetAsVariant(view_->FieldByName(def.Name()).AsVariant());
  }
}

void TCompoundLookup::Redisplay() {
  TField* field = FormField();
  if (fixed_) {
    const std::string text = field ? field->AsString() : std::string();
    int32_t index = -1;
    // No match leaves -1, nothing selected, and of equal values the last wins. Without a form
    // field the text is empty, which selects an entry whose value is empty if there is one.
    for (size_t i = 0; i < fixedValues_.size(); ++i)
      if (fixedValues_[i].first == text) index = static_cast<int32_t>(i);
    fixed_->SetItemIndex(index);
    return;
  }
  // While the filter or the drop-down is open, the code edit follows the row under the cursor and
  // not yet the form's value.
  if (!isTransaction_ || filterOpen_ || (combo_ && combo_->ListVisible())) return;
  code_->SetText(CodeOf(field ? field->AsVariant() : Variant::Null()));
}

void TCompoundLookup::ShowCurrentCode() {
  if (assigning_ || CodeField.empty() || !view_ || !view_->Active() || view_->IsEmpty()) return;
  if (TField* code = view_->FindField(CodeField)) code_->SetText(code->AsString());
}

// ---- choosing ----------------------------------------------------------------------------------------

void TCompoundLookup::TakeRow(const Variant& key) {
  TDataSet* form = Form();
  TField* field = FormField();
  if (!form || !field) return;
  PutInEdit(*form);
  if (combo_) combo_->SetKeyValue(key);
  if (listBox_) listBox_->SetKeyValue(key);
  field->SetAsVariant(key);
}

void TCompoundLookup::FixedChoice() {
  TDataSet* form = Form();
  TField* field = FormField();
  const int32_t index = fixed_->ItemIndex();
  if (!form || !field || index < 0) return;
  PutInEdit(*form);
  // The form stores the entry's value; the text in the combo is for display.
  field->SetAsString(fixedValues_[static_cast<size_t>(index)].first);
}

void TCompoundLookup::RefreshLists() {
  stale_ = true;
  if (isTransaction_ && loaded_) ReloadStale();
}

void TCompoundLookup::ReloadStale() {
  // A stale list is reloaded if it loads by itself, came from a confirmed filter, or was opened
  // empty. Otherwise the user has not filtered yet and it stays as it is.
  if (!stale_ || !(autoFilter_ || chosenFromFilter_ || cleared_)) return;
  stale_ = false;
  if (TDataSet* form = Form()) CopyFormValuesToLookup(*view_, *form);
  // The key parameter may still hold the single key set by Load, which would keep the list at that
  // one row.
  if (keyIsParam_) view_->SetParamValue(Params()->FieldIndex(KeyField), Variant::Null());
  TSynchronousScope scope(*view_);
  RefreshList(false, false);
}

void TCompoundLookup::AcceptCode() {
  const std::string text = code_->Text();
  if (text.empty() || !isTransaction_) return;
  // The flag and the text are taken before ReloadStale, because its RefreshDone writes the form's
  // code into the edit and clears the modified mark. The typed text is then put back.
  const bool modified = code_->Modified();
  ReloadStale();
  code_->SetText(text);
  // The code's own lookup leaves the form's value alone: a code not found keeps it.
  struct TAssigning {
    bool& Flag;
    ~TAssigning() { Flag = false; }
  } assigning{assigning_ = true};
  if (modified) {
    // A code that the rows lack is asked of the server when it is a parameter: the others return
    // to their defaults and the form's values, and the closed view forces the refresh below.
    if (codeIsParam_ && (!view_->Active() || !view_->Locate(CodeField, Variant(text), 0))) {
      view_->Close();
      ResetParams();
      if (TDataSet* form = Form()) CopyFormValuesToLookup(*view_, *form);
      view_->SetParamValue(Params()->FieldIndex(CodeField), Variant(text));
    }
    if (cleared_ || !view_->Active()) {
      TSynchronousScope scope(*view_);
      RefreshList(false, false);
    }
  }
  if (view_->Active() && view_->Locate(CodeField, Variant(text), 0)) {
    TakeRow(view_->FieldByName(KeyField).AsVariant());
  } else {
    // An unknown code is answered with a beep, and the edit goes back to the code of the form's
    // current value, selected for retyping.
    MessageBeep();
    TField* field = FormField();
    code_->SetText(CodeOf(field ? field->AsVariant() : Variant::Null()));
    code_->SelectAll();
  }
  code_->SetModified(false);
}

// ---- incremental search ----------------------------------------------------------------------------

void TCompoundLookup::Search(const std::string& text) {
  if (!filterAllowed_ || !IsResultField(DisplayField)) return;
  lastTyped_ = text;
  if (text.empty()) return EndFiltering();
  // A search starts from three bytes on: "ab" waits, "abc" runs. While one is running the text is
  // just remembered in lastTyped_, and RefreshDone compares it.
  if (!searching_ && text.size() > 2) StartSearch(text);
}

void TCompoundLookup::StartSearch(const std::string& text) {
  searching_ = true;
  searchText_ = text;
  // The rows are saved before the first search alone; a later search would save the results of the
  // one before.
  if (!savedResult_) {
    savedResult_ = std::make_unique<TkuvRecordset>();
    savedResult_->CopyFrom(*view_->GetResultRecordset(), false, true);
  }
  view_->RowLimit = kSearchRowLimit;
  // "abc" is sent as "%abc%". If the display field is no parameter, the refresh runs with the
  // parameters as they stand.
  if (displayIsParam_) view_->SetParamValue(Params()->FieldIndex(DisplayField), Variant("%" + text + "%"));
  // Set before the refresh, since RefreshDone reads it to tell search results from a full list.
  filtered_ = true;
  view_->ExecMode = 1;
  BusyLook(true);
  view_->RefreshView();
  loaded_ = true;
}

void TCompoundLookup::EndFiltering() {
  filtered_ = false;
  TDataSet* form = Form();
  // The form's field named like the key is preferred; the data field serves when there is none.
  TField* keyField = form ? form->FindField(KeyField) : nullptr;
  if (!keyField) keyField = FormField();
  const Variant key = keyField ? keyField->AsVariant() : Variant::Null();
  if (savedResult_ && savedResult_->RecordCount() > 0 && !NullValue(key)) {
    const int32_t index = savedResult_->FieldIndex(KeyField);
    bool holds = false;
    // The saved rows come back only if they contain the form's key, compared as text. If they do
    // not, RefreshDone works on the rows now in the view.
    for (savedResult_->First(); index >= 0 && !holds && !savedResult_->Eof(); savedResult_->Next())
      holds = savedResult_->GetValueByIndex(index).ToString() == key.ToString();
    if (holds) {
      view_->GetResultRecordset()->CopyFrom(*savedResult_, false, false);
      savedResult_.reset();
      return view_->ExecuteDone();  // the rows show again; its refresh-done handling runs
    }
  }
  RefreshDone();
}

// ---- dropping down ---------------------------------------------------------------------------------

void TCompoundLookup::DropDownList() {
  if (readOnly_) return;
  if (fixed_) return fixed_->DropDown();
  if (combo_ && !Busy()) combo_->DropDown();
}

void TCompoundLookup::BeforeDropDown() {
  if (readOnly_) Abort();
  if (!filterAllowed_ && !view_->Active()) view_->Open();
  if (combo_->DropDownWidth() < combo_->Width()) combo_->SetDropDownWidth(combo_->Width());
  const int right = combo_->ClientToScreen({combo_->Width(), 0}).X;
  const int left = combo_->ClientToScreen({0, 0}).X;
  // A list that would pass the right screen edge is aligned to the combo's right side. On a screen
  // 1920 wide, a combo from 1800 to 1900 with a 300 wide list would reach 2100, so the list covers
  // 1600 to 1900 instead.
  if (left + combo_->DropDownWidth() > Screen().Width) {
    combo_->SetDropDownAlign(TDropDownAlign::daRight);
    combo_->SetDropDownWidth(std::min(combo_->DropDownWidth(), right));
  }
  ReloadStale();
}

void TCompoundLookup::AfterCloseUp() {
  // Once the list is closed the rows from before the search are given up, and the next search
  // saves anew.
  savedResult_.reset();
  Redisplay();
}

// ---- keys ----------------------------------------------------------------------------------------------

void TCompoundLookup::CodeKeyDown(uint16_t& key, TShiftState) {
  if (key != VK_UP && key != VK_DOWN) return;
  auto* list = dynamic_cast<TWinControl*>(ListControl());
  if (list && list->Visible() && list->CanFocus()) list->SetFocus();
  code_->SelectAll();
  // Zero marks the key as used, so the edit does not act on it as well.
  key = 0;
}

void TCompoundLookup::ListKeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_END && (shift & ssAlt) && filterAllowed_) {
    key = 0;
    return OpenFilter();
  }
  // Delete empties the form's value, first putting the form in edit; on a read-only lookup the key
  // passes through untouched.
  if (key == VK_DELETE) {
    TDataSet* form = Form();
    TField* field = FormField();
    if (readOnly_ || !form || !field) return;
    PutInEdit(*form);
    field->Clear();
    key = 0;
    return;
  }
  if (key != VK_DOWN) return;
  if (fixed_) {
    if (!fixed_->DroppedDown()) fixed_->DropDown();
    key = 0;
    return;
  }
  if (!combo_ || combo_->ListVisible()) return;
  key = 0;
  const bool rows = view_->Active() && !view_->IsEmpty();
  // Down drops the list when there is no filter, or when rows are loaded and Alt is up. With a
  // filter, Alt+Down or an empty list opens the filter.
  if (!filterAllowed_ || (rows && !(shift & ssAlt)))
    DropDownList();
  else
    OpenFilter();
}

// ---- the filter drop-down --------------------------------------------------------------------------

void TCompoundLookup::OpenFilter() {
  if (!filterAllowed_ || filterOpen_ || readOnly_) return;
  const TPoint at = button_->ClientToScreen({button_->Width() / 2, button_->Height()});
  auto* focus = dynamic_cast<TWinControl*>(ListControl());
  if (!focus || !focus->Visible()) focus = code_;
  // Taking the focus off the code edit runs AcceptCode, so a typed code is settled before the
  // filter takes over the view.
  if (focus->CanFocus()) focus->SetFocus();
  auto* filter = new TMethodFilter();
  filter_ = filter;
  filter->FreeNotification(this);
  if (auto* host = dynamic_cast<TMethodFilter*>(GetParentForm(this))) filter->SetHost(host);
  filter->OnFilterConfirmed = [this](TMethodFilter& f) { FilterAccepted(f); };
  filter->OnFilterClose = [this](TMethodFilter&, TCloseAction&) { FilterClosed(); };
  // Set before the filter appears, so that refreshes it makes are ignored by RefreshDone and Load
  // stays out.
  filterOpen_ = true;
  FilterDropDownOpen() = true;
  filter->DropDownFilter(at.X, at.Y, false, "Filtrar", keyIsParam_ ? KeyField : std::string(), view_.get(),
                         autoFilter_, std::max(kMinFilterWidth, Width()));
}

void TCompoundLookup::FilterClosed() {
  filterOpen_ = false;
  FilterDropDownOpen() = false;
}

void TCompoundLookup::FilterAccepted(TMethodFilter& filter) {
  // The flag must fall first: TakeRow and DropDown lead back into code that does nothing while the
  // filter counts as open.
  FilterClosed();
  if (!view_->Active() || view_->IsEmpty()) return;
  loaded_ = true;
  autoFilter_ = filter.AutoFilter();
  chosenFromFilter_ = true;
  // A confirmed result, or a lookup without a combo, takes the current row at once; otherwise the
  // combo drops down for the user to pick from the rows.
  if (filter.Result() || !combo_)
    TakeRow(view_->FieldByName(KeyField).AsVariant());
  else
    combo_->DropDown();
}

void TCompoundLookup::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // A filter destroyed elsewhere is forgotten here, so the destructor does not delete it a second
  // time.
  if (operation == TOperation::opRemove && component == filter_) filter_ = nullptr;
}

// ---- settings ------------------------------------------------------------------------------------------

void TCompoundLookup::LoadSettings(const std::string& key) {
  if (key.empty() || DataField().empty()) return;
  const TLookupFilterSettings settings = ReadLookupFilterSettings(key, DataField());
  bool value = settings.AutoFilter;
  if (!settings.FilterData.empty() && value) {
    // A filter saved for another parameter version is dropped, and its automatic loading with it.
    // Before a view exists the version cannot be compared; ApplySavedFilter does so at load time.
    if (view_ && settings.FilterDataVersion != ParamVersion()) {
      value = false;
    } else {
      // Held for the loads to come too: a load starts from cleared parameters.
      savedFilterData_ = settings.FilterData;
      savedFilterVersion_ = settings.FilterDataVersion;
      hasSavedFilter_ = true;
      if (view_) {
        try {
          Params()->SetAsString(settings.FilterData);
        } catch (const std::exception&) {
          // Unreadable data is forgotten, and the stored automatic flag is switched off so that it
          // is not tried again at the next start.
          ResetParams();
          hasSavedFilter_ = false;
          savedFilterData_.clear();
          WriteLookupAutoFilter(key, DataField(), false);
        }
        stale_ = true;
      }
    }
  }
  // Settings can switch automatic loading on but not off: a lookup without a filter has it on
  // already and depends on it to load.
  autoFilter_ = autoFilter_ || value;
}

void TCompoundLookup::SaveSettings(const std::string& key) {
  if (!filterAllowed_ || key.empty() || DataField().empty()) return;
  WriteLookupAutoFilter(key, DataField(), autoFilter_);
  if (TkuvRecordset* params = Params()) WriteLookupFilterData(key, DataField(), params->GetAsString(), ParamVersion());
}

}  // namespace kuv
