#pragma once
// TMDODashboard: a dashboard document, a report page whose body table holds
// dashboard items, topped by a header band with the prompt frame of the
// page conditions and an optional header item. It keeps the prompt values
// (tags) it hands down to its items, its drill dashboards and a register
// record; it switches between design and live mode and opens, closes,
// prepares and refreshes its items as one viewlet.
//
// XML (the element is the caller's, named by GetElementName):
//   caption      attribute
//   register     always (see TMDORegister)
//   conditions   only when the page has conditions
//   headers      only when the page has headers (data areas)
//   drills       only when there are drills
//   bodytable    always
// A dashboard that loads lazily keeps a copy of its element until first
// needed, and reads it before it writes.
#include <functional>
#include <memory>
#include <string>

#include "client/methodviews/custom_method_view.h"
#include "dimmod/md_processor.h"
#include "reports/dashboards/items/dash_interfaces.h"
#include "reports/dashboards/items/dash_register.h"
#include "reports/model/md_page_layout.h"
#include "server/common/streams/variant_tag_bag.h"

struct _xmlDoc;

namespace kuv {
class TkuvMDQueryView;
}

namespace kuv::Reports {

class TMDODashActionList;
class TMDODashHeaderPanel;
class TMDODashPopupItems;
class TMDODashPrompt;

// The header band of a stand-alone dashboard: its caption band and the gap
// below the band.
inline constexpr int32_t kDashCaptionBand = 20;
inline constexpr int32_t kDashHeaderGap = 5;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashboard : public TMDPageLayout,
                      public IMDPromptHost,
                      public IMDContextFilter,
                      public IMDPromptValues,
                      public IMDDashViewlet {
 public:
  using TLinkEvent = std::function<void(TMDODashboard& dashboard, const std::string& text)>;
  using TCreateDrillEvent = std::function<IntfPtr<IMDDrillContext>(TMDODashboard& dashboard, const std::string& name)>;
  using TIntervalChangedEvent = std::function<void(const std::string& itemName, const std::string& value)>;
  using TGetIntervalEvent = std::function<void(const std::string& itemName, std::string& value)>;
  using TItemEnterEvent = std::function<void(TControl& item, TMDODashActionList& actions)>;
  using TMouseMoveEvent = std::function<void(TControl& item, int32_t x, int32_t y)>;
  using TDashboardEvent = std::function<void(TMDODashboard& dashboard)>;
  using TReferenceEvent = std::function<void(const std::string& key, MDModel::TxpObjModelEx& model)>;

  TMDODashboard();
  ~TMDODashboard() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  // The dashboard's own virtual operations.
  // Rebuilds the prompt frame from the page conditions and the tags.
  virtual void BuildPrompts();
  virtual void BeforeBuildPrompts() {}
  virtual std::string GetElementName() { return "mdo.dashboard"; }
  virtual void AfterPrepare() {}
  // Every header that is a viewlet is ready (none: complete).
  virtual bool PromptsComplete();

  // The first dashboard panel up the logical parents gives the universe,
  // else the one set here, else the document's.
  MDModel::TMDUniverse* GetUniverse() override;
  // Not owned.
  void SetUniverse(MDModel::TMDUniverse* universe) { universe_ = universe; }
  MDModel::TMDUniverse* Universe() const { return universe_; }
  TMDPageLayout* GetParentPage() override;
  void SelectItem(IMDPageItem* item) override;
  // The header band, then the rest for the body table.
  void PlaceHeaders(TRect& rect) override;
  IntfPtr<IMDDataArea> CreateHeader() override;

  TkuvVariantTagBag& Tags() { return tags_; }
  TMDODashPopupItems& Drills() { return *drills_; }
  TMDORegister& Register() { return register_; }
  TMDODashHeaderPanel& HeaderPanel();
  TMDODashPrompt& Prompt() { return *prompt_; }
  TkuvMDQueryView& PromptQuery() { return *promptQuery_; }
  // The header item, while it lies in the header band.
  TControl* Header() const;

  bool GetLiveMode() const { return liveMode_; }
  // Prepares (live) or unprepares (design), then every descendant that
  // hosts a prompt follows, children before their parents.
  void SetLiveMode(bool value);
  // Not inside a notebook: the header band shows the caption.
  bool IsStandAlone() const;

  // Loading lazily: the element is kept until LoadStoredElement.
  bool DeferredLoad = false;
  bool Loaded() const { return loaded_; }
  bool HasStoredElement() const { return stored_ != nullptr; }
  // Reads the kept element, when there is one.
  void LoadStoredElement();

  // Tells the owner an item got the focus, in live mode only.
  void DoItemEnter(TControl& item, TMDODashActionList& actions);
  void ForwardMouseMove(TControl& item, int32_t x, int32_t y);
  void DoLink(const std::string& text);
  void LoadReference(const std::string& key, MDModel::TxpObjModelEx& model);
  void SaveReference(const std::string& key, MDModel::TxpObjModelEx& model);
  std::string GetInterval(const std::string& itemName);

  // While an item runs its query the dashboard keeps its layout: moves and
  // resizes wait for the last release, which lays the page out once.
  void DisableAlign() { ++alignHold_; }
  void EnableAlign();
  bool AlignDisabled() const { return alignHold_ > 0; }

  // IMDPromptHost
  bool GetShowPrompt() override { return liveMode_; }
  void SetShowPrompt(bool value) override { SetLiveMode(value); }
  // IMDContextFilter: the sections of the page's headers, one after the other.
  int32_t Count() override;
  IntfPtr<IMDContextValues> Get(int32_t index) override;
  bool IsActive() override { return PromptsComplete(); }
  // IMDPromptValues: the prompt frame's parameter fields.
  bool HasValue(const std::string& name) override;
  Variant GetValue(const std::string& name) override;
  // IMDDashViewlet
  // Headers first; the other items only when the prompts are complete
  // and no header opened them already with an answer that came at once.
  void Open() override;
  // Every item but the headers, with the tags, when the prompts are
  // complete: a header calls it with each record it arrives at.
  void OpenItems();
  void Close() override;
  bool IsOpened() override { return opened_; }
  bool IsReady() override { return PromptsComplete(); }
  void Unprepare() override;
  void Prepare() override;
  void Refresh() override;
  std::string GetName() override { return Name(); }
  int32_t GetRefreshInterval() override { return refreshInterval_; }
  void SetRefreshInterval(int32_t minutes) override { refreshInterval_ = minutes; }
  // The first item (headers excepted), depth first, with data of that
  // name; never the dashboard itself.
  IntfPtr<IkuvData> FindData(const std::string& name) override;
  void ClearTags() override { tags_.Clear(); }
  Variant GetTag(const std::string& name) override { return tags_.GetValue(name); }
  void SetTag(const std::string& name, const Variant& value) override { tags_.SetValue(name, value); }

  void SaveToXML(TXmlElement element) override;
  // Realignment resumes even when reading fails.
  void LoadFromXML(TXmlElement element) override;

  bool AsyncQueries = true;
  TCacheType CacheType = TCacheType::ctNone;
  bool AutoRefresh = true;
  bool LightMatrix = false;
  TLinkEvent OnLink;
  TCreateDrillEvent OnCreateDrill;
  TIntervalChangedEvent OnIntervalChanged;
  TGetIntervalEvent OnGetInterval;
  TItemEnterEvent OnItemEnter;
  TMouseMoveEvent OnMouseMoveItem;
  TDashboardEvent OnDesignMode;
  TDashboardEvent OnLiveMode;
  std::function<void(IMDPageItem* item)> OnSelectItem;
  TReferenceEvent OnLoadReference;
  TReferenceEvent OnSaveReference;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashboard");
    TMDPageLayout::AddClassNames(names);
  }
  void BoundsChanged() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The header item a new header becomes (a TMDODashHeader); nullptr: a
  // plain page header.
  virtual TControl* CreateHeaderItem();

 private:
  // Every viewlet among the descendants; a viewlet is not entered.
  void ForEachViewlet(const std::function<void(IMDDashViewlet& viewlet, bool header)>& action);
  void PrepareViewlet(IMDDashViewlet& viewlet);
  void ShowPromptWhenItHasFields();
  void KeepStoredElement(TXmlElement element);
  void ReadElement(TXmlElement element);

  MDModel::TMDUniverse* universe_ = nullptr;
  TkuvVariantTagBag tags_;
  std::unique_ptr<TMDODashPopupItems> drills_;
  TMDORegister register_;
  MDModel::TMDProcessor promptProcessor_;
  std::unique_ptr<TkuvMDQueryView> promptQuery_;
  TMDODashHeaderPanel* headerPanel_ = nullptr;
  TMDODashPrompt* prompt_ = nullptr;
  TControl* header_ = nullptr;
  bool liveMode_ = false;
  bool opened_ = false;
  int32_t itemOpenings_ = 0;
  int32_t refreshInterval_ = 0;
  bool loaded_ = false;
  bool loading_ = false;
  _xmlDoc* stored_ = nullptr;
  int32_t alignHold_ = 0;
  bool alignPending_ = false;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
