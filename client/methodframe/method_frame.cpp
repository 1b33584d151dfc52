/*
 * Builds and runs a form of field controls over a data set. Activate picks the data set, either
 * the method view or a parameter view made from it, and BuildUserInterface reads the definitions
 * into fields_, computes a layout and makes the controls page by page. Later changes go through
 * Relayout, which evaluates the conditions again and moves the existing controls, while TearDown
 * drops them before another build. A field's index means the same field in fields_,
 * field_controls_ and the placed fields of laid_out_. The flags building_, posting_ and
 * deactivating_ keep the frame's own work from setting it off again.
 */
#include "client/methodframe/method_frame.h"

#include <algorithm>
#include <chrono>

#include "client/framecontrols/animated_buttons.h"
#include "client/framecontrols/control_label.h"
#include "client/framecontrols/frame_control.h"
#include "client/framecontrols/frame_buttons.h"
#include "client/framecontrols/hint_label.h"
#include "client/methodframe/frame_client.h"
#include "client/methodframe/frame_flow.h"
#include "client/ui/customize_dialog.h"
#include "server/common/objects/com_string.h"
#include "client/methodframe/frame_customization.h"
#include "client/methodframe/extensions/field_info_script.h"
#include "client/methodframe/extensions/field_notifications.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodframe/group_divider.h"
#include "client/methodframe/hint_text.h"
#include "client/methodframe/link_expansion.h"
#include "client/methodviews/custom_method_view.h"
#include "client/methodviews/frame_messages.h"
#include "client/methodviews/parameter_view.h"
#include "client/ui/dm_document.h"
#include "client/ui/pager.h"
#include "client/ui/wizard_header.h"
#include "platform/controls/form.h"
#include "platform/controls/get_message_hook.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/messages.h"
#include "platform/controls/popup_menu.h"
#include "platform/core/exception.h"
#include "platform/data/data_link.h"
#include "platform/data/data_source.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/screen.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/debug_output.h"
#include "server/common/defs/group_def.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/objects/object_runtime.h"
#include "server/common/objects/stream_istream_adapter.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
constexpr uintptr_t kRelayoutTimerId = 1;
constexpr int kEditBorderHeight = 4;  // the two edges of a bordered edit, top and bottom
constexpr TColor kRequiredLabelColor = RGB(128, 0, 0);  // maroon
constexpr int kFrameStretchMinimum = 100;
constexpr int kUnstretchedHeight = 150;  // of a control that no longer stretches
constexpr TColor kInlineHintColor = 0x80FFFF;
constexpr TColor kInlineHintTextColor = SystemColor(23);  // the info text colour

// The kinds whose controls hear of data changes and load lookup lists.
bool IsLookupBearingKind(const std::string& kind) {
  return kind == "CheckList" || kind == "CheckListPopup" || kind == "LookupComboBox" || kind == "LookupListBox" ||
         kind == "RowsetView" || kind == "SingleRowsetView" || kind == "GridView";
}

bool ContainsControl(const std::vector<TControl*>& controls, const TControl* control) {
  return std::find(controls.begin(), controls.end(), control) != controls.end();
}

// Separators pass a null click, which leaves OnClick empty.
void AddMenuItem(TPopupMenu& menu, const std::string& caption, std::function<void(TMenuItem&)> click) {
  auto item = std::make_unique<TMenuItem>();
  item->Caption = caption;
  item->OnClick = std::move(click);
  menu.Add(std::move(item));
}

// A custom editor stands in its container on the page.
bool EditorOnPage(const TControl* editor, const TWinControl* page) {
  return editor && editor->Parent() && editor->Parent()->Parent() == page;
}

// The document a custom editor's container shows is told it became active.
void ActivateEditorDocument(TControl* editor) {
  // An editor that is no TdmDocument gives a null container and so a null document, and nothing is
  // activated.
  auto* container = dynamic_cast<TdmDocument*>(editor);
  if (IntfPtr<IDocument> document = container ? container->Document() : nullptr) document->Activate();
}

// Leaves a control that is already in place alone, so a repeated layout does not set its bounds
// again for nothing.
void PlaceAt(TControl& control, const TRect& r) {
  if (control.BoundsRect() != r) control.SetBounds(r.Left, r.Top, r.Width(), r.Height());
}
}  // namespace

// Walks up from the control's parent and keeps the lowest height on the way, since the tightest
// ancestor limits the room. Parents 600, 400 and 800 high give 400; a control without a parent
// gives 0 rather than INT32_MAX.
int SmallestParentHeight(const TControl& control) {
  int smallest = INT32_MAX;
  for (const TWinControl* parent = control.Parent(); parent; parent = parent->Parent())
    smallest = std::min(smallest, parent->Height());
  return smallest == INT32_MAX ? 0 : smallest;
}

// The frame's data link: opening and closing of the data set run the frame's
// operations; every change of its record reaches the frame too.
class TCustomMethodFrame::TFrameDataLink : public TMethodFrameDataLink {
 public:
  explicit TFrameDataLink(TCustomMethodFrame& frame) : TMethodFrameDataLink(&frame), frame_(frame) {}

 protected:
  void RecordChanged(TField* field) override { frame_.DataChanged(field); }

 private:
  TCustomMethodFrame& frame_;
};

// Makes the parts that live as long as the frame: pager, wizard header, menu, data source and
// link. Pages and field controls belong to the two component holders instead, which TearDown
// replaces in order to free them.
TCustomMethodFrame::TCustomMethodFrame()
    : close_button_controls_(std::make_unique<TComponent>()),
      frame_controls_(std::make_unique<TComponent>()),
      data_source_(std::make_unique<TDataSource>()),
      link_(std::make_unique<TFrameDataLink>(*this)) {
  SetStyle(TdmPanelStyle::psTransparent);
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetTabStop(true);
  frame_controls_->SetName("FrameControls");
  close_button_controls_->SetName("FrameCloseButtonControls");
  pager_ = Own(std::make_unique<TPager>());
  pager_->SetParent(this);
  pager_->SetVisible(false);
  pager_->SetAlign(TAlign::alTop);
  pager_->SetColor(kPagerColor);
  pager_->OnChange = [this](TControl*) {
    // Rebuild adds selectors and selects the first one; building_ keeps that from counting as a
    // click by the user.
    if (!building_) SelectorClick(pager_->Selectors().IndexOf(pager_->SelectedSelector()));
  };
  frame_menu_ = Own(std::make_unique<TPopupMenu>());
  frame_menu_->OnPopup = [this](TPopupMenu& menu) { FramePopup(menu); };
  wizard_ = Own(std::make_unique<TWizardHeader>());
  wizard_->SetParent(this);
  wizard_->SetVisible(false);
  wizard_->SetAlign(TAlign::alTop);
  link_->SetDataSource(data_source_.get());

  // The condition evaluator gets its values through these two callbacks. They look at data_set_
  // when called, so they stay right when Activate swaps the data set.
  conditions_.FieldValue = [this](const std::string& name) {
    return data_set_ ? data_set_->FieldByName(name).AsVariant() : Variant::Null();
  };
  // A data set that is no method view, or one without a recordset, gives null.
  conditions_.NestedRows = [this](const std::string& record) -> std::unique_ptr<TkuvRecordset> {
    auto* view = dynamic_cast<TkuvCustomMethodView*>(data_set_);
    TkuvRecordset* rows = view ? view->GetRecordset() : nullptr;
    return rows ? rows->GetNestedRecordset(record) : nullptr;
  };
}

TCustomMethodFrame::~TCustomMethodFrame() {
  Destroying();
  // The hook holds a callback on this frame, so it must go before the frame does.
  if (right_click_hook_) UnhookGetMessageHook(right_click_hook_);
  if (HandleAllocated()) KillTimer(Handle(), kRelayoutTimerId);
  // Runs while the pager, the wizard header and the link are still alive, because it uses all
  // three.
  TearDown();
  link_->SetDataSource(nullptr);
}

// Takes ownership of the context used to measure text; without one, Metrics makes a 1 by 1 Cairo
// context on first need.
void TCustomMethodFrame::SetMeasureContext(std::unique_ptr<TDeviceContext> dc) { measure_ = std::move(dc); }

