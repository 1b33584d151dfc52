/*
 * Shows a form built from field definitions and gives back what was entered as texts in Values.
 * BuildEditor lets OnDefineFields fill the definitions and OnLoadValues the values, puts both into
 * a record owned by the method view, and opens the frame on that view. OK stores the entries in
 * Values before calling OnOK; Cancel only calls OnCancel. Neither button hides the editor, so that
 * is left to the callbacks.
 */
#include "reports/dashboards/items/custom_data_edit.h"

#include "client/methodframe/method_frame.h"
#include "client/methodviews/method_view.h"
#include "client/ui/link_list.h"
#include "platform/data/field.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordset/recordset.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv::Reports {

namespace {

constexpr uint8_t kCheckListEditor = 4;

}  // namespace

// The entry S with the caption Sim gives list:'S','Sim'; and no entries give just list: alone.
// Macros are expanded in captions only, as the key is the stored value.
std::string ListLookupText(const TSettingEntries& entries) {
  std::string text = "list:";
  for (const auto& [key, caption] : entries) text += "'" + key + "','" + ExpandMacroCaption(caption) + "';";
  return text;
}

TMDOCustomDataEdit::TMDOCustomDataEdit() : methodView_(std::make_unique<TkuvMethodView>()) {
  SetStyle(TdmPanelStyle::psTransparent);
  SetVisible(false);
  links_ = Own(std::make_unique<TLinkList>());
  links_->SetParent(this);
  links_->SetAlign(TAlign::alBottom);
  TLink* ok = links_->Links().Add();
  ok->SetCaption("OK");
  ok->OnClick = [this](TLink* link) { OKClick(link); };
  TLink* cancel = links_->Links().Add();
  cancel->SetCaption("Cancelar");
  cancel->OnClick = [this](TLink* link) { CancelClick(link); };
  frame_ = Own(std::make_unique<TkuvMethodFrame>());
  frame_->SetParent(this);
  frame_->SetAlign(TAlign::alClient);
}

// The view is a member and is destroyed before the base that owns the frame, so the frame has to
// let go of it first.
TMDOCustomDataEdit::~TMDOCustomDataEdit() { frame_->SetMethodView(nullptr); }

TkuvRecordset* TMDOCustomDataEdit::Record() const { return methodView_->GetParamsRecordset(); }

TKUVSymbolDef& TMDOCustomDataEdit::AddField(const std::string& name, const std::string& caption,
                                            const std::string& group, char typeLetter, uint16_t size) {
  TKUVSymbolDef& def = defs_.AddSymbol(name);
  def.SetCaption(caption);
  def.SetGroupName(group);
  def.SetDataType(typeLetter);
  def.SetSize(size);
  def.Flags = kSymbolVisible;
  // The new definition is already counted, so the first field gets 0.
  def.Order = static_cast<uint16_t>(defs_.Count() - 1);
  return def;
}

TKUVSymbolDef& TMDOCustomDataEdit::AddListField(const std::string& name, const std::string& caption,
                                                const std::string& group, uint16_t size, bool multiSelect,
                                                TComponent* owner, const TListFieldFiller& filler) {
  TKUVSymbolDef& def = AddField(name, caption, group, 'A', size);
  // The filler runs at once, so the choices are fixed when the field is defined; without one the
  // lookup source stays as it was.
  if (filler) {
    TSettingEntries entries;
    filler(owner, entries);
    def.LookupSource = ListLookupText(entries);
  }
  if (multiSelect) def.EditorKind = kCheckListEditor;
  return def;
}

void TMDOCustomDataEdit::BuildEditor() {
  if (OnDefineFields) OnDefineFields(*this);
  auto record = std::make_unique<TkuvRecordset>();
  auto schema = std::make_unique<TKUVSymbolDefs>();
  // The record takes over its definitions, so it gets a copy; defs_ is still needed by the loop
  // below.
  schema->Assign(defs_);
  record->SetFieldDefs(std::move(schema));
  if (OnLoadValues) {
    OnLoadValues(*this);
    record->Append();
    // The definitions lead, so entries in Values without a field are ignored and fields without an
    // entry get an empty value.
    for (int i = 0; i < defs_.Count(); ++i) {
      const std::string& name = defs_.GetItem(i).Name();
      const auto value = Values.find(name);
      record->SetValue(name, value == Values.end() ? Variant() : Variant(value->second));
    }
    record->PostNew();
  }
  frame_->OnGetVisible = OnGetVisible;
  methodView_->SetParamsRecordset(std::move(record));
  frame_->SetMethodView(methodView_.get());
  // Switched off first, so that a frame still active from an earlier build starts again with the
  // new record.
  frame_->SetActive(false);
  frame_->SetActive(true);
  frame_->Edit();
}

void TMDOCustomDataEdit::ShowEditor() {
  BuildEditor();
  SetVisible(true);
}

void TMDOCustomDataEdit::OKClick(TLink* link) {
  // Posting comes first so that the entry still being edited is in the data set when it is read.
  // Without a data set Values ends up empty and OnOK still runs.
  frame_->Post();
  Values.clear();
  if (TDataSet* data = frame_->DataSet())
    for (int i = 0; i < data->FieldCount(); ++i) Values[data->Fields(i).FieldName()] = data->Fields(i).AsString();
  if (OnOK) OnOK(link);
}

void TMDOCustomDataEdit::CancelClick(TLink* link) {
  if (OnCancel) OnCancel(link);
}

}  // namespace kuv::Reports
