/*
 * Plans a report page's sub-datasets, opens them and starts the finishing step when their queries
 * are done. OpenAll runs the queries that cannot be derived from others. Mode 0 then finishes
 * within the same call, while in mode 1 each completion reaches AsyncDone, which posts a message
 * that ends in FinishFromQueue. The root in element 0 supplies the page's own rows, totals and
 * lookups. SubDataSets and OpenList hold plain pointers, so they are valid only while owned_ keeps
 * the objects.
 */
#include "reports/query/md_page_dataset.h"

#include <algorithm>

#include "dimmod/md_processor.h"
#include "dimmod/md_string_sets.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/registered_messages.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/controls/win_control.h"
#include "platform/text/ansi_case.h"
#include "reports/model/md_page_layout.h"
#include "reports/query/md_page_planner.h"
#include "server/common/log/log_files.h"

namespace kuv::Reports {

namespace {
// The framework log's level for a background query's failure.
constexpr int32_t kAsyncErrorLevel = 1;

// Registered once per process, shared by every page dataset.
uint32_t RefreshFinishMessage() {
  static const uint32_t message = RegisterWindowMessage("CM_InternalDataRefreshFinish");
  return message;
}
}  // namespace

// The hidden window of a page dataset: the finishing step posted to it runs
// from its thread's message loop, never inside a completion handler.
class TPageMessageWindow final : public TWinControl {
 public:
  explicit TPageMessageWindow(TMDPageDataSet& owner) : owner_(owner) {}

 protected:
  void WndProc(TMessage& message) override {
    if (message.Msg == RefreshFinishMessage()) {
      owner_.FinishFromQueue();
      return;
    }
    TWinControl::WndProc(message);
  }

