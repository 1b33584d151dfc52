#pragma once
// TMDODashDataView: the dashboard item that owns a multidimensional query.
// It turns its data items (or a query text), the conditions of its context
// and the values of the prompt frames around it into one query, runs it
// through the server-side query route (as the caller, never as a raw
// pass-through), refreshes itself on a timer, and offers its current row to
// other items as context. Every data-bound item kind descends from it.
//
// XML, after the actions and measures, the panel's content:
//   actions    always; one "action" per action
//   measures   when the item defines measures: "measure" name, expression,
//              caption, displayformat
//   query      read when exactly one child holds it; written when the item
//              has a query text, so an item defined by a query keeps it
#include <memory>
#include <string>
#include <vector>

#include "dimmod/md_measure_list.h"
#include "dimmod/md_processor.h"
#include "reports/dashboards/items/dash_panel.h"
#include "reports/dashboards/items/template_view.h"
#include "reports/model/md_data_item_list.h"

namespace kuv {
class TkuvMDQueryView;
class TStatusPanel;
class TTimer;
}  // namespace kuv

namespace kuv::Reports {

class TMDODashActionList;
class TMDKPIDataItem;

// A run that lasts this long shows the busy overlay.
inline constexpr uint32_t kBusyOverlayDelayMs = 2000;

// The result tag with the date its answer was made: "yyyy-mm-dd-hh-nn-ss".
inline constexpr const char* kRefreshDateTag = "KUVCACHE/REFRESHDATE/1.0";

// The tag's date; 0 for anything else. Never raises.
double ParseRefreshDate(const std::string& text);
// Milliseconds to the next automatic refresh: the interval in minutes less
// the data's age, at least 60000.
uint32_t AutoRefreshInterval(int32_t minutes, double serverNow, double refreshDate);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashDataView : public TMDODashPanel, public IMDContextFilter, public IMDPromptHost, public IMDRefreshDate {
 public:
  explicit TMDODashDataView(TComponent* owner);
  ~TMDODashDataView() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  // The data view's own virtual operations.
  virtual void BuildQueryMembers(TMDDataItemList& items);
  virtual void RefreshDone();
  virtual void QueryScrolled();
  // No query text and no data items: the item never builds a query.
  virtual bool HasNoQuery();
  virtual void BuildMembers();
  virtual void BeforeOpenQuery() {}
  virtual void DataArrived();
  virtual bool IsFilterActive() { return IsOpened(); }
  virtual IntfPtr<IMDContextValues> GetFilterSection(int32_t index);
  virtual void HidePrompt();
  virtual void ShowPrompt();
  virtual void BeforePrepareQuery() {}
  virtual void ClearItems() { items_->Clear(); }
  virtual void BeforeRefresh() {}
  virtual int32_t GetRowLimit() { return 0; }
  // The template the item's period settings work on; made on first use.
  virtual std::unique_ptr<TMDOTemplateView> CreateTemplate() { return std::make_unique<TMDOTemplateView>(); }
  // One entry per data item of that type: its index and caption.
  virtual void ListItemsOfType(TSettingEntries& list, MDModel::TMDOType type);
  // The current values of the period settings; none for a plain data view.
  virtual std::string GetDimensionsSetting() { return {}; }
  virtual std::string GetMeasuresSetting() { return {}; }
  virtual std::string GetCompareSetting() { return {}; }
  virtual std::string GetPeriodSetting() { return {}; }
  virtual std::string GetDateSetting() { return {}; }
  // The last template condition on an attribute named like a date, else
  // the default date attribute.
  virtual std::string GetDateAttribute();
  // Runs the prepared query; its answer arrives through RefreshDone.
  virtual void ExecuteQuery();
  // After kBusyOverlayDelayMs of a run: an animated overlay over the item.
  virtual void ShowBusyOverlay();

  bool IsReady() override { return IsOpened() && !busy_; }
  void ChooseAction() override;
  IntfPtr<IkuvData> GetData() override;
  void DoOpen() override;
  void DoClose() override;
  void DoPrepare() override;
  void DoRefresh() override;
  // The panel's fields, then dimensions, measures, comparison, period and
  // date; a plain data view shows them and applies none.
  void DefineSettings(TItemSettings& settings) override;
  void LoadSettings(TItemSettings& settings) override;
  // The context's and the item's own conditions, with every period(n)
  // condition made a range of days around today.
  bool BuildContextConditions(MDModel::TMDConditionList& list) override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  // IMDContextFilter
  int32_t Count() override { return IsFilterActive() ? 1 : 0; }
  IntfPtr<IMDContextValues> Get(int32_t index) override { return GetFilterSection(index); }
  bool IsActive() override { return IsReady(); }
  // IMDPromptHost
  bool GetShowPrompt() override { return showPrompt_; }
  void SetShowPrompt(bool value) override;
  // IMDRefreshDate
  double GetRefreshDate() override;

  // Closes the query view when the text changes.
  void SetQueryText(const std::string& text);
  const std::string& QueryText() const { return queryText_; }
  MDModel::TMDOMeasureList& Measures() { return measures_; }
  TMDDataItemList& Items() { return *items_; }
  // Made on first use, like the timers: an item that is only read and
  // written (or never shown) needs none of them.
  TkuvMDQueryView& QueryView();
  MDModel::TMDProcessor& Query() { return query_; }
  TMDODashActionList& Actions() { return *actions_; }
  TMDOTemplateView& Template();
  bool Busy() const { return busy_; }
  TTimer& AutoRefreshTimer();
  TTimer& BusyTimer();
  TStatusPanel* BusyOverlay() const { return busyOverlay_.get(); }
  // Shown from a refresh until its answer arrives.
  TStatusPanel* RefreshOverlay() const { return refreshOverlay_.get(); }
  std::function<void(TMDODashDataView& sender)> OnRefreshed;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashDataView");
    TMDODashPanel::AddClassNames(names);
  }
  // With a window the busy timer and the overlay follow the state; the tab
  // of a notebook page shows it too.
  void SetBusy(bool value);
  // The outermost dashboard keeps its layout from the start of a run to its
  // end; one hold per run, let go when the item goes.
  void HoldLayout(bool hold);
  void Notification(TComponent* component, TOperation operation) override;
  // The item's measures into the universe's measure list.
  void InjectMeasures(MDModel::TMDUniverse& universe);
  void ApplySortOrders();
  // Prompt values of the providers from the outermost down to the item.
  void CopyPromptValues();
  void ScheduleAutoRefresh();
  void NotifyContextListeners();
  // The KPI's target and value as facts of the query; their result columns
  // go back into the KPI. Answers the value's column.
  std::string AddKPIMembers(TMDKPIDataItem& kpi);

 private:
  // Members from the query text or the items; false when the context is
  // not complete.
  bool BuildQuery();
  void AddActionMembers();
  std::unique_ptr<TStatusPanel> NewOverlay(bool animate);

  MDModel::TMDOMeasureList measures_;
  std::unique_ptr<TMDDataItemList> items_;
  MDModel::TMDProcessor query_;
  std::unique_ptr<TkuvMDQueryView> queryView_;
  std::string queryText_;
  std::unique_ptr<TMDODashActionList> actions_;
  std::unique_ptr<TMDOTemplateView> template_;
  bool busy_ = false;
  TMDODashboard* layoutHeld_ = nullptr;
  bool showPrompt_ = false;
  TTimer* autoRefreshTimer_ = nullptr;
  TTimer* busyTimer_ = nullptr;
  std::unique_ptr<TStatusPanel> busyOverlay_;
  std::unique_ptr<TStatusPanel> refreshOverlay_;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