// Assigning the same view does nothing, a null view takes the frame down, and another view builds
// it again. method_view_ is set before Deactivate because TearDown lets go of the data set when it
// finds no view.
void TCustomMethodFrame::SetMethodView(TkuvCustomMethodView* view) {
  if (view == method_view_) return;
  method_view_ = view;
  CreateModuleEditorItems();
  if (view == nullptr) {
    Deactivate();
    return;
  }
  Activate();
}

// Only takes the frame down; the new type has its effect at the next Activate. Deactivate runs
// first so that TearDown still sees the old type and, for parameters, detaches the parameter view.
void TCustomMethodFrame::SetViewType(TViewType type) {
  if (type == view_type_) return;
  Deactivate();
  view_type_ = type;
}

void TCustomMethodFrame::SetActive(bool active) {
  if (active == active_) return;
  if (active)
    Activate();
  else
    Deactivate();
}

// Keeps the flag for controls made later and switches the ones already in the pages' slots at
// once.
void TCustomMethodFrame::SetReadOnly(bool readOnly) {
  read_only_ = readOnly;
  for (TFrameClient* page : pages_)
    for (TControl* control : page->Slots) control->SetEnabled(!readOnly);
}

void TCustomMethodFrame::SetCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  // Compactness changes only places, so moving the existing controls is enough; before a build the
  // flag just waits for the first layout.
  if (built_) Relayout();
}

// Starts from an empty frame, chooses the data set and builds. The build can be reached twice,
// through the link when the set opens and by the direct call below, and built_ makes the second
// one do nothing. A failure on the way takes the half-made frame down and passes the exception on.
void TCustomMethodFrame::Activate() {
  Deactivate();
  if (method_view_ == nullptr) return;
  try {
    if (view_type_ == TViewType::vtFields) {
      data_set_ = method_view_;
    } else {
      // The parameter view is made once and kept across activations; TearDown only takes the
      // method view away from it.
      if (!params_view_) params_view_ = std::make_unique<TkuvParamsView>();
      params_view_->SetMethodView(method_view_);
      data_set_ = params_view_.get();
      params_view_->Open();
    }
    // Set before the data set is attached, since BuildUserInterface does nothing while the frame
    // is inactive.
    active_ = true;
    // An open data set builds the frame through the link; one still closed is built when it opens.
    data_source_->SetDataSet(data_set_);
    BuildUserInterface();  // the link says nothing when an open set replaces another
  } catch (...) {
    Deactivate();
    throw;
  }
}

void TCustomMethodFrame::Deactivate() {
  // Makes a call that arrives while TearDown is still running return at once.
  if (deactivating_) return;
  deactivating_ = true;
  TearDown();
  active_ = false;
  deactivating_ = false;
}

// Returns the frame to its unbuilt state. The order matters: editors are destroyed and filter
// settings saved while the controls still live, then the lists of plain pointers are emptied, and
// only then are the owning holders replaced, which frees the controls.
void TCustomMethodFrame::TearDown() {
  if (HandleAllocated()) KillTimer(Handle(), kRelayoutTimerId);
  hints_.Reset();
  if (!pages_.empty()) custom_editors_.DestroyEditors();
  editors_alive_ = std::make_shared<int>(0);  // module editors still on their way are dropped
  if (!pages_.empty() && !RegKey.empty())  // the controls keep their filter settings under the key
    for (const TFieldControls& made : field_controls_)
      if (made.Control) made.Control->Perform(MF_SAVESETTINGS, reinterpret_cast<uintptr_t>(RegKey.c_str()));
  pager_->Selectors().Clear();
  wizard_->Steps().Clear();
  wizard_->SetVisible(false);
  pager_->SetVisible(false);
  pages_.clear();
  dividers_.clear();
  field_controls_.clear();
  stretched_.clear();
  loaded_lists_.clear();
  add_button_ = nullptr;
  execute_button_ = nullptr;
  laid_out_.clear();
  fields_.clear();
  // The close buttons go first, while the pages they sit on still exist.
  close_button_controls_ = std::make_unique<TComponent>();
  close_button_controls_->SetName("FrameCloseButtonControls");
  frame_controls_ = std::make_unique<TComponent>();
  frame_controls_->SetName("FrameControls");
  // With fields shown and a view present the data set stays attached, so the link goes on hearing
  // when it opens or closes.
  if (view_type_ == TViewType::vtParams || method_view_ == nullptr) {
    // The frame lets go of its data set itself: the link must not deactivate it again.
    link_->SetEnabled(false);
    data_source_->SetDataSet(nullptr);
    link_->SetEnabled(true);
    if (params_view_) params_view_->SetMethodView(nullptr);
    data_set_ = nullptr;
  }
  // Without controls the frame itself is the tab stop; BuildUserInterface takes that away again
  // once there are pages.
  if (!(ComponentState() & csDestroying)) SetTabStop(true);
  built_ = false;
  has_conditions_ = false;
  current_page_ = -1;
}

// Loads the handlers for the view's transaction and, with a registry, lays the stored
// customization over the definitions. It must run before BuildFieldInfos, which reads the
// definitions prepared here. A view without a transaction gets none of this.
void TCustomMethodFrame::ApplyCustomization() {
  // A copy left from an earlier custom mode session is dropped first, so that Definitions reads
  // the view again.
  custom_defs_.reset();
  if (data_set_ == nullptr || method_view_ == nullptr) return;
  const std::string transaction = method_view_->GetTransaction();
  if (transaction.empty()) return;
  handlers_.LoadForTransaction(transaction);
  if (Registry) {
    TFrameCustomization customization;
    customization.Transaction = transaction;
    customization.Registry = Registry;
    customization.CustomizationKey = CustomMode ? AlternativeCustomizationKey : CustomizationKey;
    customization.FurtherKey = FurtherKey;
    customization.Params = view_type_ == TViewType::vtParams;
    customization.Compact = compact_;
    customization.Handlers = &handlers_;
    customization.Behaviors = &behaviors_;
    // A designer's session leaves the running view's definitions and fields as they are.
    const bool params = view_type_ == TViewType::vtParams;
    custom_defs_ = CustomMode ? CopyDefinitions(ViewDefinitions(*method_view_, params)) : nullptr;
    // Definitions() is called after custom_defs_ is set, so it yields the copy in custom mode and
    // the view's own definitions otherwise. The result replaces the frame's compact setting.
    compact_ = ApplyFrameCustomization(customization, Definitions(), CustomMode ? nullptr : data_set_,
                                       method_view_->RequiredFromDefs);
  }
  if (!handlers_.Items().empty()) handlers_.HandleFieldsLoaded(FieldsAdapter().get());
}

// Runs once for each activation, as soon as the data set has fields. It customizes, lets
// BeforeCreateFrame act, puts an open set into edit mode and then makes the controls or, with
// CreateUserInterface off, only reads the field infos.
void TCustomMethodFrame::BuildUserInterface() {
  if (!active_ || built_ || data_set_ == nullptr || data_set_->FieldCount() == 0) return;
  ApplyCustomization();
  if (BeforeCreateFrame) {
    link_->SetEnabled(false);  // the link is silent while it runs
    try {
      BeforeCreateFrame(*this);
    } catch (...) {
      // The link is enabled again on both ways out, or the frame would stay deaf after a handler
      // that raised.
      link_->SetEnabled(true);
      throw;
    }
    link_->SetEnabled(true);
  }
  if (data_set_->Active()) Edit();
  if (CreateUserInterface)
    Rebuild();
  else
    BuildFieldInfos();
  SetTabStop(pages_.empty());
  // Set last: until then Relayout, BoundsChanged and the scheduling in DataChanged leave the frame
  // alone.
  built_ = true;
}

// Wraps the frame's events in a reader's callbacks. The ones for optional events stay empty when
// the frame has no handler for them. The lambdas hold the frame's address, so a reader must not
// outlive the frame.
TFieldInfoReader TCustomMethodFrame::Reader() const {
  TFieldInfoReader reader;
  // The events take a frame that is not const, hence the cast in this const method.
  auto* self = const_cast<TCustomMethodFrame*>(this);
  if (OnGetVisible)
    reader.OnGetVisible = [self](const std::string& name, bool& visible) { self->OnGetVisible(*self, name, visible); };
  if (OnGetFieldInfo) reader.OnGetFieldInfo = [self](TFieldInfo& info) { self->OnGetFieldInfo(*self, info); };
  reader.PrepareFieldInfo = [self](TFieldInfo& info) { self->PrepareFieldInfo(info); };
  reader.HasCustomEditor = [self](const std::string& name) {
    return self->custom_editors_.FindByField(name) != nullptr;
  };
  reader.RecordName = RecordName;
  if (OnGetRecordFieldInfo)
    reader.OnGetRecordFieldInfo = [self](std::string& record, TFieldInfo& info) {
      self->OnGetRecordFieldInfo(*self, record, info);
    };
  reader.ViewTransaction = method_view_ ? method_view_->GetTransaction() : std::string();
  return reader;
}

