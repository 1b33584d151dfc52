#pragma once
// TCustomMethodFrame: the form generated from one transaction's interface,
// one control per parameter (vtParams) or per result field (vtFields) of the
// bound method view, laid out in pages, groups, rows and columns by the
// frame's width. Conditions over the frame's data show, hide and disable
// fields; data changes relayout on a 1 ms timer so that the changes of one
// tick cost one relayout. TkuvMethodFrame is the frame as forms use it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/framecontrols/custom_editors.h"
#include "client/frameeditors/method_frame_data_link.h"
#include "client/methodframe/extensions/fields_adapter.h"
#include "client/methodframe/extensions/mfe_handlers.h"
#include "client/methodframe/extensions/scripted_frame.h"
#include "client/methodframe/field_info.h"
#include "client/methodframe/field_info_reader.h"
#include "client/methodframe/frame_conditions.h"
#include "client/methodframe/frame_hints.h"
#include "client/methodframe/frame_layout.h"
#include "client/methodframe/process_links.h"
#include "client/methodviews/frame_messages.h"
#include "client/ui/dm_panel.h"
#include "client/ui/registry_holder.h"
#include "server/common/objects/registry.h"
#include "server/system/method_view_customizer.h"

namespace kuv {

class TDataSet;
class TDataSource;
struct TMsg;
class TDeviceContext;
class TField;
class TAddButton;
class TCloseButton;
class TControlLabel;
class TFlatButtonExecute;
class TFlatButtonLookup;
class TFrameClient;
class THintButton;
class THintLabel;
class TGroupDivider;
class TkuvCustomMethodView;
class TkuvMethodView;
class TkuvParamsView;
class TKUVSymbolDef;
class TPager;
class TPopupMenu;
class TWizardHeader;

enum class TViewType : uint8_t { vtParams = 0, vtFields = 1 };

// What a frame made for one entry of its field list; nullptr where nothing.
struct TFieldControls {
  TControl* Control = nullptr;
  TControlLabel* Label = nullptr;
  THintButton* HintMark = nullptr;
  THintLabel* InlineHint = nullptr;
  TFlatButtonLookup* LookupButton = nullptr;
  TCloseButton* CloseButton = nullptr;
  TPopupMenu* LinkMenu = nullptr;  // the entry's menu of process links
  bool LookupBearing = false;  // the control hears of data changes and loads a list
};

// The smallest height along control's chain of parents (its own excluded).
int SmallestParentHeight(const TControl& control);

// The frame is what behaviour scripts see as "Frame", the field list its
// extension handlers read, and their host; its lifetime is its owner's, not
// the host interface's references.
class TCustomMethodFrame : public TdmPanel,
                           public IMethodFrameOperations,
                           public TScriptedFrame,
                           public TFieldInfoList,
                           public IMethodFrameHost,
                           public TCustomEditorsFrame,
                           public TFrameListHolder,
                           public TRegistryHolder {
 public:
  static constexpr const char* kDefaultRegKey = "SOFTWARE\\HOLTRAN\\METHODFRAME";
  static constexpr TColor kPagerColor = 0xF8E7D6;
  static constexpr uint32_t kRelayoutInterval = 1;  // milliseconds

  TCustomMethodFrame();
  ~TCustomMethodFrame() override;

  virtual TkuvCustomMethodView* GetMethodView() const { return method_view_; }
  // Rebinds: the frame is activated again over the new view.
  virtual void SetMethodView(TkuvCustomMethodView* view);
  TViewType ViewType() const { return view_type_; }
  // Deactivates the frame.
  void SetViewType(TViewType type);
  bool Active() const { return active_; }
  void SetActive(bool active);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool readOnly);
  bool Compact() const { return compact_; }
  void SetCompact(bool compact);
  bool AutoSize = false;
  std::string RegKey = kDefaultRegKey;
  bool CreateUserInterface = true;
  bool AutoLoadLookupLists = true;
  bool UseDefaultBgImage = true;  // stored only
  bool NoCustomCFG = false;       // stored only
  std::string RecordName;
  TFrameMargins Margins;
  int32_t MaxImageSize = 0;
  // With pages, a border draws a $B99D7F line along the left, bottom and
  // right edges below the pager.
  int BorderWidth = 0;
  static constexpr TColor kBorderLineColor = 0xB99D7F;
  // What MF_LOADLIST carries to the lookup controls.
  uintptr_t ListLoadMode = 0;
  // Set by descendants: custom mode customises the frame under
  // AlternativeCustomizationKey, hands the dialog the definitions and places
  // no execute button; with field buttons every field gets a close button
  // (its click runs OnCloseButtonClick with the entry index) and the last
  // page an add button (OnAddButtonClick).
  bool CustomMode = false;
  std::string AlternativeCustomizationKey;
  bool FieldButtons = false;
  std::function<void(TCustomMethodFrame& sender, int index)> OnCloseButtonClick;
  std::function<void(TCustomMethodFrame& sender)> OnAddButtonClick;
  std::function<void(TCustomMethodFrame& sender)> OnButtonExecuteClick;