 private:
  TMDPageDataSet& owner_;
};

TMDPageDataSet::TMDPageDataSet() {
  // Opening runs Execute, which opens the sub-datasets.
  SetDynamic(true);
  ResetParams();
}

TMDPageDataSet::~TMDPageDataSet() {
  // Its window goes first: a finishing step still posted is dropped with it.
  MessageWindow.reset();
  FreeSubDataSets();
}

void TMDPageDataSet::ResetParams() {
  auto params = TkuvRecordset::CreateFromStream(std::make_unique<TMemoryStream>());
  params->SetDefinitionName(kPassThroughMethod);
  SetParamsRecordset(std::move(params));
}

void TMDPageDataSet::FreeSubDataSets() {
  // The plain pointers go before the objects they point to.
  OpenList.clear();
  SubDataSets.clear();
  // Later sub-datasets share the sessions of earlier ones.
  while (!owned_.empty()) owned_.pop_back();
}

MDModel::TMDUniverse* TMDPageDataSet::Universe() const { return page_ ? page_->GetUniverse() : nullptr; }

void TMDPageDataSet::Prepare() {
  TMergeKeysArray keys;
  Plan(keys);
}

void TMDPageDataSet::Plan(TMergeKeysArray& keys) {
  // Planning stops a call made from within the planner and Planned stops a repeat; both return
  // with keys as they came.
  if (Planning || Planned) return;
  if (!page_) throw Exception("The page dataset has no page.");
  // The destructor clears the flag even when the planner throws. Planned then stays false, so the
  // next call plans again from the start.
  struct TPlanningFlag {
    explicit TPlanningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~TPlanningFlag() { flag_ = false; }
    bool& flag_;
  } planning(Planning);
  // Removes what an earlier or failed plan left behind. Resetting the counter makes the generated
  // names start from the same number each time.
  FreeSubDataSets();
  Actions.clear();
  NameCounter = 0;
  TPlanner(*this).Plan(keys);
  Planned = true;
}

void TMDPageDataSet::Unprepare() {
  Planned = false;
  Actions.clear();
  FreeSubDataSets();
  // Leaves one null element in the root's place, which is why the loops and the root getters test
  // the pointer as well as the list's size.
  SubDataSets.assign(1, nullptr);
  ResetParams();
}

void TMDPageDataSet::InternalClose() {
  TkuvCustomMDQueryView::InternalClose();
  if (ExecuteEnabled) Unprepare();
}

void TMDPageDataSet::Execute() {
  // With ExecuteEnabled off, opening runs no query and the last ErrorText stays.
  if (!ExecuteEnabled) return;
  ErrorText.clear();
  OpenAll();
}

TkuvRecordset* TMDPageDataSet::GetResultRecordset() {
  TMDPageSubDataSet* root = SubDataSets.empty() ? nullptr : SubDataSets[0];
  return root ? root->GetResultRecordset() : nullptr;
}

// A nested page is asked in turn for its own sub-datasets, at any depth. Null elements count as
// idle, so an unplanned page is not executing.
bool TMDPageDataSet::IsExecuting() {
  return std::any_of(SubDataSets.begin(), SubDataSets.end(), [](TMDPageSubDataSet* sub) {
    auto* nested = dynamic_cast<TMDPageDataSet*>(sub);
    return sub && (nested ? nested->IsExecuting() : sub->IsBusy());
  });
}

std::unique_ptr<TkuvCustomMethodView> TMDPageDataSet::CreateLookupView(const std::string& transaction,
                                                                       std::string& keyField,
                                                                       std::string& displayCode,
                                                                       std::string& displayField,
                                                                       std::string& dataField) {
  TMDPageSubDataSet* root = SubDataSets.empty() ? nullptr : SubDataSets[0];
  if (!root) return TkuvCustomMDQueryView::CreateLookupView(transaction, keyField, displayCode, displayField, dataField);
  return root->CreateLookupView(transaction, keyField, displayCode, displayField, dataField);
}

int32_t TMDPageDataSet::GetTotalCount() {
  TMDPageSubDataSet* root = SubDataSets.empty() ? nullptr : SubDataSets[0];
  return root ? root->GetTotalCount() : 0;
}

TMDPageTotalDataSet* TMDPageDataSet::GetTotal(int32_t index) {
  TMDPageSubDataSet* root = SubDataSets.empty() ? nullptr : SubDataSets[0];
  // Without a root the count of totals is 0, so no index is in range.
  if (!root) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return root->GetTotal(index);
}

void TMDPageDataSet::GetUsedObjects(MDModel::TStringSet& list) {
  for (TMDPageSubDataSet* sub : SubDataSets)
    if (sub) sub->GetUsedObjects(list);
}

void TMDPageDataSet::ApplyFilters(const MDModel::TMDSimpleFilterList& filters) {
  for (TMDPageSubDataSet* sub : SubDataSets)
    if (sub) sub->ApplyFilters(filters);
}

void TMDPageDataSet::CollectFilterObjects(MDModel::TMDSimpleFilterList& filters) {
  for (TMDPageSubDataSet* sub : SubDataSets)
    if (sub) sub->CollectFilterObjects(filters);
}

// Searches depth first: a nested page's tree is searched before the next sibling, and the first
// match wins. A nested page shares its name with its root, so the page itself is returned. An
// empty name of this dataset never matches.
TMDPageSubDataSet* TMDPageDataSet::FindSubDataSet(const std::string& name) {
  if (SameTextAscii(name, Name) && !Name.empty()) return this;
  for (TMDPageSubDataSet* sub : SubDataSets) {
    if (!sub) continue;
    if (SameTextAscii(sub->Name, name)) return sub;
    if (auto* nested = dynamic_cast<TMDPageDataSet*>(sub))
      if (TMDPageSubDataSet* found = nested->FindSubDataSet(name)) return found;
  }
  return nullptr;
}

void TMDPageDataSet::CopyParams(TMDPageSubDataSet& dataSet) {
  TkuvRecordset& params = *GetParamsRecordset();
  // Values being set are posted first: they are the page's row.
  params.PostPending();
  params.First();
  const bool hasRow = params.RecordCount() > 0;
  for (int32_t i = 0; i < dataSet.ParamCount(); ++i) {
    const std::string name = dataSet.ParamSymbolDef(i).Name();
    const int32_t field = params.FieldIndex(name);
    // Null is set explicitly when the page lacks the parameter or has no row, so that a value from
    // an earlier run does not stay in the sub-dataset.
    if (field < 0 || !hasRow) {
      dataSet.SetParamValue(i, Variant::Null());
      continue;
    }
    Variant value = params.IsNull(field) ? Variant() : params.GetValueByIndex(field);
    // An empty text stands for no value.
    if (value.IsText() && value.ToString().empty()) value = Variant();
    dataSet.SetParamValue(i, value);
  }
}

void TMDPageDataSet::OpenSubDataSet(TMDPageSubDataSet& dataSet) {
  auto* nested = dynamic_cast<TMDPageDataSet*>(&dataSet);
  // A nested page opens its own sub-datasets through Execute, so Runner is not called for it here.
  if (!Runner || nested) {
    dataSet.SetDynamic(true);
    dataSet.Open();
    // A synchronous query that failed fails the page.
    if (ExecMode == 0 && !nested && dataSet.GetHasError()) throw Exception(dataSet.GetErrorText());
    return;
  }
  dataSet.Prepare();
  Runner(dataSet);
  // Runner has already filled the rows, so Open must not execute the query again. The flag is
  // turned back on whether Open returns or throws; left off, it would keep later opens from
  // running the query.
  dataSet.ExecuteEnabled = false;
  try {
    dataSet.Open();
  } catch (...) {
    dataSet.ExecuteEnabled = true;
    throw;
  }
  dataSet.ExecuteEnabled = true;
}

void TMDPageDataSet::DropResults() {
  for (TMDPageSubDataSet* sub : SubDataSets)
    if (sub) {
      sub->DropTotals();
      sub->DerivePlan.Clear();
    }
  DropTotals();
  DerivePlan.Clear();
}

void TMDPageDataSet::OpenAll() {
  try {
    Prepare();
    // Needs the sub-datasets that Prepare made, and must come before the ordering below, which
    // reads each DerivePlan.
    PlanDerivations();
    OpenList.clear();
    finish_pending_ = false;
    // Made on the thread that opens the page, which finishes it.
    if (ExecMode == 1 && !ParentDataSet && !MessageWindow) {
      MessageWindow = std::make_unique<TPageMessageWindow>(*this);
      MessageWindow->HandleNeeded();
    }
    for (TMDPageSubDataSet* sub : SubDataSets) {
      // Sub-datasets without an active query, or already open, stay out of OpenList and are
      // neither opened nor waited for.
      if (!sub || !sub->ActiveQuery || sub->Active()) continue;
      double sizes = 0;
      for (const auto& item : sub->DerivePlan.Items) sizes += static_cast<double>(item->Names.size());
      const size_t items = sub->DerivePlan.Items.size();
      // The mean number of names per derivation item: items of 2 and 4 names give 3. No items give
      // 0, so those that run a query sort to the front, and the stable sort keeps equal ones in
      // creation order.
      sub->OpenOrder = items ? sizes / static_cast<double>(items) : 0;
      OpenList.push_back(sub);
    }
    std::stable_sort(OpenList.begin(), OpenList.end(),
                     [](const TMDPageSubDataSet* a, const TMDPageSubDataSet* b) { return a->OpenOrder < b->OpenOrder; });
    TMDPageSubDataSet* first = nullptr;
    for (TMDPageSubDataSet* sub : OpenList) {
      // Derived sub-datasets stay in OpenList but run no query; their rows are computed from rows
      // already fetched.
      if (!sub->DerivePlan.Items.empty()) continue;
      CopyParams(*sub);
      sub->SetAsyncMode(ExecMode);
      // Cleared first so that a mode 0 run does not keep the callback of an earlier mode 1 run. It
      // is set before opening, because the completion may come at any time after that.
      sub->OnRefreshDone = nullptr;
      if (ExecMode == 1) sub->OnRefreshDone = [this](TkuvCustomMethodView& view) { AsyncDone(view); };
      // The first one opened lends its session to the later ones, provided it has a query; this is
      // the sharing that FreeSubDataSets respects by destroying from the end.
      if (first && first->MDQuery() && sub->MDQuery()) sub->MDQuery()->ShareSession(*first->MDQuery());
      if (!first) first = sub;
      OpenSubDataSet(*sub);
    }
  } catch (...) {
    DropResults();
    throw;
  }
  if (ExecMode == 0) FinishOpen();
}

// A nested page is judged by its OpenList, not by its queries: while that list has entries it
// holds its parent back, even if no query is busy.
bool TMDPageDataSet::Running(TMDPageSubDataSet& dataSet) {
  auto* nested = dynamic_cast<TMDPageDataSet*>(&dataSet);
  return nested ? !nested->OpenList.empty() : dataSet.IsBusy();
}

// Called at each background completion. An error starts the finishing step at once; otherwise the
// last query to complete does. With three queries running, the first two completions return early
// and the third goes on. Derived sub-datasets are not waited for, as they have no query of their
// own.
void TMDPageDataSet::AsyncDone(TkuvCustomMethodView& view) {
  // Late completions after a failure has started the finishing step.
  if (OpenList.empty() || finish_pending_) return;
  if (view.GetHasError() && view.ExecMode == 1) {
    LogWrite(kAsyncErrorLevel, "AsyncError:" + view.GetErrorText(), "LOG");
    ErrorText = view.GetErrorText();
  } else if (std::any_of(OpenList.begin(), OpenList.end(), [](TMDPageSubDataSet* sub) {
               return sub->DerivePlan.Items.empty() && Running(*sub);
             })) {
    return;
  }
  // Set before finishing starts, so that further completions return at the top and the step is
  // started once per run.
  finish_pending_ = true;
  // OpenAll makes a window only for a page without a parent, so a nested page finishes directly.
  if (ParentDataSet) {
    FinishOpen();
    return;
  }
  PostMessage(MessageWindow->Handle(), RefreshFinishMessage(), 0, 0);
}

// Called from the window procedure, where no caller of the page is waiting for an exception, so
// the failure is logged instead of raised.
void TMDPageDataSet::FinishFromQueue() {
  try {
    FinishOpen();
  } catch (const Exception& e) {
    LogWrite(kAsyncErrorLevel, e.Message(), "LOG");
  }
}

}  // namespace kuv::Reports