// The handlers see the info first and the script last, so the script has the final word. Handlers
// are told only when the data set has the field; the script is called even without one.
void TCustomMethodFrame::PrepareFieldInfo(TFieldInfo& info) {
  TField* field = info.Name.empty() || data_set_ == nullptr ? nullptr : data_set_->FindField(info.Name);
  if (field) NotifyFieldInfo(handlers_, info, *field);
  RunFieldInfoScript(behaviors_.GetByBehavior(btGetFieldInfo), info, this);
}

// Compares names without regard to case. The entry belongs to fields_ and is gone after the next
// BuildFieldInfos.
const TkuvField* TCustomMethodFrame::EntryOf(const std::string& name) const {
  for (const auto& entry : fields_)
    if (SameTextAscii(entry->Info.Name, name)) return entry.get();
  return nullptr;
}

// Null while there is no data set, because GetFields then leaves the pointer null; the callers
// pass it on as it is.
IntfPtr<IMFEFields> TCustomMethodFrame::FieldsAdapter() {
  IntfPtr<IMFEFields> fields;
  GetFields(fields.Receive());
  return fields;
}

// Reads one entry for each definition and sorts by Info.Order. The stable sort keeps the
// definitions' order among equal values: A, B and C with orders 2, 1 and 2 become B, A, C.
// Positions in the sorted list are the field indexes used everywhere else.
void TCustomMethodFrame::BuildFieldInfos() {
  fields_.clear();
  if (method_view_ == nullptr) return;
  const TFieldInfoReader reader = Reader();
  for (TKUVSymbolDef* def : Definitions()) fields_.push_back(std::make_unique<TkuvField>(reader.Read(*def)));
  std::stable_sort(fields_.begin(), fields_.end(),
                   [](const auto& a, const auto& b) { return a->Info.Order < b->Info.Order; });
}

// Returns a copy, which stays good when the list is built again; an index outside 0 to
// FieldInfoCount() - 1 raises.
TFieldInfo TCustomMethodFrame::GetFieldInfo(int index) const {
  if (index < 0 || index >= FieldInfoCount())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return fields_[static_cast<size_t>(index)]->Info;
}

bool TCustomMethodFrame::EvaluateCondition(const std::string& expression) {
  return conditions_.Evaluate(expression);
}

// Evaluates the conditions on copies and writes back three members; anything else altered in the
// copies does not reach fields_. The copies come back in the same order, so an index from the
// layout fits both lists. has_conditions_ is set from the fields alone here, and the callers add
// the conditions of the pages.
std::vector<TFieldInfo> TCustomMethodFrame::EvaluatedFieldInfos() {
  std::vector<TFieldInfo> infos;
  infos.reserve(fields_.size());
  for (const auto& field : fields_) infos.push_back(field->Info);
  has_conditions_ = EvaluateFieldConditions(infos, [this](const std::string& e) { return EvaluateCondition(e); });
  for (size_t i = 0; i < infos.size(); ++i) {  // only the conditions' results change
    TFieldInfo& info = fields_[i]->Info;
    info.ExprVisible = infos[i].ExprVisible;
    info.Visible = infos[i].Visible;
    info.Enabled = infos[i].Enabled;
  }
  return infos;
}

// Measures with a context made on demand, so a frame without a window can be laid out too. The
// TextWidth callback keeps the plain dc pointer, so the metrics must not be used once measure_ has
// been replaced.
TFrameMetrics TCustomMethodFrame::Metrics() const {
  auto* self = const_cast<TCustomMethodFrame*>(this);
  if (!self->measure_) self->measure_ = std::make_unique<TCairoDC>(1, 1);
  TFrameMetrics metrics;
  TDeviceContext* dc = measure_.get();
  const TCanvasFont font = Font();
  metrics.TextWidth = [dc, font](const std::string& text) {
    TCanvas canvas(dc);
    canvas.Font = font;
    return canvas.TextWidth(text);
  };
  TCanvas canvas(dc);
  canvas.Font = font;
  metrics.TextHeight = canvas.TextHeight("Ag");
  metrics.BorderHeight = kEditBorderHeight;
  metrics.ThumbWidth = Screen().ScrollBarWidth;
  metrics.ScrollBarWidth = Screen().ScrollBarWidth;
  return metrics;
}

// Gathers what ComputeFrameLayout needs: text sizes, the room on a page and callbacks that look at
// the live controls. The callbacks hold the frame's address, and each layout asks for a new input.
TFrameLayoutInput TCustomMethodFrame::LayoutInput() const {
  TFrameLayoutInput input;
  input.Metrics = Metrics();
  input.Margins = Margins;
  input.ClientWidth = AvailableWidth();
  // A visible pager or wizard header is taken off, so this value changes once Rebuild shows one of
  // them.
  input.PageHeight = AdjustPageRect(ClientRect()).Height();
  input.Compact = compact_;
  input.ScreenWidth = Screen().Width;
  input.FieldButtons = CustomMode && FieldButtons;
  // A group counts as expanded unless its toggle field holds false: a missing or null field leaves
  // it open.
  input.GroupExpanded = [this](int toggleField) {
    TField* field = data_set_ ? data_set_->FindField(fields_[static_cast<size_t>(toggleField)]->Info.Name) : nullptr;
    return field == nullptr || field->IsNull() || field->AsVariant().ToBool();
  };
  input.OwnHeight = [this, metrics = input.Metrics](int index, const std::string& kind) {
    TControl* control = FieldControl(index);
    // One not sized yet (a memo just made is 0 high) takes its kind's height.
    if (control == nullptr || control->Height() == 0) return DefaultOwnHeight(kind, metrics);
    // A control stretched before stretches again only when it is still last.
    return ContainsControl(stretched_, control) ? kUnstretchedHeight : control->Height();
  };
  return input;
}

// Raises for an index outside the pages, unlike CurrentPage, which answers null.
TFrameClient& TCustomMethodFrame::Page(int index) const { return *pages_.at(static_cast<size_t>(index)); }

TFrameClient* TCustomMethodFrame::CurrentPage() const {
  if (current_page_ < 0 || current_page_ >= PageCount()) return nullptr;
  return pages_[static_cast<size_t>(current_page_)];
}

// An index out of range yields a shared empty record, so callers test the members for null and
// need no range check.
const TFieldControls& TCustomMethodFrame::FieldControls(int index) const {
  static const TFieldControls kNone;
  if (index < 0 || index >= static_cast<int>(field_controls_.size())) return kNone;
  return field_controls_[static_cast<size_t>(index)];
}

// Grey when the field cannot be edited, maroon when it must be filled.
TControlLabel* TCustomMethodFrame::CreateFieldLabel(const TFieldInfo& info, TFrameClient* page) {
  TControlLabel* label = frame_controls_->Own(std::make_unique<TControlLabel>());
  label->SetParent(page);
  label->SetCaption(CaptionText(info.Caption));
  TCanvasFont font = Font();
  // Grey wins over maroon: a required field that is read-only gets the grey label.
  if (info.ReadOnly || !info.Enabled || read_only_)
    font.Color = clGray;
  else if (info.Required)
    font.Color = kRequiredLabelColor;
  label->SetFont(font);
  return label;
}

std::unique_ptr<TFrameClient> TCustomMethodFrame::CreatePage() { return std::make_unique<TFrameClient>(); }

namespace {

// The condition text of a group, from the definitions of the frame's side.
std::string GroupConditionOf(const std::vector<TKUVSymbolDef*>& defs, const std::string& group) {
  // The first definition in the group decides. No match gives an empty text, and StepVisible takes
  // an empty condition as fulfilled.
  for (const TKUVSymbolDef* def : defs)
    if (def->Group() && def->Group()->Name == group) return def->Group()->GroupText2;
  return {};
}

}  // namespace

