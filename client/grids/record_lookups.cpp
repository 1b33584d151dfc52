/*
 * Puts readable lookup fields in place of a record's key fields and keeps keys, texts and linked
 * fields in step. CreateFields makes three kinds: a filtered lookup, one over a fixed list and one
 * over a view's rows. CalcFields and Refresh supply the values, and FieldChanged carries a change
 * into the views and back through linked fields. Typing and picking go through SetLookupText,
 * ShowFilter and EditLookupValue; a picked row is stored by SelectLookupRow. The lookup views
 * belong to this object and keep their parameters between calls, so a method sets what it needs
 * before it runs one.
 */
#include "client/grids/record_lookups.h"

#include <algorithm>

#include "client/grids/lookup_views.h"
#include "client/lookups/method_filter.h"
#include "client/methodviews/field_defaults.h"
#include "client/methodviews/fill_method.h"
#include "client/methodviews/interface_known.h"
#include "client/methodviews/method_view.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {

namespace {

constexpr const char* kLookupPrefix = "Lookup";
constexpr uint8_t kFilteredLookupKind = 5;
constexpr int32_t kMaxLookupWidth = 30;

// A symbol with this flag ties a view to the edited record: its name is looked up among the
// record's fields, and the value passes between the two.
bool IsLink(const TKUVSymbolDef& def) { return (def.Flags & kSymbolKey) != 0; }

// Empties the parameters and gives them their defaults.
void ResetParams(TkuvCustomMethodView& view) {
  if (TkuvRecordset* params = view.GetParamsRecordset()) params->Reset();
  ApplyParamDefaults(view);
}

bool HasVisibleParam(TkuvCustomMethodView& view) { return !TFillMethod::HasNoVisibleParams(view); }

}  // namespace

TRecordLookups::TRecordLookups(TkuvCustomMethodView& edited, TkuvCustomMethodView& viewOwner, TMasterDataSet master)
    : edited_(edited), viewOwner_(viewOwner), master_(std::move(master)) {}

TRecordLookups::~TRecordLookups() = default;

// A name that is a known interface stays as it is; any other is taken as part of the edited
// record's type: with schema A.B, the lookup C becomes A.B.C.
std::string TRecordLookups::QualifiedTransaction(const std::string& lookup) const {
  if (InterfaceKnown(lookup)) return lookup;
  return edited_.ResultSchemaName() + "." + lookup;
}

// Compares addresses, not names. The methods below rely on it before they cast a TField to
// TFilteredLookupField.
bool TRecordLookups::IsFiltered(const TField& field) const {
  return std::find(filtered_.begin(), filtered_.end(), &field) != filtered_.end();
}

std::vector<std::string> TRecordLookups::CacheKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : cache_) keys.push_back(key);
  return keys;
}

// For fields made by AddLookupField only: it sets LookupDataSet, which is dereferenced here
// unchecked.
TkuvCustomMethodView& TRecordLookups::ViewOf(const TField& lookupField) {
  return dynamic_cast<TkuvCustomMethodView&>(*lookupField.LookupDataSet);
}

// ---- creating the fields -----------------------------------------------------------------------

TkuvCustomMethodView& TRecordLookups::NewView(const std::string& transaction) {
  // views_ owns the view; the lookup fields hold bare pointers to it, so it must outlive their
  // use.
  views_.push_back(NewLookupView(viewOwner_, transaction));
  return *views_.back();
}