  std::function<void(TCustomMethodFrame& sender, const std::string& fieldName, bool& visible)> OnGetVisible;
  std::function<void(TCustomMethodFrame& sender, TFieldInfo& info)> OnGetFieldInfo;
  std::function<void(TCustomMethodFrame& sender, std::string& recordName, TFieldInfo& info)> OnGetRecordFieldInfo;
  std::function<void(TCustomMethodFrame& sender)> BeforeCreateFrame;
  std::function<void(TDataSource& sender, TField* field)> OnDataChanged;
  // Asked by lookups before they refresh their list: true when the handler filled it.
  std::function<bool(TCustomMethodFrame& sender, const std::string& fieldName, TkuvMethodView& data)> OnGetLookupData;
  // The record events: fired only when RecordName is set; nested frames and
  // compound rowsets hand them on with their record field's name.
  using TRecordDataEvent = std::function<void(TCustomMethodFrame& sender, const std::string& recordName, TField* field)>;
  TRecordDataEvent OnRecordDataChange, OnRecordDataAfterScroll, OnRecordDataDelete;
  std::function<void(TCustomMethodFrame& sender, const TFieldInfo& info)> OnLookupButtonClick;
  std::function<void(TCustomMethodFrame& sender, const std::string& recordName, const TFieldInfo& info, TField* field)>
      OnRecordLookupButtonClick;

  // Where customisations are kept; the enclosing document's registry stands
  // here once frames live in documents. Without one, "Configurar..." does nothing.
  IntfPtr<IRegistry> Registry;
  // Grids inside the frame keep their layouts here when no document container gives a registry.
  IRegistry* HeldRegistry() override { return Registry.get(); }
  std::string CustomizationKey;
  std::string FurtherKey;  // the further key text of the customisation
  // The links of the program that hosts the frame; caption labels get no
  // link menu while it answers none.
  TProcessLinkHost LinkHost;
  // The frame's own menu, built afresh on every popup: "Configurar..."
  // unless the hosting program denies it, then the links of hidden fields.
  TPopupMenu& FrameMenu() const { return *frame_menu_; }
  // Pops the frame's menu up at a screen point; "Configurar..." then starts
  // on the field under that point.
  void PopupFrameMenu(int x, int y);
  // Custom editors by field name; binding a view adds one for each editor
  // module its kind-10 parameters name ("LIBNAME=" in their options).
  TCustomEditors& CustomEditors() { return custom_editors_; }
  // Editor modules are made on the thread's message queue (else at once).
  bool AsyncLists = true;
  // The extension handlers: the transaction's modules, then those the
  // customisation names, loaded each time the customisation is applied.
  TMFEHandlers& Handlers() { return handlers_; }
  // The customisation's behaviour scripts, replaced each time it is applied.
  const TBehaviorList& Behaviors() const { return behaviors_; }
  // Runs the customisation dialog of module "orvadel" (nothing happens when
  // the module or the registry is missing); a true answer posts MF_REBUILD.
  void Customize(const std::string& fieldName = {});
  // name=value pairs handed to the customisation dialog; none here.
  virtual void GetCustomizationValues(std::vector<std::string>&) {}