// Makes pages, dividers, labels and controls in the order of the layout and then places them. The
// layout is computed a second time when a nested control turned out another height or a header
// came into view, because both change the room the first pass assumed. building_ holds off
// Relayout and page changes until the controls are complete.
void TCustomMethodFrame::Rebuild() {
  const auto start = std::chrono::steady_clock::now();
  building_ = true;
  // Remembered so that BoundsChanged can tell a new width from the height an auto-sized frame
  // gives itself.
  laid_out_width_ = Width();
  BuildFieldInfos();
  const std::vector<TFieldInfo> infos = EvaluatedFieldInfos();
  laid_out_ = ComputeFrameLayout(infos, LayoutInput());
  // One slot for each field, filled or not, so a field's index finds its controls even when other
  // fields have none.
  field_controls_.assign(fields_.size(), TFieldControls{});
  bool remeasure = false;

  for (const TLaidOutPage& laid : laid_out_) {
    TFrameClient* page = frame_controls_->Own(CreatePage());
    page->SetParent(this);
    page->GroupCondition = GroupConditionOf(Definitions(), laid.Group);
    if (!page->GroupCondition.empty()) has_conditions_ = true;
    pages_.push_back(page);
    // Style 1 adds a selector and style 2 a wizard step, and the first page gets both. Three pages
    // of style 1 make 3 selectors and 1 step, so only the pager, with more than one entry, is
    // shown.
    if (laid.Style == 1 || pager_->Selectors().Count() == 0) pager_->Selectors().Add()->SetCaption(laid.Caption);
    if (laid.Style == 2 || wizard_->Steps().Count() == 0) wizard_->Steps().Add()->SetCaption(laid.Caption);
    for (const TPlacedDivider& placed : laid.Dividers) {
      TGroupDivider* divider = frame_controls_->Own(std::make_unique<TGroupDivider>());
      divider->SetParent(page);
      divider->SetCaption(placed.Caption);
      divider->Group = placed.Group;
      if (placed.Expandable) {
        divider->ToggleField = fields_[static_cast<size_t>(placed.ToggleField)]->Info.Name;
        // Has to come first, because SetExpanded ignores a divider that is not expandable.
        divider->SetExpandable(true);
        // A divider starts expanded, so only false causes a click here. OnToggle is still empty at
        // this point, which keeps the starting state from editing the data set.
        divider->SetExpanded(placed.Expanded);
        // The toggle field stores the state, so the next layout reads back through GroupExpanded
        // what the click chose. A browsing set is put into edit mode first, since it takes no
        // field changes.
        divider->OnToggle = [this, divider](TControl*) {
          TField& toggle = data_set_->FieldByName(divider->ToggleField);
          if (data_set_->State() == TDataSetState::dsBrowse) data_set_->Edit();
          toggle.SetAsBoolean(divider->Expanded());
          Relayout();
        };
      }
      dividers_.push_back(divider);
    }
    for (const TPlacedField& placed : laid.Fields) {
      if (!FrameControlRegistered(placed.KindName)) continue;  // kinds whose controls come later
      const TFieldInfo& info = infos[static_cast<size_t>(placed.Index)];
      TFieldControls& made = field_controls_[static_cast<size_t>(placed.Index)];
      if (placed.Label) {
        made.Label = CreateFieldLabel(info, page);
        made.Label->OnMouseMove = [this, index = placed.Index](TControl*, TShiftState, int32_t, int32_t) {
          LabelMouseMove(index);
        };
        made.Label->OnClick = [this, index = placed.Index](TControl*) { LabelClick(index); };
      }
      TFrameControlContext context{info, data_source_.get(), read_only_, MaxImageSize,
                                   InterfaceLibraryOf(method_view_->GetTransaction()), this};
      made.Control = frame_controls_->Own(CreateFrameControl(placed.KindName, Name(), page, context));
      // Nested frames know their height only once they are built.
      if (KeepsOwnHeight(placed.KindName) && made.Control->Height() != placed.Control.Height()) remeasure = true;
      made.LookupBearing = IsLookupBearingKind(placed.KindName);
      if (info.HasCustomEditor) AttachCustomEditor(info, made.Control);
      CreateFieldExtras(placed, info, page);
      page->Slots.push_back(made.Control);
      // WizardNext goes through this list to look for required fields that are still empty.
      page->TabOrder.emplace_back(info.Name, made.Control);
    }
  }
  if (!laid_out_.empty() && CustomMode && FieldButtons) CreateAddButton(laid_out_.back());
  WatchRightClicks();
  // TearDown dropped the old button but kept show_execute_, so the setting is applied again to the
  // new pages.
  if (show_execute_) SetShowExecuteButton(true);
  // A single selector or step offers no choice, so a header shows from two entries on.
  pager_->SetVisible(pager_->Selectors().Count() > 1);
  wizard_->SetVisible(wizard_->Steps().Count() > 1);
  if (remeasure || pager_->Visible() || wizard_->Visible()) laid_out_ = ComputeFrameLayout(infos, LayoutInput());
  PlaceAll();
  ShowPage(pages_.empty() ? -1 : 0);
  if (pager_->Visible()) pager_->Selectors().Items(0)->SetSelected(true);  // no page change while building
  // Works on the current page, so ShowPage has to come before it.
  StretchControls();
  layout_count_ = 1;
  building_ = false;
  FitContentHeight();  // placed while building, when an auto-sized frame does not follow yet
  if (!RegKey.empty())  // the controls take their filter settings back from the key
    for (const TFieldControls& made : field_controls_)
      if (made.Control) made.Control->Perform(MF_LOADSETTINGS, reinterpret_cast<uintptr_t>(RegKey.c_str()));
  // With several pages the lists wait for SelectorClick or ShowStep, which load those of the page
  // being shown.
  if (AutoLoadLookupLists && PageCount() == 1) LoadPageLists(false);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  OutputDebugString("Frame " + method_view_->GetTransaction() + " time:" + std::to_string(elapsed.count()));
}

// Moves the existing controls to a fresh layout. It does nothing for a frame that is not built,
// has no fields or is in the middle of Rebuild, and it drops a pending timer because the timer's
// work is being done now.
void TCustomMethodFrame::Relayout() {
  if (!built_ || building_ || fields_.empty()) return;
  if (HandleAllocated()) KillTimer(Handle(), kRelayoutTimerId);
  const std::vector<TFieldInfo> infos = EvaluatedFieldInfos();
  // EvaluatedFieldInfos has just set the flag from the fields alone, so the pages' conditions are
  // added again.
  for (TFrameClient* page : pages_) has_conditions_ = has_conditions_ || !page->GroupCondition.empty();
  laid_out_width_ = Width();
  laid_out_ = ComputeFrameLayout(infos, LayoutInput());
  // Built with no room for a field, the frame has made no page to place: it builds now.
  if (pages_.empty() && !laid_out_.empty() && CreateUserInterface) {
    Rebuild();
    SetTabStop(pages_.empty());
    return;
  }
  PlaceAll();
  StretchControls();
  ++layout_count_;
  // Lists loaded since the last build are skipped, so this reaches only controls that have not
  // loaded yet.
  if (has_conditions_ && AutoLoadLookupLists && PageCount() == 1) LoadPageLists(false);
}

// Takes the visible header off the top: a client area 400 high with a pager of 30 leaves 370 for
// the page.
TRect TCustomMethodFrame::AdjustPageRect(TRect rect) const {
  if (pager_->Visible()) rect.Top += pager_->Height();
  else if (wizard_->Visible()) rect.Top += wizard_->Height();
  return rect;
}

