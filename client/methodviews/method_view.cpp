/*
 * Ties a result recordset, a parameter record and the parameter views showing that record into one
 * method view. The result is either created on first demand or handed in, and result_ points to it
 * in both cases. Replacing the transaction or the parameter record closes the parameter views
 * first and reopens those that were open. Execute copies the view's settings into the result's
 * tags before running, and a master data set can feed the parameters and cause a refresh.
 */
#include "client/methodviews/method_view.h"

#include <algorithm>

#include "client/methodviews/parameter_view.h"
#include "platform/core/stream.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/objects/main_thread.h"

namespace kuv {

TkuvMethodView::TkuvMethodView() = default;

TkuvMethodView::~TkuvMethodView() {
  // The loop walks a copy, so a view that calls RemoveParamsView meanwhile cannot upset it.
  for (TkuvParamsView* view : std::vector<TkuvParamsView*>(params_views_)) view->MethodViewFreed();
  MasterLink().SetDataSource(nullptr);
  Close();
  ReleaseResult();
}

void TkuvMethodView::ReleaseResult() {
  // A recordset made here is freed by own_result_, so deleting it by hand too would free it twice.
  // One handed in is deleted only under OwnsRecordset; otherwise it stays with its giver.
  if (result_ != own_result_.get() && OwnsRecordset) delete result_;
  own_result_.reset();
  result_ = nullptr;
}

TkuvRecordset* TkuvMethodView::GetResultRecordset() {
  if (!result_) {
    auto created = std::make_unique<TkuvClientRecordset>();
    // Named after the transaction, it takes the result-field definitions.
    created->SetResultDefinitions(true);
    result_ = created.get();
    own_result_ = std::move(created);
  }
  return result_;
}

void TkuvMethodView::SetClientRecordset(TkuvRecordset* recordset) {
  Close();
  // Without this return, handing in the recordset already held could free it in ReleaseResult and
  // then store the dangling pointer.
  if (recordset == result_) return;
  ReleaseResult();
  result_ = recordset;
  // Rows handed over without a name of their own (a pass-through query's)
  // keep the view's transaction: naming them would reload their fields from
  // that interface's definitions.
  if (result_ && result_->DefinitionName().empty() && !GetTransaction().empty())
    FieldDefs().SetUpdated(false);
  else if (result_)
    StoreTransactionName(result_->DefinitionName());
}

void TkuvMethodView::SetTransaction(const std::string& name) {
  if (NameUnchanged(name)) return;
  const std::vector<TkuvParamsView*> reopen = CloseParamsViews();
  StoreTransactionName(name);
  if (!params_) {
    params_ = TkuvRecordset::CreateFromStream(std::make_unique<TMemoryStream>());
    HookParamsChange();
  }
  // While designing, a name the registry does not know is still stored, but no parameter
  // definitions are asked for it.
  if (!name.empty() && !(Designing && !KuvInterfacesInstance().Exists(name))) {
    params_->SetApplyInterfaceExtensions(1);
    params_->SetDefinitionName(GetResultRecordset()->DefinitionName());
  }
  params_->Clear();
  OpenParamsViews(reopen);
}

void TkuvMethodView::SetParamsRecordset(std::unique_ptr<TkuvRecordset> params) {
  // The views are closed while the old record still exists, since the assignment below lets go of
  // it.
  const std::vector<TkuvParamsView*> reopen = CloseParamsViews();
  params_ = std::move(params);
  // The change callback sits on the recordset, so each new one must be hooked again; a null record
  // is simply not hooked.
  HookParamsChange();
  OpenParamsViews(reopen);
}

void TkuvMethodView::AddParamsView(TkuvParamsView* view) {
  if (std::find(params_views_.begin(), params_views_.end(), view) == params_views_.end()) params_views_.push_back(view);
}

void TkuvMethodView::RemoveParamsView(TkuvParamsView* view) {
  params_views_.erase(std::remove(params_views_.begin(), params_views_.end(), view), params_views_.end());
}

// Closes every parameter view but returns only those that were active, so OpenParamsViews does not
// open one that was closed before. Marking the field definitions as not updated has them read anew
// from the changed record.
std::vector<TkuvParamsView*> TkuvMethodView::CloseParamsViews() {
  std::vector<TkuvParamsView*> open;
  for (TkuvParamsView* view : params_views_) {
    if (view->Active()) open.push_back(view);
    view->Close();
    view->FieldDefs().SetUpdated(false);
  }
  return open;
}

void TkuvMethodView::OpenParamsViews(const std::vector<TkuvParamsView*>& views) {
  for (TkuvParamsView* view : views) view->Open();
}

void TkuvMethodView::HookParamsChange() {
  if (params_) params_->SetOnSchemaChanged([this](TkuvRecordset&) { ParamsChanged(); });
}

void TkuvMethodView::ParamsChanged() {
  for (TkuvParamsView* view : params_views_) {
    // A closed view has nothing to show again, and one that is executing must not be closed under
    // its own run.
    if (!view->Active() || view->Executing()) continue;
    view->Close();
    view->Open();
  }
}

void TkuvMethodView::Execute() {
  TkuvRecordset* rs = GetResultRecordset();
  TkuvTagBag& tags = rs->Tags();
  // The tags are written on each run, so a property changed between two runs counts from the next
  // one.
  tags.SetTag("SERVER_FILTER", ServerFilter);
  tags.SetTag("KUVRESULT/DYNAMIC/1.0", GetDynamic() ? "1" : "0");
  tags.SetTag("KUVREQUEST/CACHETYPE/1.0", std::to_string(static_cast<int>(CacheType)));
  tags.SetTag("KUVREQUEST/CACHETAG/1.0", CacheTag);
  tags.SetTag("KUVREQUEST/DESCRIPTION/1.0", Description);
  tags.SetTag("KUVREQUEST/INTENT/1.0", std::to_string(Intent));
  if (auto* client = dynamic_cast<TkuvClientRecordset*>(rs)) client->SetServerAddress(Server);
  ExecuteSteps();
}

bool TkuvMethodView::IsBusy() {
  // Looks at result_ directly, so asking does not create a recordset; none, or one of another
  // kind, counts as not busy.
  auto* client = dynamic_cast<TkuvClientRecordset*>(result_);
  return client && client->PendingCalls() > 0;
}

void TkuvMethodView::CancelExecute(bool wait) {
  if (!result_) return;
  result_->CancelRequest();
  while (wait && IsBusy()) CheckSynchronize(10);
}

// The string arguments are left as the caller passed them; only the server and the transaction are
// set on the new view.
std::unique_ptr<TkuvCustomMethodView> TkuvMethodView::CreateLookupView(const std::string& transaction, std::string&,
                                                                     std::string&, std::string&, std::string&) {
  auto view = std::make_unique<TkuvMethodView>();
  view->Server = Server;  // the lookup asks the form's server
  view->SetTransaction(transaction);
  return view;
}

int32_t TkuvMethodView::ParamIndex(const std::string& name) {
  // Before any parameter record exists the index is -1 too, so that case ends in the same error as
  // an unknown name.
  int32_t index = params_ ? params_->FieldIndex(name) : -1;
  if (index < 0) DatabaseError("Parameter " + name + " not found in " + GetTransaction());
  return index;
}

void TkuvMethodView::SetParam(const std::string& name, const Variant& value) { SetParamValue(ParamIndex(name), value); }

Variant TkuvMethodView::GetParam(const std::string& name) { return GetParamValue(ParamIndex(name)); }

// Parameters without a master field of their name keep their value, and with no master nothing is
// copied.
void TkuvMethodView::MasterActivated(TMVDataLink& link) {
  TDataSet* master = link.DataSet();
  for (int32_t i = 0; master && i < ParamCount(); ++i)
    if (TField* field = master->FindField(ParamSymbolDef(i).Name())) SetParamValue(i, field->AsVariant());
}

void TkuvMethodView::MasterRecordChanged(TMVDataLink& link, TField* field) {
  // A given field means a single field changed; only a change of the whole record copies the
  // parameters and refreshes.
  if (field) return;
  MasterActivated(link);
  RefreshView();
}

}  // namespace kuv