  // Text is measured on this context (a cairo context when none is set).
  void SetMeasureContext(std::unique_ptr<TDeviceContext> dc);

  // The bound data set: the parameters view or the method view itself.
  TDataSet* DataSet() const { return data_set_; }
  // The bound parameters view; nil for result fields.
  TkuvParamsView* ParamsView() override;
  void Edit() override;
  // Writes the rows of the nested frames into their fields and posts a
  // pending edit, then the handlers' HandlePost, then the btPost script.
  void Post() override;
  // A nested frame writes its pending rows into its parent's field, those of
  // the frames nested in it first; a frame of its own writes its nested frames'.
  virtual void CommitRows();
  // Empties the rows and appends a fresh one; the wizard goes back to step 0.
  void Clear() override;
  // The frame and every control rebuild their field information.
  void ReloadFieldInfo() override;
  // Prepares the entries of the data set's fields again and takes their required flags.
  void ReloadMustHave() override;
  // The lookup button of entry index: the form's active control commits its
  // text, a browsing data set goes into edit, the handlers'
  // HandleLookupButton, the btLookUpButtonClick script, then RefreshLists.
  void LookupButtonClick(int index);
  // Unless a filter drop-down is open: the lookup controls of the shown page
  // are told their lists are stale, and the list holders of every page
  // refresh theirs.
  void RefreshLists() override;

  int32_t FieldInfoCount() const override { return static_cast<int32_t>(fields_.size()); }
  const TFieldInfo& FieldInfoAt(int32_t index) const override { return fields_[static_cast<size_t>(index)]->Info; }

  int32_t QueryInterface(const TGUID& iid, void** obj) override { return TdmPanel::QueryInterface(iid, obj); }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  // IMethodFrameHost too.
  bool GetInterface(const TGUID& iid, void** obj) override;
  // Nil: the frame lives in no document here.
  void GetApplication(IInterface** application) override;
  // A new adapter over the data set and the entries; nil without a data set.
  void GetFields(IMFEFields** fields) override;

  // What the custom editors ask of their frame.
  std::string RecordTypeName(const std::string& fieldName) override;
  IMethodFrameHost* FrameHost() override { return this; }
  std::string LinkTransaction(const std::string& fieldName) override;
  bool CopyFormValues(TkuvCustomMethodView& view) override;
  std::string ViewServer() override;

  // A copy of the entry; raises "List index out of bounds (<index>)".
  TFieldInfo GetFieldInfo(int index) const;
  // A condition over the frame's data (see TFrameConditions).
  bool EvaluateCondition(const std::string& expression);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TFrameClient& Page(int index) const;
  TFrameClient* CurrentPage() const;
  TPager& Pager() const { return *pager_; }
  TWizardHeader& WizardHeader() const { return *wizard_; }
  const std::vector<TGroupDivider*>& Dividers() const { return dividers_; }
  // The positions of the last layout.
  const std::vector<TLaidOutPage>& LaidOutPages() const { return laid_out_; }
  // What was made for an entry (all nullptr when nothing).
  const TFieldControls& FieldControls(int index) const;
  // The control of an entry, nullptr when none was made for it.
  TControl* FieldControl(int index) const { return FieldControls(index).Control; }
  // The caption label of an entry, nullptr when it has none.
  TControlLabel* FieldLabel(int index) const { return FieldControls(index).Label; }
  // Shows or hides the execute button of the last page (made on first use,
  // not in custom mode); a click focuses the frame's parent and fires
  // OnButtonExecuteClick.
  void SetShowExecuteButton(bool show);
  TFlatButtonExecute* ExecuteButton() const { return execute_button_; }
  static constexpr int kExecuteButtonWidth = 23;
  static constexpr int kExecuteButtonHeight = 22;
  // The add button of custom mode with field buttons.
  TAddButton* AddButton() const { return add_button_; }
  TFrameHints& Hints() { return hints_; }
  // Sends MF_LOADLIST to the lookup controls of the current page that have
  // not loaded yet (all of them when forced).
  void LoadPageLists(bool force);
  // The hint mark of entry index was hovered: the hint window shows the
  // field's hint below it, unless the hint is inline or empty.
  void HintMarkMouseMove(int index);
  // The pointer moved over the caption label of entry index.
  void LabelMouseMove(int index);
  // How many layouts ran since the frame was built (the full one counts).
  int LayoutCount() const { return layout_count_; }