std::vector<TField*> TRecordLookups::CreateFields(const std::vector<TFieldInfo>& infos,
                                                  const std::vector<std::string>& groupFields) {
  {
    std::lock_guard<std::mutex> lock(lookupViewsLock_);
    lookupViews_.clear();
  }
  // Both lists hold bare pointers to fields that the edited view owns, so the old entries go
  // before new fields are made.
  filtered_.clear();
  viewLookups_.clear();
  std::vector<TField*> shown;
  for (const TFieldInfo& info : infos) {
    // An empty list of group fields lets each field through; otherwise only the group fields are
    // shown, whatever the case of their names.
    if (!groupFields.empty() && std::none_of(groupFields.begin(), groupFields.end(),
                                             [&](const std::string& g) { return AnsiSameText(g, info.Name); }))
      continue;
    TField* key = edited_.FindField(info.Name);
    if (!key) continue;
    if (!info.HasLookup || info.LookupName.empty()) {
      shown.push_back(key);
    } else if (info.Kind == kFilteredLookupKind) {
      // Tested before the simple lists, so this kind wins even where the name is also that of a
      // list.
      shown.push_back(CreateFilteredField(info, *key));
    } else if (SimpleListItems(info.LookupName)) {
      shown.push_back(CreateListField(info, *key));
    } else {
      shown.push_back(CreateViewField(info, *key));
    }
  }
  return shown;
}

TField& TRecordLookups::AddLookupField(std::unique_ptr<TField> field, const TFieldInfo& info, TField& key,
                                       TkuvCustomMethodView& view) {
  field->LookupDataSet = &view;
  field->KeyFields = info.Name;
  field->Visible = true;
  field->ReadOnly = info.ReadOnly != 0;
  field->SetDisplayLabel(info.Caption);
  // The lookup field stands in for the key, which stays in the record and still holds the value.
  key.Visible = false;
  return edited_.AddField(std::move(field));
}

TField* TRecordLookups::CreateFilteredField(const TFieldInfo& info, TField& key) {
  TkuvCustomMethodView& view = NewView(QualifiedTransaction(info.LookupName));
  // Comes first because the description's width and the parameter index below are read from the
  // view's definition.
  OpenFields(view);
  ApplyParamDefaults(view);
  TField* description = view.FindField(info.LookupDisplayField);
  const int32_t width = description ? description->DisplayWidth() : kMaxLookupWidth;
  // Where the lookup's key is also a parameter, the view can be run for a single key and
  // CalcFields fills the text. Otherwise the field finds its text among the view's rows.
  const bool calculated = ParamIndex(view, info.LookupKeyField) >= 0;
  auto field = std::make_unique<TFilteredLookupField>(
      edited_, kLookupPrefix + info.Name, width, calculated ? TFieldKind::fkCalculated : TFieldKind::fkLookup);
  field->FilterParam = info.LookupCodeField;
  field->LookupKeyFields = info.LookupKeyField;
  field->LookupResultField = info.LookupDisplayField;
  // Only the shown width is capped: a description 45 wide keeps 45 as its size and is shown 30
  // wide.
  field->SetDisplayWidth(std::min(width, kMaxLookupWidth));
  auto* filtered = static_cast<TFilteredLookupField*>(&AddLookupField(std::move(field), info, key, view));
  filtered_.push_back(filtered);
  return filtered;
}

TField* TRecordLookups::CreateListField(const TFieldInfo& info, TField& key) {
  TkuvCustomMethodView& view = NewView(kSimpleListTransaction);
  OpenFields(view);  // a record type: it has fields, never rows of its own
  // CreateFields comes here only after SimpleListItems found the list, so the result can be
  // dereferenced.
  const int32_t longest = LoadSimpleList(view, *SimpleListItems(info.LookupName));
  view.First();
  auto field = std::make_unique<TField>(edited_, kLookupPrefix + info.Name, TFieldType::ftString, std::max(longest, 1),
                                        TFieldKind::fkLookup);
  field->LookupKeyFields = "KEY";
  field->LookupResultField = "VALUE";
  field->SetDisplayWidth(std::min(longest, kMaxLookupWidth));
  return &AddLookupField(std::move(field), info, key, view);
}

