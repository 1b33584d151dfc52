/*
 * Runs the query behind a dashboard item and keeps its answer current. Opening fills one query
 * from the query text or the items, adds context conditions and prompt values, and starts it
 * through a query view made on first use. The end of the run comes back as a callback that ends
 * the busy state, tells the context listeners and sets the timer for the next refresh. While a run
 * is on, the busy state drives a delayed overlay, the tab's mark and a hold on the dashboard's
 * layout, so each start needs its end. Preparing builds the same query but does not run it.
 */
#include "reports/dashboards/items/dash_data_view.h"

#include <cmath>
#include <utility>

#include "client/ui/pager.h"
#include "client/methodframe/method_frame.h"
#include "client/ui/status_panel.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_universe.h"
#include "platform/controls/timer.h"
#include "platform/values/date_time.h"
#include "reports/dashboards/items/action_placeholders.h"
#include "reports/dashboards/items/dash_actions.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/data_query_section_adapter.h"
#include "reports/dashboards/items/server_clock.h"
#include "reports/model/md_data_item.h"
#include "reports/model/md_kpi_data_item.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"
#include "reports/rendering/recordset_adapter.h"

namespace kuv::Reports {

namespace {

// One minute, the shortest wait, so an item whose answer is already overdue does not refresh
// without pause.
constexpr uint32_t kMinRefreshMs = 60000;

// Digits of a fixed width at pos, or -1.
int Digits(const std::string& text, size_t pos, size_t width) {
  int value = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    // The bounds test comes first, so a short text gives -1 instead of a read past its end. Signs
    // and spaces are refused too.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
    // For "07" the value goes 0, then 0 * 10 + 7 = 7.
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

// Gives days with the time of day as the fraction: "2024-03-05-14-30-00" becomes that day's number
// plus 14.5 / 24, about 0.604. Text of any other shape gives 0, which callers read as no date.
double ParseRefreshDate(const std::string& text) {
  // yyyy-mm-dd-hh-nn-ss
  if (text.size() != 19) return 0;
  for (size_t dash : {4u, 7u, 10u, 13u, 16u})
    if (text[dash] != '-') return 0;
  const int parts[] = {Digits(text, 0, 4),  Digits(text, 5, 2),  Digits(text, 8, 2),
                       Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2)};
  for (int part : parts)
    if (part < 0) return 0;
  TDateTime date = 0, time = 0;
  // Digits in the right places need not be a date: 2024-02-30 gets this far and is turned down
  // here.
  if (!TryEncodeDate(parts[0], parts[1], parts[2], date) || !TryEncodeTime(parts[3], parts[4], parts[5], 0, time))
    return 0;
  return date + time;
}

// Milliseconds left until the answer is as old as the refresh interval. With 10 minutes and an
// answer 4 minutes old, 600000 - 240000 = 360000; at 12 minutes old the result is -120000 and the
// floor of 60000 applies. The absolute value lets a refresh date slightly ahead of the server
// clock count as a small age. A date of 0 makes the age huge, so any ordinary interval ends at the
// floor.
uint32_t AutoRefreshInterval(int32_t minutes, double serverNow, double refreshDate) {
  const double age = std::round(std::fabs(serverNow - refreshDate) * 86400000.0);
  const double interval = static_cast<double>(minutes) * 60000.0 - age;
  // The cap keeps a very long interval within 32 bits before the conversion.
  return interval < kMinRefreshMs ? kMinRefreshMs : static_cast<uint32_t>(std::min(interval, 4294967295.0));
}

TMDODashDataView::TMDODashDataView(TComponent* owner)
    : TMDODashPanel(owner),
      measures_(nullptr),
      items_(std::make_unique<TMDDataItemList>(true, false)),
      actions_(std::make_unique<TMDODashActionList>(*this)) {}

// The view's callbacks capture this item, so they are unhooked before anything is torn down; a
// late answer or scroll would otherwise call into a half-destroyed object.
TMDODashDataView::~TMDODashDataView() {
  Destroying();
  if (queryView_) {
    queryView_->OnRefreshDone = nullptr;
    queryView_->AfterScroll = nullptr;
  }
  busyOverlay_.reset();
  refreshOverlay_.reset();
  HoldLayout(false);  // an item freed during its run lets the page lay out again
}

int32_t TMDODashDataView::QueryInterface(const TGUID& iid, void** obj) {
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

// The item's own interfaces are tried first, then those of the panel.
bool TMDODashDataView::GetInterface(const TGUID& iid, void** obj) {
  if (QueryFor<TMDODashDataView, IMDContextFilter, IMDPromptHost, IMDRefreshDate>(this, iid, obj) == S_OK) return true;
  return TMDODashPanel::GetInterface(iid, obj);
}

// Made on first use. Code that only wants to close or read an existing view tests the pointer
// instead, so that it does not create one for nothing.
TkuvMDQueryView& TMDODashDataView::QueryView() {
  if (queryView_) return *queryView_;
  queryView_ = std::make_unique<TkuvMDQueryView>();
  queryView_->SetMDQuery(&query_);
  queryView_->OrdinaryAttributeKeys = false;  // the item's cube groups by its members
  queryView_->OnRefreshDone = [this](TkuvCustomMethodView&) { RefreshDone(); };
  queryView_->AfterScroll = [this](TDataSet&) { QueryScrolled(); };
  return *queryView_;
}

// Created switched off; ScheduleAutoRefresh sets the interval and starts it once an answer has
// arrived.
TTimer& TMDODashDataView::AutoRefreshTimer() {
  if (autoRefreshTimer_) return *autoRefreshTimer_;
  autoRefreshTimer_ = Own(std::make_unique<TTimer>());
  autoRefreshTimer_->SetEnabled(false);
  autoRefreshTimer_->OnTimer = [this](TTimer*) { Refresh(); };
  return *autoRefreshTimer_;
}

// Delays the busy overlay, so a run that ends within the delay never shows one.
TTimer& TMDODashDataView::BusyTimer() {
  if (busyTimer_) return *busyTimer_;
  busyTimer_ = Own(std::make_unique<TTimer>());
  busyTimer_->SetEnabled(false);
  busyTimer_->SetInterval(kBusyOverlayDelayMs);
  busyTimer_->OnTimer = [this](TTimer*) { ShowBusyOverlay(); };
  return *busyTimer_;
}

// A changed text closes the view, because its rows belong to the old query. Setting the same text
// again keeps the open result.
void TMDODashDataView::SetQueryText(const std::string& text) {
  if (text == queryText_) return;
  queryText_ = text;
  if (queryView_) queryView_->Close();
}

bool TMDODashDataView::HasNoQuery() { return queryText_.empty() && items_->Count() == 0; }

void TMDODashDataView::BuildMembers() { BuildQueryMembers(*items_); }

void TMDODashDataView::BuildQueryMembers(TMDDataItemList& items) {
  int counter = 0;
  for (int i = 0; i < items.Count(); ++i) {
    TMDCustomDataItem& item = *items.Item(i);
    // An invisible item is still queried when AutoQuery is set; its member is then marked not
    // visible.
    if (!item.Visible && !item.AutoQuery) continue;
    // A KPI's target, value and periods members go in ahead of the item's own member.
    if (item.KPI().IsDefined()) AddKPIMembers(item.KPI());
    MDModel::TMDQueryMember& member = item.GetExprType() == MDModel::mtFact
                                          ? static_cast<MDModel::TMDQueryMember&>(query_.AddFactMember())
                                          : query_.AddDimMember();
    const std::string expression = item.GetExpression();
    // Only items without an expression use up a number: "", "a", "" become "1", "a", "2".
    member.SetExpression(expression.empty() ? std::to_string(++counter) : expression);
    member.SetCaption(item.GetCaption());
    member.Format = item.GetDisplayFormat();
    member.Visible = item.Visible;
    // ApplySortOrders later sorts by this name, so the members have to be built before it runs.
    item.SetResultFieldName(member.ColumnName);
  }
  AddActionMembers();
}

// Adds the attributes named in the action texts as hidden dimension members, so the current record
// carries their values without showing them.
void TMDODashDataView::AddActionMembers() {
  for (int32_t a = 0; a < actions_->Count(); ++a) {
    std::vector<std::string> names;
    ParseAttributes(actions_->Items(a).Text, names);
    for (const std::string& name : names) {
      MDModel::TMDDimQueryMember& member = query_.AddDimMember();
      member.SetExpression(name);
      member.Visible = false;
    }
  }
}

// Changes the universe itself. A measure is matched by name and overwritten, so running this on
// every open does not pile up duplicates, and the item's definition wins over one of the same
// name.
void TMDODashDataView::InjectMeasures(MDModel::TMDUniverse& universe) {
  MDModel::TMDOMeasureList& list = *universe.Measures;
  for (int i = 0; i < measures_.Count(); ++i) {
    const MDModel::TMDOAttribute& source = measures_.Item(i);
    MDModel::TMDOAttribute* target = list.FindMeasure(source.Name);
    if (!target) target = &list.AddAttribute("", source.Name, true);
    target->Assign(source);
    target->Expression = source.Expression;
  }
}

// A query text takes precedence over the items. The result is false while the context conditions
// are incomplete: DoOpen then runs nothing, whereas DoPrepare can ignore it. Both callers empty
// the query first, as members are only ever added here.
bool TMDODashDataView::BuildQuery() {
  if (queryText_.empty()) BuildMembers();
  else query_.SetQueryText(queryText_);
  return BuildContextConditions(query_.Conditions);
}

void TMDODashDataView::DoOpen() {
  MDModel::TMDUniverse* universe = GetUniverse();
  if (HasNoQuery() || !universe) return;
  BeforeOpenQuery();
  InjectMeasures(*universe);
  query_.SetUniverse(universe);
  query_.Clear();
  query_.Conditions.Clear();
  query_.Distinct = true;
  const bool complete = BuildQuery();
  TkuvMDQueryView& view = QueryView();
  view.Prepare();
  CopyPromptValues();
  view.RowLimit = GetRowLimit();
  TMDODashboard* dashboard = GetDashboard();
  // Only a dashboard with AsyncQueries off gives mode 0; an item without a dashboard gets 1.
  view.SetAsyncMode(dashboard && !dashboard->AsyncQueries ? 0 : 1);
  view.ClearRows();
  if (view.Active()) view.Resync(0);
  else view.Reopen();
  // Nothing is run with an incomplete context, but the emptied view still counts as an arrival, so
  // listeners drop the old values and the refresh timer is set.
  if (!complete) {
    DataArrived();
    return;
  }
  // Must come before the start: a run that finishes inside ExecuteQuery calls RefreshDone at once,
  // and setting the flag afterwards would leave the item busy for good.
  SetBusy(true);
  view.CacheType = dashboard ? dashboard->CacheType : TCacheType::ctNone;
  view.CacheTag = Name();
  try {
    ExecuteQuery();
  } catch (...) {
    SetBusy(false);  // a run that failed to start gets no answer to end it
    throw;
  }
}

void TMDODashDataView::ChooseAction() { ChooseAndRunAction(*actions_, Font()); }

void TMDODashDataView::ExecuteQuery() { QueryView().Execute(); }

// Leaves the view open with its fields but no rows. The sort orders come last, since they use the
// field names given to the items while the query is built.
void TMDODashDataView::DoPrepare() {
  MDModel::TMDUniverse* universe = GetUniverse();
  if (HasNoQuery() || !universe) return;
  BeforePrepareQuery();
  query_.SetUniverse(universe);
  query_.Clear();
  query_.Conditions.Clear();
  InjectMeasures(*universe);
  BuildQuery();
  TkuvMDQueryView& view = QueryView();
  view.Prepare();
  view.ClearRows();
  view.Reopen();
  ApplySortOrders();
}

void TMDODashDataView::DoClose() {
  TMDODashPanel::DoClose();
  if (queryView_) queryView_->ClearRows();
}

// In an asynchronous run the overlay outlives this call and RefreshDone removes it. The catch and
// the last check cover the cases where that callback will not come or has come already.
void TMDODashDataView::DoRefresh() {
  if (HandleAllocated()) refreshOverlay_ = NewOverlay(false);
  try {
    BeforeRefresh();
    TMDODashPanel::Prepare();
    TMDODashPanel::Open();
  } catch (...) {
    refreshOverlay_.reset();
    throw;
  }
  // Nothing ran (an incomplete context, no universe) or the answer came
  // already: no answer is left to take the overlay away.
  if (!busy_) refreshOverlay_.reset();
}

void TMDODashDataView::ApplySortOrders() {
  std::vector<std::string> sort;
  for (int i = 0; i < items_->Count(); ++i) {
    TMDCustomDataItem& item = *items_->Item(i);
    if (item.GetOrder() == otAuto) continue;
    // An item on field "F1" gives "F1" or, when descending, "F1 desc"; the items' order sets the
    // sort priority.
    sort.push_back(item.GetResultFieldName() + (item.GetOrder() == otDescending ? " desc" : ""));
  }
  if (!sort.empty()) QueryView().SortFields = sort;
}

// Collects the logical parents from the item outwards, then applies them from the outermost in, so
// the nearest provider wins: if the dashboard gives 2023 and a closer panel 2024, the query gets
// 2024.
void TMDODashDataView::CopyPromptValues() {
  std::vector<TControl*> chain;
  for (TControl* control = this; control; control = GetLogicalParent(control)) chain.push_back(control);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const IntfPtr<IMDPromptValues> provider = ComponentAs<IMDPromptValues>(*it);
    if (!provider) continue;
    for (int32_t i = 2; i < QueryView().ParamCount(); ++i) {
      const std::string name = QueryView().ParamSymbolDef(i).Name();
      if (!provider->HasValue(name)) continue;
      const Variant value = provider->GetValue(name);
      // An empty or null value does not wipe out one set by an outer provider.
      if (!value.IsEmpty() && !value.IsNull()) QueryView().SetParamValue(i, value);
    }
  }
}

// The overlay, timer and layout hold need a window, but the flag and the tab's mark are kept
// without one. Calling it again with true restarts the overlay delay without taking a second hold.
void TMDODashDataView::SetBusy(bool value) {
  if (HandleAllocated()) {
    // An item hidden during its run is shown when the run ends.
    if (!value && !Visible()) SetVisible(true);
    if (busyTimer_) busyTimer_->SetEnabled(false);
    busyOverlay_.reset();
    if (value) BusyTimer().SetEnabled(true);
    if (value != busy_) HoldLayout(value);
  }
  busy_ = value;
  if (TSelector* tab = NotebookTabOf(this)) tab->SetBusy(value);
}

// Remembers which dashboard was held, so DisableAlign is paired with EnableAlign on that same one
// even if the item has moved since. Repeated calls with the same value do nothing.
void TMDODashDataView::HoldLayout(bool hold) {
  if (hold && !layoutHeld_) {
    layoutHeld_ = GetDashboard();
    if (!layoutHeld_) return;
    layoutHeld_->DisableAlign();
    layoutHeld_->FreeNotification(this);
  } else if (!hold && layoutHeld_) {
    // The pointer is cleared before EnableAlign, which may lay out at once; a nested release then
    // finds nothing to do.
    TMDODashboard* dashboard = std::exchange(layoutHeld_, nullptr);
    dashboard->RemoveFreeNotification(this);
    if (!(dashboard->ComponentState() & csDestroying)) dashboard->EnableAlign();
  }
}

// A dashboard freed during the hold is just forgotten, as EnableAlign on it would touch a dead
// object.
void TMDODashDataView::Notification(TComponent* component, TOperation operation) {
  TMDODashPanel::Notification(component, operation);
  if (operation == TOperation::opRemove && component == layoutHeld_) layoutHeld_ = nullptr;
}

void TMDODashDataView::ShowBusyOverlay() {
  // Makes the repeating timer fire once per run.
  if (busyTimer_) busyTimer_->SetEnabled(false);
  busyOverlay_ = NewOverlay(true);
}

std::unique_ptr<TStatusPanel> TMDODashDataView::NewOverlay(bool animate) {
  // The item's picture, not shaded, over its bounds, without "Cancelar".
  return std::make_unique<TStatusPanel>(this, false, true, animate, true, false);
}

// The busy state ends first, so listeners and OnRefreshed find the item idle; the refresh overlay
// goes last and covers the item until the new data has been passed on.
void TMDODashDataView::RefreshDone() {
  SetBusy(false);
  DataArrived();
  if (OnRefreshed) OnRefreshed(*this);
  refreshOverlay_.reset();
}

// An item without a dashboard refreshes itself automatically, as if the dashboard's AutoRefresh
// were on.
void TMDODashDataView::DataArrived() {
  NotifyContextListeners();
  if (Parent()) Parent()->Invalidate();
  if (TMDODashboard* dashboard = GetDashboard(); !dashboard || dashboard->AutoRefresh) ScheduleAutoRefresh();
}

// Moving to another record changes the values that listeners depend on, just as a new answer does.
void TMDODashDataView::QueryScrolled() { NotifyContextListeners(); }

std::string TMDODashDataView::AddKPIMembers(TMDKPIDataItem& kpi) {
  MDModel::TMDQueryMember& target = Query().AddFactMember();
  target.SetExpression(kpi.TargetExpression);
  kpi.TargetColumn = target.ColumnName;
  MDModel::TMDQueryMember& value = Query().AddFactMember();
  value.SetExpression(kpi.ValueExpression);
  kpi.ValueColumn = value.ColumnName;
  // Cleared first, so a KPI that no longer has a periods expression does not keep the column of an
  // earlier build.
  kpi.PeriodsColumn.clear();
  if (!kpi.PeriodsExpression.empty()) {
    MDModel::TMDQueryMember& periods = Query().AddFactMember();
    periods.SetExpression(kpi.PeriodsExpression);
    periods.Visible = false;
    kpi.PeriodsColumn = periods.ColumnName;
  }
  return value.ColumnName;
}

// Climbs to the topmost parent and asks every control below it. An item without a parent is its
// own top and tells nobody. The item skips itself as a listener, but its child controls are still
// visited.
void TMDODashDataView::NotifyContextListeners() {
  TControl* top = this;
  while (top->Parent()) top = top->Parent();
  auto* root = dynamic_cast<TWinControl*>(top);
  if (!root || root == this) return;
  const std::function<void(TWinControl&)> walk = [&](TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
      TControl* control = parent.Controls(i);
      if (const IntfPtr<IMDContextListener> listener = ComponentAs<IMDContextListener>(control); listener && control != this)
        listener->ContextChanged(static_cast<IMDDashViewlet*>(this));
      if (auto* windowed = dynamic_cast<TWinControl*>(control)) walk(*windowed);
    }
  };
  walk(*root);
}

void TMDODashDataView::ScheduleAutoRefresh() {
  TTimer& timer = AutoRefreshTimer();
  timer.SetInterval(AutoRefreshInterval(GetRefreshInterval(), GetServerNow(), GetRefreshDate()));
  timer.SetEnabled(true);
}

double TMDODashDataView::GetRefreshDate() {
  try {
    TkuvRecordset* result = queryView_ ? queryView_->GetResultRecordset() : nullptr;
    return result ? ParseRefreshDate(result->Tags().GetTag(kRefreshDateTag)) : 0;
  } catch (...) {  // the refresh date is advisory: no failure may stop a refresh
    return 0;
  }
}

// Empty until there is a result, so callers have to test the pointer.
IntfPtr<IkuvData> TMDODashDataView::GetData() {
  TkuvRecordset* result = queryView_ ? queryView_->GetResultRecordset() : nullptr;
  if (!result) return {};
  return IntfPtr<IkuvData>(new TkuvRecordsetAdapter(*result));
}

IntfPtr<IMDContextValues> TMDODashDataView::GetFilterSection(int32_t) {
  return IntfPtr<IMDContextValues>(new TMDDataQuerySectionAdapter(QueryView()));
}

void TMDODashDataView::SetShowPrompt(bool value) {
  showPrompt_ = value;
  if (value) ShowPrompt();
  else HidePrompt();
}

// Hiding the prompt also closes the item, which clears its rows.
void TMDODashDataView::HidePrompt() {
  if (HasPromptFrame()) PromptFrame().SetVisible(false);
  DoClose();
}

// A frame without visible fields stays hidden.
void TMDODashDataView::ShowPrompt() {
  if (HasPromptFrame() && PromptFrame().VisibleFieldCount() > 0) PromptFrame().SetVisible(true);
}

// The measures and query elements are written only when there is something in them; the actions
// element is always there.
void TMDODashDataView::SaveToXML(TXmlElement element) {
  actions_->SaveToXML(element.AppendElement("actions"));
  if (measures_.Count() > 0) {
    const TXmlElement list = element.AppendElement("measures");
    for (int i = 0; i < measures_.Count(); ++i) {
      const MDModel::TMDOAttribute& measure = measures_.Item(i);
      const TXmlElement child = list.AppendElement("measure");
      child.SetAttribute("name", measure.Name);
      child.SetAttribute("expression", measure.Expression);
      child.SetAttribute("caption", measure.Caption);
      child.SetAttribute("displayformat", measure.DisplayFormat);
    }
  }
  if (!queryText_.empty()) element.AppendElement("query").AppendText(queryText_);
  TMDODashPanel::SaveToXML(element);
}

void TMDODashDataView::LoadFromXML(TXmlElement element) {
  TMDODashPanel::LoadFromXML(element);
  int queries = 0;
  TXmlElement query;
  for (TXmlElement child = element.FirstChildElement(); child; child = child.NextSiblingElement())
    if (child.Name() == "query" && ++queries == 1) query = child;
  // The text is taken only from a single query element; with two or more none is used.
  if (queries == 1) SetQueryText(query.Text());
  actions_->LoadFromXML(FindChildElement(element, "actions"));
  if (const TXmlElement list = FindChildElement(element, "measures"))
    for (TXmlElement child = list.FirstChildElement(); child; child = child.NextSiblingElement()) {
      MDModel::TMDOAttribute& measure = measures_.AddAttribute("", child.Attribute("name"), true);
      measure.Expression = child.Attribute("expression");
      measure.SetCaption(child.Attribute("caption"));
      measure.DisplayFormat = child.Attribute("displayformat");
    }
}

}  // namespace kuv::Reports