// Applies laid_out_ to the controls. Placed dividers carry no index, so they are matched to
// dividers_ by their order of creation; the counter therefore runs on from page to page, and the
// layout has to yield them in the same order each time.
void TCustomMethodFrame::PlaceAll() {
  const TRect client = AdjustPageRect(ClientRect());
  size_t divider = 0;
  // The shorter of the two lists ends the loop, since a later layout need not have as many pages
  // as the build made.
  for (size_t p = 0; p < laid_out_.size() && p < pages_.size(); ++p) {
    TFrameClient* page = pages_[p];
    page->SetBounds(client.Left, client.Top, client.Width(), client.Height());
    page->VisibleCount = laid_out_[p].VisibleCount;
    for (const TPlacedDivider& placed : laid_out_[p].Dividers) {
      if (divider >= dividers_.size()) break;
      TGroupDivider* control = dividers_[divider++];
      const TRect& r = placed.Bounds;
      if (control->BoundsRect() != r) control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
      control->SetVisible(placed.Visible);
    }
    for (const TPlacedField& placed : laid_out_[p].Fields) PlaceField(placed);
  }
  // Made anew only now, after the layout was computed, because OwnHeight asks the previous list
  // which controls had been stretched.
  stretched_.clear();
  for (const TLaidOutPage& laid : laid_out_)
    for (const TPlacedField& placed : laid.Fields)
      if (TControl* control = FieldControl(placed.Index); control && placed.Stretched) stretched_.push_back(control);
  if (add_button_ && !laid_out_.empty()) {
    const TPoint at = laid_out_.back().NextField;
    add_button_->SetBounds(at.X, at.Y, add_button_->Width(), add_button_->Height());
  }
  PlaceExecuteButton();
  if (!building_) FitContentHeight();
}

// Each of the field's controls at its place, shown with the field.
void TCustomMethodFrame::PlaceField(const TPlacedField& placed) {
  const TFieldControls& made = FieldControls(placed.Index);
  // Pairs each accessory with the place the layout gave it; a part with no control or no place is
  // left as it is.
  const std::pair<TControl*, const std::optional<TRect>*> parts[] = {
      {made.Label, &placed.Label},          {made.HintMark, &placed.HintMark},
      {made.InlineHint, &placed.InlineHint}, {made.LookupButton, &placed.LookupButton},
      {made.CloseButton, &placed.CloseButton}};
  for (const auto& [control, bounds] : parts) {
    if (control == nullptr || !bounds->has_value()) continue;
    PlaceAt(*control, **bounds);
    control->SetVisible(placed.ControlVisible);
  }
  if (made.Control == nullptr) return;
  PlaceAt(*made.Control, placed.Control);
  made.Control->SetVisible(placed.ControlVisible);
}

// Makes just the accessories the layout has placed and records them in the field's slot. The
// handlers keep the index rather than the info, so they look up the current state when they run.
void TCustomMethodFrame::CreateFieldExtras(const TPlacedField& placed, const TFieldInfo& info, TFrameClient* page) {
  TFieldControls& made = field_controls_[static_cast<size_t>(placed.Index)];
  const int index = placed.Index;
  if (placed.HintMark) {
    made.HintMark = frame_controls_->Own(std::make_unique<THintButton>());
    made.HintMark->SetParent(page);
    made.HintMark->OnMouseMove = [this, index](TControl*, TShiftState, int32_t, int32_t) { HintMarkMouseMove(index); };
  }
  if (placed.InlineHint) {
    made.InlineHint = frame_controls_->Own(std::make_unique<THintLabel>());
    made.InlineHint->SetParent(page);
    made.InlineHint->SetColor(kInlineHintColor);
    TCanvasFont font = Font();
    font.Color = kInlineHintTextColor;
    font.Name = "Segoe UI";
    font.Points = 7;
    made.InlineHint->SetFont(font);
    // The inline hint shows the text as written; only the hint mark goes through HintText.
    made.InlineHint->SetCaption(info.Hint);
  }
  if (placed.LookupButton) {
    made.LookupButton = frame_controls_->Own(std::make_unique<TFlatButtonLookup>());
    made.LookupButton->SetParent(page);
    made.LookupButton->OnClick = [this, index](TControl*) { LookupButtonClick(index); };
  }
  if (placed.CloseButton) {
    made.CloseButton = close_button_controls_->Own(std::make_unique<TCloseButton>());
    made.CloseButton->SetParent(page);
    made.CloseButton->OnClick = [this, index](TControl*) {
      if (OnCloseButtonClick) OnCloseButtonClick(*this, index);
    };
  }
}

// Puts the button where the next field would go on the last page; PlaceAll moves it again after
// each layout.
void TCustomMethodFrame::CreateAddButton(const TLaidOutPage& last) {
  if (pages_.empty()) return;
  add_button_ = frame_controls_->Own(std::make_unique<TAddButton>());
  add_button_->SetHint("Adicionar");
  add_button_->SetParent(pages_.back());
  add_button_->SetBounds(last.NextField.X, last.NextField.Y, add_button_->Width(), add_button_->Height());
  add_button_->OnClick = [this](TControl*) {
    if (OnAddButtonClick) OnAddButtonClick(*this);
  };
}

// Keeps the setting even when no button can be made yet, so that Rebuild can apply it. In custom
// mode no button is made. Hiding keeps the control, and the next show uses it again.
void TCustomMethodFrame::SetShowExecuteButton(bool show) {
  show_execute_ = show;
  if (show && execute_button_ == nullptr && !pages_.empty() && !CustomMode) {
    execute_button_ = frame_controls_->Own(std::make_unique<TFlatButtonExecute>());
    execute_button_->SetHint("Executar");
    execute_button_->SetParent(pages_.back());
    execute_button_->SetBounds(0, 0, kExecuteButtonWidth, kExecuteButtonHeight);
    execute_button_->OnClick = [this](TControl*) {
      // Takes the focus away from the field being edited before the handler runs.
      if (Parent() && Parent()->CanFocus()) Parent()->SetFocus();
      if (OnButtonExecuteClick) OnButtonExecuteClick(*this);
    };
  }
  if (execute_button_ == nullptr) return;
  execute_button_->SetVisible(show);
  PlaceExecuteButton();
}

// Keeps the button in the lower right corner of its page, 10 above the bottom. On a page 500 wide
// at left 0, a button 80 wide goes to 417, which leaves 3 at the right.
void TCustomMethodFrame::PlaceExecuteButton() {
  if (execute_button_ == nullptr) return;
  const TWinControl* page = execute_button_->Parent();
  const int left = page->Width() - page->Left() - execute_button_->Width() - 3;
  const int top = page->Height() - execute_button_->Height() - 10;
  PlaceAt(*execute_button_, {left, top, left + execute_button_->Width(), top + execute_button_->Height()});
}

// Stretches the marked controls of the current page to the bottom of the lowest parent, but to no
// less than kFrameStretchMinimum. With a parent 500 high, a top margin of 10 and no scrolling, a
// control at 200 becomes 290 high; one at 450 would get 40 and is given 100.
void TCustomMethodFrame::StretchControls() {
  TFrameClient* page = CurrentPage();
  if (page == nullptr) return;
  const int scrolled = page->VertScrollBar().Position;
  for (TControl* control : stretched_) {
    if (control->Parent() != page) continue;
    const int height =
        std::max(kFrameStretchMinimum, SmallestParentHeight(*control) - Margins.Top - control->Top() - scrolled);
    if (height != control->Height()) control->SetBounds(control->Left(), control->Top(), control->Width(), height);
  }
}

// The copy made for custom mode comes before the view's own definitions; without either the list
// is empty. The list holds plain pointers, so a caller must not keep it across a change of view or
// customization.
std::vector<TKUVSymbolDef*> TCustomMethodFrame::Definitions() const {
  if (custom_defs_) return SetDefinitions(*custom_defs_);
  if (method_view_ == nullptr) return {};
  return ViewDefinitions(*method_view_, view_type_ == TViewType::vtParams);
}

TKUVSymbolDef* TCustomMethodFrame::DefinitionOf(const std::string& name) const {
  for (TKUVSymbolDef* def : Definitions())
    if (SameTextAscii(def->Name(), name)) return def;
  return nullptr;
}

void TCustomMethodFrame::HintMarkMouseMove(int index) {
  const TFieldControls& made = FieldControls(index);
  if (made.HintMark == nullptr || index >= FieldInfoCount()) return;
  const TFieldInfo& info = FieldInfoAt(index);
  // The mouse sends many moves over one mark; only a new target goes on, which also spares
  // evaluating the expression each time.
  if (hints_.HintTarget() == made.HintMark) return;
  hints_.HideHint();
  TField* field = data_set_ ? data_set_->FindField(info.Name) : nullptr;
  TKUVSymbolDef* def = DefinitionOf(info.Name);
  std::string text = info.Hint;
  // Evaluated when the mouse arrives, so the hint uses the field's present display text.
  if (def && method_view_) text = HintText(info, field ? field->DisplayText() : std::string(), *method_view_, *def);
  if (!info.InlineHint) hints_.ShowHint(*made.HintMark, text);
}