TField* TRecordLookups::CreateViewField(const TFieldInfo& info, TField& key) {
  TkuvCustomMethodView& view = NewView(QualifiedTransaction(info.LookupName));
  OpenFields(view);
  {
    std::lock_guard<std::mutex> lock(lookupViewsLock_);
    // Refresh walks this list under the same lock; the field name is what it hands to the data
    // handler.
    lookupViews_.emplace_back(&view, info.Name);
  }
  ApplyParamDefaults(view);
  SetLinkParamsFromRow(view, edited_, master_());
  TField* description = view.FindField(info.LookupDisplayField);
  TField* code = info.LookupCodeField.empty() ? nullptr : view.FindField(info.LookupCodeField);
  const int32_t size = (description ? description->Size() : 0) + (code ? code->Size() : 0);
  auto field = std::make_unique<TField>(edited_, kLookupPrefix + info.Name, TFieldType::ftString, std::max(size, 1),
                                        TFieldKind::fkLookup);
  field->LookupKeyFields = info.LookupKeyField;
  field->LookupResultField = info.LookupDisplayField;
  field->SetDisplayWidth(std::min(size, kMaxLookupWidth));
  if (code) {
    // "code - description" of the row whose key the record holds.
    const std::string codeAndDescription = info.LookupCodeField + ";" + info.LookupDisplayField;
    // The handler keeps a pointer to this object, which must therefore live as long as the field's
    // text is asked for.
    field->OnGetText = [this, codeAndDescription](TField& self, std::string& text, bool) {
      TField* keyField = edited_.FindField(self.KeyFields);
      const Variant found = keyField && !keyField->IsNull()
                                ? self.LookupDataSet->Lookup(self.LookupKeyFields, keyField->AsVariant(), codeAndDescription)
                                : Variant::Null();
      // A found row gives an array of two: code 7 and description Bolt show as "7 - Bolt". For a
      // null key the view is not searched.
      text = found.IsArray() ? ValueText(found.GetElement(0)) + " - " + ValueText(found.GetElement(1)) : ValueText(found);
    };
  }
  TField& added = AddLookupField(std::move(field), info, key, view);
  viewLookups_.push_back(&added);
  return &added;
}

// ---- values ------------------------------------------------------------------------------------

void TRecordLookups::CalcFields() {
  for (TFilteredLookupField* lookup : filtered_) {
    if (lookup->FieldKind() != TFieldKind::fkCalculated) continue;
    TField* key = edited_.FindField(lookup->KeyFields);
    if (!key || key->IsNull()) {
      lookup->Clear();
      continue;
    }
    TkuvCustomMethodView& view = ViewOf(*lookup);
    // The field is of the calculated kind only because this parameter was found when it was made,
    // so the index needs no check.
    const int32_t param = ParamIndex(view, lookup->LookupKeyFields);
    if (ValueText(view.GetParamValue(param)) != key->AsString()) view.SetParamValue(param, key->AsVariant());
    SetLinkParamsFromRow(view, edited_, nullptr);
    // Posted before the checksum is taken, so that it covers the values just set.
    TFillMethod::PostParams(view);
    TkuvRecordset& params = *view.GetParamsRecordset();
    // The checksum covers the linked parameters as well as the key, so the same key under other
    // linked values gets an entry of its own.
    const std::string cacheKey = params.GetFieldDefsName() + "%" + std::to_string(params.DataChecksum());
    auto cached = cache_.find(cacheKey);
    std::string text;
    if (cached != cache_.end()) {
      text = cached->second.ToString();
    } else {
      RunView(view);
      TField* result = view.FindField(lookup->LookupResultField);
      text = result && !view.IsEmpty() ? result->AsString() : std::string();
      if (!text.empty()) cache_[cacheKey] = Variant(text);  // an empty answer is asked again
    }
    lookup->SetAsString(text);
  }
}

void TRecordLookups::Refresh(const TOnGetLookupData& onGetLookupData) {
  edited_.DisableControls();
  try {
    // Held through the handler and the opening of the views: the handler must not call
    // CreateFields or Refresh, which take the same mutex.
    std::lock_guard<std::mutex> lock(lookupViewsLock_);
    for (auto& [view, fieldName] : lookupViews_) {
      // True from the handler means that it has supplied the data itself; the view is then left
      // alone.
      if (onGetLookupData && onGetLookupData(fieldName, *view)) continue;
      const bool changed = TFillMethod::CopyLinkParams(*view, {&edited_, master_()});
      // An empty view is opened again on each refresh even with the same parameters, so rows added
      // since then can appear.
      if (changed || !view->Active() || view->IsEmpty()) {
        view->Close();
        view->SetAsyncMode(0);
        view->Open();
      }
    }
  } catch (...) {
    // Each DisableControls needs its EnableControls, also when opening a view fails; the failure
    // then passes on.
    edited_.EnableControls();
    throw;
  }
  edited_.EnableControls();
}