  // Raises "É necessário o preenchimento do campo \"<display name>\"" for an
  // empty required field of the current step; then moves to the next step
  // whose group condition holds.
  void WizardNext();
  void WizardPrior();
  bool IsLastStep();
  bool HasWizard() const;

  // Relayouts after 1 ms while showing (changes of one tick coalesce), at once otherwise.
  void ScheduleRelayout();
  virtual int ContentHeight() const;
  // The fields the last layout showed.
  int VisibleFieldCount() const;
  virtual int AvailableWidth() const { return ClientRect().Width(); }
  // The rectangle the pages take: below the pager when it is visible, else
  // below the wizard header when that is visible.
  virtual TRect AdjustPageRect(TRect rect) const;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomMethodFrame");
    TdmPanel::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void BoundsChanged() override;
  void PaintWindow(TDeviceContext& dc) override;
  virtual std::unique_ptr<TFrameClient> CreatePage();
  // A process link of a field's or the frame's menu was chosen: the hosting
  // program opens its text expanded with the frame's values.
  virtual void LinkMenuItemClick(const TProcessLink& link);
  // The process links a field's caption menu offers: those of its lookup
  // key, else of its name (FieldLinks).
  virtual std::vector<TProcessLink> FieldMenuLinks(const TFieldInfo& info);
  // Control of entry index wants its link menu (the pointer is over the
  // caption label, or the control was clicked with the right button):
  // answers the menu, built afresh, or nullptr when control offers none.
  // Here only the caption label qualifies.
  virtual TPopupMenu* FieldPopup(int index, TControl& control);
  // The entry's menu of process links and "Atualizar", made afresh; only
  // while the hosting program answers links and the field allows them.
  TPopupMenu* BuildFieldPopup(int index);

 private:
  class TFrameDataLink;

  void Activate();
  // What the frame's data link asks for when the data set comes and goes.
  bool FrameActive() const override { return active_; }
  void Deactivate() override;
  void TearDown() override;
  void BuildUserInterface() override;
  void ApplyCustomization() override;
  void BuildFieldInfos();
  TFieldInfoReader Reader() const;
  // The entries with their visible and enabled expressions evaluated (the
  // entries take the results); sets the has-conditions flag.
  std::vector<TFieldInfo> EvaluatedFieldInfos();
  TFrameLayoutInput LayoutInput() const;
  TFrameMetrics Metrics() const;
  // Full build: pages, selectors, steps, dividers and controls.
  void Rebuild();
  // Later layouts move what exists.
  void Relayout();
  void PlaceAll();
  TControlLabel* CreateFieldLabel(const TFieldInfo& info, TFrameClient* page);
  // The hint mark, inline hint, lookup and close buttons of a placed field.
  void CreateFieldExtras(const TPlacedField& placed, const TFieldInfo& info, TFrameClient* page);
  void CreateAddButton(const TLaidOutPage& last);
  // At the bottom right of the last page.
  void PlaceExecuteButton();
  // Stretches the stretch controls of the current page down to its bottom.
  void StretchControls();
  // The definitions of the frame's side: custom mode's copy, else the bound view's.
  std::vector<TKUVSymbolDef*> Definitions() const;
  // The entry's definition, nullptr when none.
  TKUVSymbolDef* DefinitionOf(const std::string& name) const;
  // A right click inside the control of an entry pops up the menu
  // FieldPopup answers; the thread's messages are watched once the frame
  // has built controls, since the press may land on a control's own child.
  void WatchRightClicks();
  void FieldControlRightClick(const TMsg& message);
  void FramePopup(TPopupMenu& menu);
  // A menu item that opens the link's expanded text in the hosting program.
  void AddLinkItem(TPopupMenu& menu, const TProcessLink& link);
  // The entry name of the control at a screen point of the current page.
  std::string FieldNameAt(TPoint screen) const;
  // The custom editor items of the editor modules the view's parameters name.
  void CreateModuleEditorItems();
  // OnCreateEditor of a module's item: a document container on parent, in
  // which the module's object arrives.
  void CreateModuleEditor(TCustomEditorItem& item, TWinControl* parent, TControl*& control);
  // The object arrived: the item's container gets its editor and the
  // editor's handler joins the frame's.
  void ModuleEditorArrived(const std::string& fieldName, IMFEEditorModule& module);
  // OnGetExtensionData of a module's item: the field's text.
  void ModuleEditorData(TCustomEditorItem& item, TStream& stream);
  // The container of a module's item navigated: an item without a lookup
  // gets the field's content.
  void ModuleEditorNavigated(TControl* container);
  // Puts the custom editor of a "Custom" field into its container.
  void AttachCustomEditor(const TFieldInfo& info, TControl* container);
  void PlaceField(const TPlacedField& placed);
  // The pager's selector of page index was chosen.
  void SelectorClick(int index);
  // Under AutoSize the frame is as high as the current page's content.
  void FitContentHeight();
  // Shows the page of a wizard step and loads all its lists.
  void ShowStep(int index);
  void LabelClick(int index);
  void ShowPage(int index);
  void DataChanged(TField* field);
  // The handlers' and the behaviour script's field-information step.
  void PrepareFieldInfo(TFieldInfo& info);
  // The entry of that name (case ignored), nullptr when none.
  const TkuvField* EntryOf(const std::string& name) const;
  // An adapter over the frame's fields for the handlers.
  IntfPtr<IMFEFields> FieldsAdapter();
  // To the lookup-bearing controls of the current page.
  void SendToLookupControls(uint32_t message, uintptr_t wparam = 0);
  bool StepVisible(int index);