// Opens the field's menu at the label's lower left corner, turned into screen coordinates for
// Popup.
void TCustomMethodFrame::LabelClick(int index) {
  TControlLabel* label = FieldControls(index).Label;
  TPopupMenu* menu = label ? FieldPopup(index, *label) : nullptr;
  if (menu == nullptr) return;
  const TPoint below = label->ClientToScreen({0, label->Height()});
  menu->Popup(below.X, below.Y);
}

void TCustomMethodFrame::LabelMouseMove(int index) {
  TControlLabel* label = FieldControls(index).Label;
  // Only a label that has a menu is hot-tracked, and finding that out builds the menu.
  if (label && FieldPopup(index, *label)) hints_.HotTrack(*label);
}

// Gives a menu when the control is the field's own label and null for any other control.
TPopupMenu* TCustomMethodFrame::FieldPopup(int index, TControl& control) {
  return &control == FieldControls(index).Label ? BuildFieldPopup(index) : nullptr;
}

// Installs the hook once; it outlasts rebuilds and is removed by the destructor. Right clicks on
// child windows go to those windows, so the frame has to watch the message queue to learn of them.
void TCustomMethodFrame::WatchRightClicks() {
  if (right_click_hook_) return;
  right_click_hook_ = SetGetMessageHook([this](TMsg& message) {
    if (message.Message == WM_RBUTTONUP) FieldControlRightClick(message);
  });
}

// Climbs from the clicked window towards the frame until it meets a control in field_controls_,
// and stops there whether or not a menu comes up. A climb that reaches the frame or runs out of
// parents does nothing.
void TCustomMethodFrame::FieldControlRightClick(const TMsg& message) {
  TWinControl* clicked = FindControl(message.Window);
  for (TControl* control = clicked; control && control != this; control = control->Parent()) {
    // The shared edit a field's control lends stands for that control.
    TControl* field = control;
    IFrameChildControl* child = nullptr;
    if (control->GetInterface(IFrameChildControl::IID, reinterpret_cast<void**>(&child))) {
      field = child->GetFrameParent();
      // GetInterface gave out a reference, which is no longer needed once the parent is known.
      child->Release();
    }
    for (size_t index = 0; field && index < field_controls_.size(); ++index) {
      if (field_controls_[index].Control != field) continue;
      if (TPopupMenu* menu = FieldPopup(static_cast<int>(index), *field)) {
        const TPoint at = clicked->ClientToScreen(PointFromLParam(message.LParam));
        menu->Popup(at.X, at.Y);
      }
      return;
    }
  }
}

// Refills the same menu object on each call, links first and the refresh item last, so the pointer
// holds until TearDown. There is no menu without LinksOf or for a field marked NoLinks, while a
// field that merely has no links still gets the refresh item.
TPopupMenu* TCustomMethodFrame::BuildFieldPopup(int index) {
  if (!LinkHost.LinksOf || index >= FieldInfoCount()) return nullptr;
  const TFieldInfo& info = FieldInfoAt(index);
  TFieldControls& made = field_controls_[static_cast<size_t>(index)];
  if (info.NoLinks) return nullptr;
  if (made.LinkMenu == nullptr) made.LinkMenu = frame_controls_->Own(std::make_unique<TPopupMenu>());
  made.LinkMenu->Clear();
  const std::vector<TProcessLink> links = FieldMenuLinks(info);
  for (const TProcessLink& link : links) AddLinkItem(*made.LinkMenu, link);
  if (!links.empty()) AddMenuItem(*made.LinkMenu, kMenuSeparator, nullptr);
  // The menu item keeps this plain pointer; the control and the menu have the same owner and go
  // together in TearDown.
  TControl* control = made.Control;
  AddMenuItem(*made.LinkMenu, kRefreshItem, [control](TMenuItem&) {
    if (control == nullptr) return;
    control->Perform(MF_LISTSTALE);
    control->Perform(MF_LOADLIST);
  });
  return made.LinkMenu;
}

std::vector<TProcessLink> TCustomMethodFrame::FieldMenuLinks(const TFieldInfo& info) {
  auto hasField = [this](const std::string& name) { return data_set_ && data_set_->FindField(name) != nullptr; };
  return FieldLinks(LinkHost, info.LookupKeyField, info.Name, hasField);
}

void TCustomMethodFrame::AddLinkItem(TPopupMenu& menu, const TProcessLink& link) {
  // Captures the link by value, since the list it came from is gone by the time the item is
  // clicked.
  AddMenuItem(menu, LinkCaption(link), [this, link](TMenuItem&) { LinkMenuItemClick(link); });
}

// Expands the link's text with the field values of this moment. A null field makes ExpandLinkText
// raise, and then nothing is opened.
void TCustomMethodFrame::LinkMenuItemClick(const TProcessLink& link) {
  if (!LinkHost.Open) return;
  auto fieldOf = [this](const std::string& name) { return data_set_ ? data_set_->FindField(name) : nullptr; };
  LinkHost.Open("blank," + ExpandLinkText(link.LinkText, fieldOf), link.Params);
}

void TCustomMethodFrame::PopupFrameMenu(int x, int y) {
  // Kept because the customize item needs it later to find the field under the mouse.
  popup_point_ = {x, y};
  frame_menu_->Popup(x, y);
}

// Fills the menu anew at each opening: the customize item if it is allowed and then, for an open
// data set, the links that HiddenFieldLinks picks.
void TCustomMethodFrame::FramePopup(TPopupMenu& menu) {
  menu.Clear();
  if (CustomizeAllowed(LinkHost)) {
    AddMenuItem(menu, kCustomizeItem, [this](TMenuItem&) { Customize(FieldNameAt(popup_point_)); });
    AddMenuItem(menu, kMenuSeparator, nullptr);
  }
  if (data_set_ == nullptr || !data_set_->Active()) return;
  std::vector<TFieldInfo> infos;
  for (const auto& field : fields_) infos.push_back(field->Info);
  auto hasValue = [this](const std::string& name) {
    TField* field = data_set_->FindField(name);
    return field && !field->IsNull();
  };
  for (const TProcessLink& link : HiddenFieldLinks(LinkHost, infos, hasValue)) AddLinkItem(menu, link);
}

// Climbs from the innermost control at the point up to the page and answers the first field whose
// control it meets, so a point inside a compound control still finds its field. The name is empty
// when the point hits no field's control.
std::string TCustomMethodFrame::FieldNameAt(TPoint screen) const {
  TFrameClient* page = CurrentPage();
  if (page == nullptr) return {};
  for (const TControl* at = ControlAtPos(*page, page->ScreenToClient(screen)); at && at != page; at = at->Parent())
    for (size_t i = 0; i < field_controls_.size() && i < fields_.size(); ++i)
      if (field_controls_[i].Control == at) return fields_[i]->Info.Name;
  return {};
}

// Loads the lists of the current page only. Without force, a control loaded since the last build
// is skipped; with it the load is asked for again, yet the control is noted just once in
// loaded_lists_.
void TCustomMethodFrame::LoadPageLists(bool force) {
  TFrameClient* page = CurrentPage();
  if (page == nullptr) return;
  for (const TFieldControls& made : field_controls_) {
    TControl* control = made.Control;
    if (!control || !made.LookupBearing || control->Parent() != page) continue;
    if (!force && ContainsControl(loaded_lists_, control)) continue;
    control->Perform(MF_LOADLIST, ListLoadMode);
    if (!ContainsControl(loaded_lists_, control)) loaded_lists_.push_back(control);
  }
  // Editors of a linked transaction show its result for the form's values.
  for (int i = 0; i < custom_editors_.Count(); ++i) {
    TCustomEditorItem& item = custom_editors_.Items(i);
    TControl* editor = item.Editor();
    if (!item.CustomLookup || !EditorOnPage(editor, page)) continue;
    if (!force && ContainsControl(loaded_lists_, editor)) continue;
    custom_editors_.RefreshLink(item);
    if (!ContainsControl(loaded_lists_, editor)) loaded_lists_.push_back(editor);
    ActivateEditorDocument(editor);
  }
}