void TRecordLookups::FieldChanged(TField& changed) {
  // Writing a linked field below can report a change in turn. The flag ends that inner call, so
  // two linked fields cannot set each other off without end.
  if (changing_) return;
  changing_ = true;
  try {
    for (TField* lookup : viewLookups_) {
      TkuvCustomMethodView& view = ViewOf(*lookup);
      bool rerun = false;
      for (int32_t i = 0; i < view.ParamCount(); ++i) {
        const TKUVSymbolDef& def = view.ParamSymbolDef(i);
        if (!IsLink(def) || !AnsiSameText(def.Name(), changed.FieldName())) continue;
        const std::string held = ValueText(view.GetParamValue(i)), now = ValueText(changed.AsVariant());
        // Skips a parameter that already holds the value: 5 against 5 is passed over, 5 against 6
        // is not. Two empty values do not count as equal, so the view runs for them.
        if (!held.empty() && !now.empty() && held == now) continue;
        view.SetParamValue(i, changed.AsVariant());
        rerun = true;
      }
      // Without a changed parameter the view still runs if one of its linked results has a field
      // in the record. The loop stops at the first such result.
      for (int32_t i = 0; !rerun && i < view.ResultFieldCount(); ++i)
        rerun = IsLink(view.ResultSymbolDef(i)) && edited_.FindField(view.ResultSymbolDef(i).Name());
      if (!rerun) continue;
      TFillMethod::PostParams(view);
      RunView(view);
      // Only a single row gives a clear answer; with none or several the record keeps its values.
      if (view.RecordCount() != 1) continue;
      for (int32_t i = 0; i < view.ResultFieldCount(); ++i) {
        const TKUVSymbolDef& def = view.ResultSymbolDef(i);
        TField* target = IsLink(def) ? edited_.FindField(def.Name()) : nullptr;
        TField* source = view.FindField(def.Name());
        if (!target || !source || ValueText(target->AsVariant()) == ValueText(source->AsVariant())) continue;
        // Reached only for a value that differs, so a record that already agrees is not put into
        // edit state. Without rows there is nothing to edit, and one is appended.
        if (edited_.State() == TDataSetState::dsBrowse) edited_.RecordCount() == 0 ? edited_.Append() : edited_.Edit();
        target->SetAsVariant(source->AsVariant());
      }
    }
  } catch (...) {
    changing_ = false;
    throw;
  }
  changing_ = false;
}

// ---- typing and picking ------------------------------------------------------------------------

void TRecordLookups::SelectLookupRow(TField& lookupField) {
  TkuvCustomMethodView& view = ViewOf(lookupField);
  // Reads the view's current row, so callers must leave the view on the chosen one. A record
  // already in edit or insert state goes on with that edit.
  if (edited_.State() == TDataSetState::dsBrowse) edited_.Edit();
  if (TField* source = view.FindField(lookupField.LookupKeyFields))
    edited_.FieldByName(lookupField.KeyFields).SetAsVariant(source->AsVariant());
  for (int32_t i = 0; i < view.ResultFieldCount(); ++i) {
    const TKUVSymbolDef& def = view.ResultSymbolDef(i);
    TField* target = IsLink(def) ? edited_.FindField(def.Name()) : nullptr;
    if (target && view.FindField(def.Name())) target->SetAsVariant(view.FieldByName(def.Name()).AsVariant());
  }
  // Comes after the values are copied, so that this search does not narrow the next one.
  ResetParams(view);
}

