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

#include "client/frameeditors/method_frame_data_link.h"
#include "client/methodframe/extensions/fields_adapter.h"
#include "client/methodframe/extensions/mfe_handlers.h"
#include "client/methodframe/extensions/scripted_frame.h"
#include "client/methodframe/field_info.h"
#include "client/methodframe/field_info_reader.h"
#include "client/methodframe/frame_conditions.h"
#include "client/methodframe/frame_layout.h"
#include "client/ui/dm_panel.h"
#include "server/common/objects/registry.h"
#include "server/system/method_view_customizer.h"

namespace kuv {

class TDataSet;
class TDataSource;
class TDeviceContext;
class TField;
class TControlLabel;
class TFrameClient;
class TGroupDivider;
class TkuvCustomMethodView;
class TkuvMethodView;
class TkuvParamsView;
class TPager;
class TWizardHeader;

enum class TViewType : uint8_t { vtParams = 0, vtFields = 1 };

// The frame is what behaviour scripts see as "Frame", the field list its
// extension handlers read, and their host; its lifetime is its owner's, not
// the host interface's references.
class TCustomMethodFrame : public TdmPanel,
                           public IMethodFrameOperations,
                           public TScriptedFrame,
                           public TFieldInfoList,
                           public IMethodFrameHost {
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

  std::function<void(TCustomMethodFrame& sender, const std::string& fieldName, bool& visible)> OnGetVisible;
  std::function<void(TCustomMethodFrame& sender, TFieldInfo& info)> OnGetFieldInfo;
  std::function<void(TCustomMethodFrame& sender, std::string& recordName, TFieldInfo& info)> OnGetRecordFieldInfo;
  std::function<void(TCustomMethodFrame& sender)> BeforeCreateFrame;
  std::function<void(TDataSource& sender, TField* field)> OnDataChanged;
  // Asked by lookups before they refresh their list: true when the handler filled it.
  std::function<bool(TCustomMethodFrame& sender, const std::string& fieldName, TkuvMethodView& data)> OnGetLookupData;
  // Handed with MF_LOADLIST.
  uintptr_t ListLoadMode = 0;
  // The record events: fired only when RecordName is set; nested frames and
  // compound rowsets hand them on with their record field's name.
  using TRecordDataEvent = std::function<void(TCustomMethodFrame& sender, const std::string& recordName, TField* field)>;
  TRecordDataEvent OnRecordDataChange, OnRecordDataAfterScroll, OnRecordDataDelete;

  // Where customisations are kept; the enclosing document's registry stands
  // here once frames live in documents. Without one, "Configurar..." does nothing.
  IntfPtr<IRegistry> Registry;
  std::string CustomizationKey;
  std::string FurtherKey;  // the further key text of the customisation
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
  // Posts a pending edit, then the handlers' HandlePost, then the btPost script.
  void Post() override;
  // Empties the rows and appends a fresh one; the wizard goes back to step 0.
  void Clear() override;
  // The frame and every control rebuild their field information.
  void ReloadFieldInfo() override;
  // Prepares the entries of the data set's fields again and takes their required flags.
  void ReloadMustHave() override;
  // The lookup button of entry index: a browsing data set goes into edit, the
  // handlers' HandleLookupButton, then the btLookUpButtonClick script.
  void LookupButtonClick(int index);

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
  // The control of an entry, nullptr when none was made for it.
  TControl* FieldControl(int index) const;
  // The caption label of an entry, nullptr when it has none.
  TControlLabel* FieldLabel(int index) const;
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
  // MF_LOADLIST with ListLoadMode to the lookup-bearing controls of the
  // current page that have not loaded yet (all of them when forced).
  void LoadPageLists(bool force);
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
  virtual std::unique_ptr<TFrameClient> CreatePage();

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
  TFrameLayoutInput LayoutInput() const;
  TFrameMetrics Metrics() const;
  // Full build: pages, selectors, steps, dividers and controls.
  void Rebuild();
  // Later layouts move what exists.
  void Relayout();
  void PlaceAll();
  TControlLabel* CreateFieldLabel(const TFieldInfo& info, TFrameClient* page);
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
  std::vector<TControl*> field_controls_;  // by entry index
  std::vector<TControlLabel*> field_labels_;  // by entry index
  std::vector<TControl*> loaded_lists_;
  std::unique_ptr<TComponent> frame_controls_;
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
};

class TkuvMethodFrame : public TCustomMethodFrame {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TkuvMethodFrame");
    TCustomMethodFrame::AddClassNames(names);
  }
};

}  // namespace kuv