// A click on the page already shown does nothing. ShowPage comes first because loading, fitting
// and activating editors all work on the current page.
void TCustomMethodFrame::SelectorClick(int index) {
  if (index < 0 || index >= PageCount() || index == current_page_) return;
  ShowPage(index);
  if (AutoLoadLookupLists) LoadPageLists(false);
  FitContentHeight();
  for (int i = 0; i < custom_editors_.Count(); ++i)
    if (TControl* editor = custom_editors_.Items(i).Editor(); EditorOnPage(editor, CurrentPage()))
      ActivateEditorDocument(editor);
}

void TCustomMethodFrame::FitContentHeight() {
  if (!AutoSize) return;
  // Content 240 high with a top margin of 10 makes the frame 250 high. The width stays as it was
  // laid out, so BoundsChanged ignores this change and does not come back through Relayout.
  SetBounds(Left(), Top(), Width(), ContentHeight() + Margins.Top);
  // The pages were placed at the old height: they follow the new one.
  const TRect client = AdjustPageRect(ClientRect());
  for (TFrameClient* page : pages_) page->SetBounds(client.Left, client.Top, client.Width(), client.Height());
}

void TCustomMethodFrame::ShowPage(int index) {
  current_page_ = index;
  for (int i = 0; i < PageCount(); ++i) {
    pages_[static_cast<size_t>(i)]->SetVisible(i == index);
    // In a wizard the hidden pages are disabled as well; with a pager they stay enabled.
    pages_[static_cast<size_t>(i)]->SetEnabled(!wizard_->Visible() || i == index);
  }
  if (TFrameClient* page = CurrentPage()) {
    page->LaidOut = true;
    page->NeedsLayout = false;
  }
}

// Gathers a burst of changes into one layout after kRelayoutInterval. A frame without a window, or
// one that is not visible, gets no timer and is laid out at once.
void TCustomMethodFrame::ScheduleRelayout() {
  if (HandleAllocated() && Visible()) {
    SetTimer(Handle(), kRelayoutTimerId, kRelayoutInterval);  // a pending timer is restarted, not doubled
    return;
  }
  Relayout();
}

// Reaches the lookup controls of the current page; those on other pages do not get the message.
void TCustomMethodFrame::SendToLookupControls(uint32_t message, uintptr_t wparam) {
  TFrameClient* page = CurrentPage();
  if (page == nullptr) return;
  for (const TFieldControls& made : field_controls_)
    if (made.Control && made.LookupBearing && made.Control->Parent() == page) made.Control->Perform(message, wparam);
}

// A null field, or a set with its controls disabled, is taken as a change of the whole record, so
// the lookup controls check their lists and refresh; otherwise they hear which field changed. The
// events and handlers follow, a layout is scheduled if conditions depend on the data, and the
// script runs last.
void TCustomMethodFrame::DataChanged(TField* field) {
  if (posting_) return;
  if (field == nullptr || (data_set_ && data_set_->ControlsDisabled())) {
    SendToLookupControls(MF_RELOADIFCHANGED);
    SendToLookupControls(MF_REFRESHDISPLAY);
  } else {
    SendToLookupControls(MF_FIELDCHANGED, reinterpret_cast<uintptr_t>(field));
  }
  if (OnDataChanged) OnDataChanged(*data_source_, field);
  if (!RecordName.empty() && OnRecordDataChange) OnRecordDataChange(*this, RecordName, field);
  const TkuvField* entry = field ? EntryOf(field->FieldName()) : nullptr;
  if (entry) NotifyDataChange(handlers_, entry->Info, *field);
  if (built_ && has_conditions_) ScheduleRelayout();
  if (field) RunBehavior(behaviors_.GetByBehavior(btDataChanged), field, nullptr, this);
}

void TCustomMethodFrame::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_TIMER:
      // On a built frame with fields Relayout also kills the timer, so it fires once for a burst
      // of changes.
      if (message.WParam == kRelayoutTimerId) {
        Relayout();
        return;
      }
      break;
    case MF_REBUILD:
      Activate();
      return;
    case MF_RELOADFIELDINFO:
      BuildFieldInfos();
      Relayout();
      return;
    default:
      break;
  }
  TdmPanel::WndProc(message);
}

void TCustomMethodFrame::PaintWindow(TDeviceContext& dc) {
  TdmPanel::PaintWindow(dc);
  if (pages_.empty() || BorderWidth <= 0) return;
  // The lines start below a visible pager and leave the top open. The last pixel is one less than
  // the size, so a frame 200 wide has its right line at 199.
  const int top = pager_->Visible() ? pager_->BoundsRect().Bottom : 0;
  const int right = Width() - 1;
  const int bottom = Height() - 1;
  TCanvas canvas(&dc);
  canvas.Pen.Color = kBorderLineColor;
  canvas.Polyline({{0, top}, {0, bottom}, {right, bottom}, {right, top}});
}

void TCustomMethodFrame::BoundsChanged() {
  TdmPanel::BoundsChanged();
  if (!built_ || building_) return;
  // An auto-sized frame sets its own height: only another width lays it out
  // again, and never no width (a hidden owner aligns it to nothing; laid out
  // there it would hold no fields, and its owner shows it only when it has some).
  if (AutoSize && (Width() == laid_out_width_ || Width() <= 0)) return;
  Relayout();
}

TkuvParamsView* TCustomMethodFrame::ParamsView() { return dynamic_cast<TkuvParamsView*>(data_set_); }

// Acts only on a browsing set that has fields, so a call during an edit or insert changes nothing.
// An empty set has no record to edit and gets a new one instead.
void TCustomMethodFrame::Edit() {
  if (data_set_ == nullptr || data_set_->State() != TDataSetState::dsBrowse || data_set_->FieldCount() == 0) return;
  if (data_set_->IsEmpty())
    data_set_->Append();
  else
    data_set_->Edit();
}

// Goes down through frames that serve as field controls, each passing the call on to its own
// nested frames.
void TCustomMethodFrame::CommitRows() {
  for (const TFieldControls& made : field_controls_)
    if (auto* nested = dynamic_cast<TCustomMethodFrame*>(made.Control)) nested->CommitRows();
}

// Nested rows and custom editors are saved first, then the set is posted, and the handlers and the
// script hear of it last. Those last two run even when the set was in neither edit nor insert
// state, but not after a post that raised.
void TCustomMethodFrame::Post() {
  CommitRows();
  for (int i = 0; i < custom_editors_.Count(); ++i) custom_editors_.SaveEditor(custom_editors_.Items(i));
  if (data_set_ && (data_set_->State() == TDataSetState::dsEdit || data_set_->State() == TDataSetState::dsInsert)) {
    // DataChanged stays quiet during the post. The flag is cleared on both ways out, or the frame
    // would go on ignoring changes after a failed post.
    posting_ = true;
    try {
      data_set_->Post();
    } catch (...) {
      posting_ = false;
      throw;
    }
    posting_ = false;
  }
  handlers_.HandlePost(FieldsAdapter().get());
  RunBehavior(behaviors_.GetByBehavior(btPost), nullptr, nullptr, this);
}

// The first call reaches this frame's WndProc, which reads the infos and lays out; the loop then
// sends the message to the controls, where a nested frame does the same.
void TCustomMethodFrame::ReloadFieldInfo() {
  Perform(MF_RELOADFIELDINFO);
  for (const TFieldControls& made : field_controls_)
    if (made.Control) made.Control->Perform(MF_RELOADFIELDINFO);
}

// Refreshes the infos in place, without a new layout. The field's Required follows the info as the
// reader leaves it; the record event comes after that, so what it sets reaches only the info.
void TCustomMethodFrame::ReloadMustHave() {
  const TFieldInfoReader reader = Reader();
  for (const auto& entry : fields_) {
    TField* field = data_set_ ? data_set_->FindField(entry->Info.Name) : nullptr;
    if (field == nullptr) continue;
    reader.Prepare(entry->Info);
    field->Required = entry->Info.Required != 0;
    // The event may change the name it is given, so it gets a copy and RecordName stays.
    std::string record = RecordName;
    if (!record.empty() && OnGetRecordFieldInfo) OnGetRecordFieldInfo(*this, record, entry->Info);
  }
}