  TkuvCustomMethodView* method_view_ = nullptr;
  TViewType view_type_ = TViewType::vtParams;
  bool active_ = false;
  bool read_only_ = false;
  bool compact_ = false;
  bool built_ = false;
  bool has_conditions_ = false;
  bool deactivating_ = false;
  bool building_ = false;
  bool posting_ = false;
  int layout_count_ = 0;
  int current_page_ = -1;

  std::vector<std::unique_ptr<TkuvField>> fields_;
  std::vector<TLaidOutPage> laid_out_;
  std::vector<TFrameClient*> pages_;
  std::vector<TGroupDivider*> dividers_;
  std::vector<TFieldControls> field_controls_;  // by entry index
  // Custom mode's copy of the view's definitions of the frame's side: the
  // customisation and the layout work on it, the running view keeps its own.
  std::unique_ptr<TKUVSymbolDefs> custom_defs_;
  std::vector<TControl*> stretched_;           // the stretch controls
  std::vector<TControl*> loaded_lists_;        // lookup controls that loaded their list
  std::unique_ptr<TComponent> close_button_controls_;
  std::unique_ptr<TComponent> frame_controls_;
  TAddButton* add_button_ = nullptr;
  TFlatButtonExecute* execute_button_ = nullptr;
  bool show_execute_ = false;
  uintptr_t right_click_hook_ = 0;
  TPopupMenu* frame_menu_ = nullptr;
  TPoint popup_point_;
  TDataSet* data_set_ = nullptr;
  std::unique_ptr<TkuvParamsView> params_view_;
  std::unique_ptr<TDataSource> data_source_;
  std::unique_ptr<TFrameDataLink> link_;
  TPager* pager_ = nullptr;
  TWizardHeader* wizard_ = nullptr;
  std::unique_ptr<TDeviceContext> measure_;
  TFrameConditions conditions_;
  TMFEHandlers handlers_;
  TBehaviorList behaviors_;
  TFrameHints hints_;
  TCustomEditors custom_editors_{*this};
  // Module editors that arrive later check that their frame has not torn down.
  std::shared_ptr<int> editors_alive_ = std::make_shared<int>(0);
};

class TkuvMethodFrame : public TCustomMethodFrame {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TkuvMethodFrame");
    TCustomMethodFrame::AddClassNames(names);
  }
};

}  // namespace kuv
