// The custom editors of a method frame: the containers of "Custom" fields,
// the editor modules of kind-10 parameters and what the editors ask of
// their frame.
#include <memory>

#include "client/framecontrols/custom_editor_container.h"
#include "client/frameeditors/lookup_copy.h"
#include "client/methodframe/extensions/editor_modules.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/custom_method_view.h"
#include "client/methodviews/method_view.h"
#include "client/ui/dm_document.h"
#include "platform/controls/message_queue.h"
#include "platform/data/field.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

// A field without a definition gives an empty name, not an error.
std::string TCustomMethodFrame::RecordTypeName(const std::string& fieldName) {
  const TKUVSymbolDef* def = DefinitionOf(fieldName);
  return def ? def->TypeName() : std::string();
}

// The lookup source is qualified with the interface library of the view's transaction, so both a
// definition and a bound view are needed; lacking either, the result is empty.
std::string TCustomMethodFrame::LinkTransaction(const std::string& fieldName) {
  const TKUVSymbolDef* def = DefinitionOf(fieldName);
  if (def == nullptr || method_view_ == nullptr) return {};
  return QualifiedLookupName(def->LookupSource, InterfaceLibraryOf(method_view_->GetTransaction()));
}

// True when at least one value was changed. A frame without a data set copies nothing and answers
// false.
bool TCustomMethodFrame::CopyFormValues(TkuvCustomMethodView& view) {
  return data_set_ && CopyFormValuesToLookup(view, *data_set_).Changed;
}

// The cast fails both for no view and for a view of another class, and either way the server is
// empty.
std::string TCustomMethodFrame::ViewServer() {
  auto* view = dynamic_cast<TkuvMethodView*>(method_view_);
  return view ? view->Server : std::string();
}

// Makes one editor item for each module the parameters call for. Items carrying the Extension flag
// are the ones made here, so a later call can replace them and keep the others.
void TCustomMethodFrame::CreateModuleEditorItems() {
  // Goes backwards because a deletion moves the later items down: going forwards, removing item 1
  // would put item 2 in its place and skip it.
  for (int i = custom_editors_.Count() - 1; i >= 0; --i)  // those of the view bound before
    if (custom_editors_.Items(i).Extension) custom_editors_.Delete(i);
  TkuvRecordset* params = method_view_ ? method_view_->GetParamsRecordset() : nullptr;
  // Comes after the removal, so a frame left without parameters does not keep the modules of its
  // former view.
  if (params == nullptr || params->Schema() == nullptr) return;
  for (const TEditorModuleItem& module : EditorModuleItems(*params->Schema(), TMFEModuleList::Process())) {
    TCustomEditorItem& item = custom_editors_.Add();
    item.Extension = true;
    item.Link = module.Link;
    item.FieldName = module.FieldName;
    item.CustomLookup = module.CustomLookup;
    item.OnCreateEditor = [this](TCustomEditorItem& i, TWinControl* parent, TControl*& control) {
      CreateModuleEditor(i, parent, control);
    };
    item.OnGetExtensionData = [this](TCustomEditorItem& i, TStream& stream) { ModuleEditorData(i, stream); };
  }
}

// Gives the field an empty container at once and asks for the module, which may arrive later and
// is attached in ModuleEditorArrived.
void TCustomMethodFrame::CreateModuleEditor(TCustomEditorItem& item, TWinControl* parent, TControl*& control) {
  auto container = std::make_unique<TdmDocument>();
  container->SetParent(parent);
  container->SetAlign(TAlign::alClient);
  container->OnNavigate = [this](TControl* sender, const std::string&, const std::string&) {
    ModuleEditorNavigated(sender);
  };
  // From here the container is the caller's, handed over through the reference.
  control = container.release();
  // The callback may run after the frame has gone, so it holds a weak token and tests it before
  // touching this.
  std::weak_ptr<int> alive = editors_alive_;
  CreateEditorModule(TMFEModuleList::Process().PathOf(item.Link), AsyncLists, *ThreadMessageQueue(),
                     [this, alive, field = item.FieldName](IntfPtr<IMFEEditorModule> module) {
                       if (module && !alive.expired()) ModuleEditorArrived(field, *module);
                     });
}

void TCustomMethodFrame::ModuleEditorArrived(const std::string& fieldName, IMFEEditorModule& module) {
  // The item is looked up afresh by name; if it has gone, or its editor is not a document
  // container, the module is dropped.
  TCustomEditorItem* item = custom_editors_.FindByField(fieldName);
  auto* container = item ? dynamic_cast<TdmDocument*>(item->Editor()) : nullptr;
  if (container == nullptr) return;
  const TKUVSymbolDef* def = DefinitionOf(fieldName);
  // The definition's qualified origin, or its name where it has none.
  const std::string reference = def == nullptr ? fieldName : def->OriginName.empty() ? def->Name() : def->OriginName;
  AttachEditorModule(module, reference, static_cast<IFrame*>(container), static_cast<INotifier*>(container), handlers_);
}

void TCustomMethodFrame::ModuleEditorData(TCustomEditorItem& item, TStream& stream) {
  TField* field = data_set_ ? data_set_->FindField(item.FieldName) : nullptr;
  if (field == nullptr) return;
  // Takes what lies between the current position and the end: a stream of 10 bytes standing at 4
  // gives 6.
  std::string text(static_cast<size_t>(stream.GetSize() - stream.Position()), '\0');
  if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  // The record enters editing after the stream has been read, so a failed read leaves its state
  // alone. An empty stream still stores an empty text.
  Edit();
  field->SetAsString(text);
}

// The way back from ModuleEditorData: once a container has navigated, the field's stored content
// is loaded into its editor. Items with CustomLookup are passed over and get no content here.
void TCustomMethodFrame::ModuleEditorNavigated(TControl* container) {
  for (int i = 0; i < custom_editors_.Count(); ++i) {
    TCustomEditorItem& item = custom_editors_.Items(i);
    if (item.Editor() != container || item.CustomLookup) continue;
    TField* field = data_set_ ? data_set_->FindField(item.FieldName) : nullptr;
    if (field == nullptr) return;
    std::unique_ptr<TStream> content = data_set_->CreateBlobStream(*field, TBlobStreamMode::bmRead);
    custom_editors_.LoadEditor(item, *content);
    return;
  }
}

void TCustomMethodFrame::AttachCustomEditor(const TFieldInfo& info, TControl* container) {
  auto* holder = dynamic_cast<TCustomEditorContainter*>(container);
  TCustomEditorItem* item = custom_editors_.FindByField(info.Name);
  if (holder == nullptr || item == nullptr) return;
  // The editor is obtained with the holder as its parent and then given to it as the control to
  // show.
  holder->SetControl(custom_editors_.GetEditor(*item, holder));
}

}  // namespace kuv