void TCustomMethodFrame::LookupButtonClick(int index) {
  if (TCustomForm* form = GetParentForm(this); form && form->ActiveControl())
    form->ActiveControl()->Perform(CM_EXIT);  // so that it commits its text
  // A copy, because a handler called below may build the frame again and with it fields_.
  const TFieldInfo info = GetFieldInfo(index);
  TField* field = data_set_ ? data_set_->FindField(info.Name) : nullptr;
  if (OnLookupButtonClick) OnLookupButtonClick(*this, info);
  if (!RecordName.empty() && OnRecordLookupButtonClick) OnRecordLookupButtonClick(*this, RecordName, info, field);
  if (field) {
    // A browsing set goes into edit mode before the handlers and the script run, so that they can
    // change the field.
    if (data_set_->State() == TDataSetState::dsBrowse) data_set_->Edit();
    NotifyLookupButton(handlers_, info, *field);
    RunBehavior(behaviors_.GetByBehavior(btLookUpButtonClick), field, nullptr, this);
  }
  RefreshLists();  // the button may have changed what the lists show
}

// Holds off while FilterDropDownOpen answers true. Lookup controls on the current page are told
// that their lists are stale, while controls that hold lists of their own are asked on all pages.
void TCustomMethodFrame::RefreshLists() {
  if (FilterDropDownOpen()) return;
  SendToLookupControls(MF_LISTSTALE);
  for (const TFieldControls& made : field_controls_)
    if (auto* holder = dynamic_cast<TFrameListHolder*>(made.Control)) holder->RefreshLists();
}

bool TCustomMethodFrame::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IMethodFrameHost::IID) {
    *obj = static_cast<IMethodFrameHost*>(this);
    return true;
  }
  return TdmPanel::GetInterface(iid, obj);
}

void TCustomMethodFrame::GetApplication(IInterface** application) { *application = nullptr; }

// The pointer is cleared first, so a caller sees null when there is no data set. Detach hands the
// adapter's reference over to the caller.
void TCustomMethodFrame::GetFields(IMFEFields** fields) {
  *fields = nullptr;
  if (data_set_ == nullptr) return;
  IntfPtr<IMFEFields> adapter(new TFieldsAdapter(*data_set_, *this));
  *fields = adapter.Detach();
}

// Empties the view and appends one fresh record, with the controls disabled so that they do not
// follow each step. A wizard goes back to its first step. Without an open method view as the data
// set nothing happens.
void TCustomMethodFrame::Clear() {
  auto* view = dynamic_cast<TkuvCustomMethodView*>(data_set_);
  if (view == nullptr || !view->Active()) return;
  Edit();
  view->DisableControls();
  try {
    view->ClearRows();
    view->Append();
  } catch (...) {
    view->EnableControls();
    throw;
  }
  view->EnableControls();
  ScheduleRelayout();
  if (HasWizard()) {
    wizard_->SetStepIndex(0);
    ShowPage(0);
  }
}

bool TCustomMethodFrame::HasWizard() const { return wizard_->Steps().Count() > 1; }

// An index past the pages counts as visible, as does a page without a condition; otherwise the
// condition is evaluated against the current values.
bool TCustomMethodFrame::StepVisible(int index) {
  if (index >= PageCount()) return true;
  const std::string& condition = pages_[static_cast<size_t>(index)]->GroupCondition;
  return condition.empty() || EvaluateCondition(condition);
}

// Raises for the first required field of the current page that is null, and the wizard then stays
// where it is. Otherwise it brings the visibility of the coming steps up to date and lets the
// header move on.
void TCustomMethodFrame::WizardNext() {
  if (TFrameClient* page = CurrentPage(); page && data_set_) {
    for (const auto& [name, control] : page->TabOrder) {
      TField* field = data_set_->FindField(name);
      if (field == nullptr || !field->IsNull()) continue;
      for (const auto& entry : fields_) {
        if (entry->Info.Name == name && entry->Info.Required)
          throw Exception(std::string("É necessário o preenchimento do campo \""_w) + field->DisplayLabel() + "\"");
      }
    }
  }
  const int steps = wizard_->Steps().Count();
  // From step 0, with the condition of step 1 false and that of step 2 true, link 1 is hidden,
  // link 2 is shown and the loop stops. Later steps keep their state until the wizard gets nearer.
  for (int i = wizard_->StepIndex() + 1; i < steps; ++i) {
    const bool visible = StepVisible(i);
    wizard_->Steps().GetLink(i)->SetVisible(visible);
    if (visible) break;
  }
  wizard_->NextStep();
  ShowStep(wizard_->StepIndex());
}

void TCustomMethodFrame::WizardPrior() {
  // Going back checks no required fields and evaluates no conditions.
  wizard_->PriorStep();
  ShowStep(wizard_->StepIndex());
}

void TCustomMethodFrame::ShowStep(int index) {
  ShowPage(index);
  // Forces the load, unlike SelectorClick, since values entered in earlier steps may change what
  // these lists show.
  if (AutoLoadLookupLists) LoadPageLists(true);
}

// Last means that no later step fulfils its condition right now, so the answer can change as
// fields are filled.
bool TCustomMethodFrame::IsLastStep() {
  for (int i = wizard_->StepIndex() + 1; i < wizard_->Steps().Count(); ++i)
    if (StepVisible(i)) return false;
  return true;
}

// Takes the lowest bottom edge of the visible controls and dividers from the layout, not from the
// controls themselves, and adds the header. Bottoms of 120 and 180 under a pager of 30 give 210;
// without a current page the result is 0.
int TCustomMethodFrame::ContentHeight() const {
  const int page = current_page_;
  if (page < 0 || page >= static_cast<int>(laid_out_.size())) return 0;
  int bottom = 0;
  for (const TPlacedField& placed : laid_out_[static_cast<size_t>(page)].Fields)
    if (placed.ControlVisible) bottom = std::max(bottom, placed.Control.Bottom);
  for (const TPlacedDivider& placed : laid_out_[static_cast<size_t>(page)].Dividers)
    if (placed.Visible) bottom = std::max(bottom, placed.Bounds.Bottom);
  if (wizard_->Visible()) return bottom + wizard_->Height();
  if (pager_->Visible()) return bottom + pager_->Height();
  return bottom;
}

int TCustomMethodFrame::VisibleFieldCount() const {
  int count = 0;
  for (const TLaidOutPage& page : laid_out_) count += page.VisibleCount;
  return count;
}

// Hands the stored settings and the definitions to the customize dialog and does nothing without a
// registry, a view or the dialog itself. A change does not rebuild here: it posts MF_REBUILD, so
// WndProc activates the frame again after this call has returned.
void TCustomMethodFrame::Customize(const std::string& fieldName) {
  if (!Registry || method_view_ == nullptr) return;
  IntfPtr<ICustomizeDialog> dialog = CreateCOMObjectAs<ICustomizeDialog>(kCustomizeDialogModule, ICustomizeDialog::IID);
  if (!dialog) return;
  std::vector<std::string> values;
  GetCustomizationValues(values);
  std::string lines;
  for (const std::string& value : values) lines += value + "\r\n";
  const bool params = view_type_ == TViewType::vtParams;
  TMemoryStream definitions;  // custom mode hands over the definitions it works on
  if (CustomMode) CopyDefinitions(Definitions())->SaveToStream(definitions, false, 0);
  // Writing leaves the position at the end, so it goes back to the start for the reader.
  definitions.SetPosition(0);
  const std::string& key = CustomMode ? AlternativeCustomizationKey : CustomizationKey;
  // The strings and the stream passed here are temporaries that live until the full expression
  // ends, so their plain pointers hold for the whole of Execute.
  const bool changed =
      dialog->Execute(key.c_str(), method_view_->GetTransaction().c_str(), params ? 1 : 0, Registry.get(),
                      fieldName.c_str(), CustomMode ? StreamToIStream(definitions).get() : nullptr, 0, false,
                      compact_, StrToIString(lines).get(), StrToIString(FurtherKey).get(), nullptr, nullptr,
                      CustomMode ? kCustomizeDefinitions : kCustomizeNormal);
  if (changed) PostMessage(Handle(), MF_REBUILD, 0, 0);
}

}  // namespace kuv