bool TRecordLookups::SetLookupText(TField& lookupField, const std::string& text) {
  // False means that the text was not taken, here because the field is of another kind, below
  // because the view has no filter parameter.
  if (!IsFiltered(lookupField)) return false;
  auto& lookup = static_cast<TFilteredLookupField&>(lookupField);
  TkuvCustomMethodView& view = ViewOf(lookup);
  const int32_t filter = ParamIndex(view, lookup.FilterParam);
  if (filter < 0) return false;
  // Clears what an earlier lookup left, so only the defaults and the typed text select rows.
  ResetParams(view);
  view.SetParamValue(filter, Variant(text));
  TFillMethod::PostParams(view);
  RunView(view);
  // A single match is taken without asking the user.
  if (view.RecordCount() == 1) {
    SelectLookupRow(lookup);
    return true;
  }
  auto* dropDown = new TMethodFilter();  // frees itself once closed
  bool chosen;
  if (view.RecordCount() > 1) {
    // Several matches: the user picks from the rows already found.
    chosen = dropDown->ShowFilterModal(0, 0, "", &view, 0);
  } else {
    // No match: the typed text is dropped, and the user filters anew from the defaults and the
    // linked values.
    ResetParams(view);
    SetLinkParamsFromRow(view, edited_, master_());
    TFillMethod::PostParams(view);
    chosen = dropDown->DropDownFilterModal(0, 0, false, "", lookup.KeyFields, &view, false, 0);
  }
  if (chosen) SelectLookupRow(lookup);
  // Also true when the user chose nothing; the record then keeps its key.
  return true;
}

void TRecordLookups::ShowFilter(TField& lookupField, int32_t x, int32_t y, int32_t width) {
  if (!IsFiltered(lookupField) || lookupField.FieldKind() != TFieldKind::fkCalculated) return;
  TkuvCustomMethodView& view = ViewOf(lookupField);
  const int32_t key = ParamIndex(view, lookupField.LookupKeyFields);
  // CalcFields leaves the current row's key in this parameter, which would hold the list to that
  // one row.
  if (key >= 0) view.SetParamValue(key, Variant::Null());
  SetLinkParamsFromRow(view, edited_, master_());
  TFillMethod::PostParams(view);
  auto* dropDown = new TMethodFilter();  // frees itself once closed
  TField* field = &lookupField;
  // Runs after ShowFilter has returned, so this object and the field must still exist when the
  // user confirms.
  dropDown->OnFilterConfirmed = [this, field](TMethodFilter& sender) {
    if (sender.Result()) SelectLookupRow(*field);
  };
  // The width is at least 300: a column of 120 gives 300, one of 450 keeps 450.
  dropDown->DropDownFilter(x, y, false, "Filtrar", lookupField.KeyFields, &view, false, std::max(width, 300));
}

void TRecordLookups::EditLookupValue(TField& lookupField, const std::string& text, std::vector<std::string>& values) {
  if (!IsFiltered(lookupField)) return;
  auto& lookup = static_cast<TFilteredLookupField&>(lookupField);
  TkuvCustomMethodView& view = ViewOf(lookup);
  // A view whose parameters the user has to see is not run from here, and values stays as it was.
  if (HasVisibleParam(view)) return;
  bool run = false;
  const int32_t key = ParamIndex(view, lookup.LookupKeyFields);
  // A key left over from CalcFields would hide the other rows, so it is emptied and the view is
  // run again.
  if (key >= 0 && !ValueText(view.GetParamValue(key)).empty()) {
    view.SetParamValue(key, Variant::Null());
    run = true;
  }
  // If neither the key nor a linked value changed, the search uses the rows the view already
  // holds.
  if (TDataSet* master = master_(); master && SetLinkParamsFromRow(view, *master, nullptr)) run = true;
  if (run) {
    TFillMethod::PostParams(view);
    RunView(view);
  }
  // Searches the field named like the filter parameter if the view has one, so the text matches
  // what SetLookupText filters by; otherwise the description.
  const std::string search = !lookup.FilterParam.empty() && view.FindField(lookup.FilterParam) ? lookup.FilterParam
                                                                                                : lookup.LookupResultField;
  // Adds at most one value, the first that begins with the text: "Par" can bring "Parafuso".
  if (view.Locate(search, Variant(text), loPartialKey)) values.push_back(view.FieldByName(search).AsString());
}

}  // namespace kuv
