#pragma once
// TkuvMethodView: the method view that owns its parameter recordset and
// calls its transaction through a TkuvClientRecordset. Execute writes the
// request tags into the call's tag bag, in this order: "SERVER_FILTER",
// "KUVRESULT/DYNAMIC/1.0", "KUVREQUEST/CACHETYPE/1.0",
// "KUVREQUEST/CACHETAG/1.0", "KUVREQUEST/DESCRIPTION/1.0",
// "KUVREQUEST/INTENT/1.0".
#include <memory>
#include <string>
#include <vector>

#include "client/methodviews/custom_method_view.h"
#include "server/common/remote/client_recordset.h"

namespace kuv {

class TkuvParamsView;

class TkuvMethodView : public TkuvCustomMethodView {
 public:
  TkuvMethodView();
  ~TkuvMethodView() override;

  std::string ServerFilter;
  // The server part handed to the client recordset.
  std::string Server;
  uint8_t Intent = 0;
  // Whether the view frees a recordset handed to it (SetClientRecordset,
  // AssignRecordset) when it is replaced or the view is freed. A caller that
  // clears it keeps that recordset alive after the view. The recordset the
  // view creates for itself is always its own.
  bool OwnsRecordset = true;

  // True while the client recordset has an asynchronous call outstanding.
  bool IsBusy();
  // Cancels the outstanding call; with wait, processes the main thread's
  // queue until the view is no longer busy.
  void CancelExecute(bool wait);
  void SetParam(const std::string& name, const Variant& value);
  Variant GetParam(const std::string& name);
  // Closes the bound parameter views, adopts the recordset and opens them again.
  void SetParamsRecordset(std::unique_ptr<TkuvRecordset> params);
  // The parameter views bound to this view (parameter_view.h).
  void AddParamsView(TkuvParamsView* view);
  void RemoveParamsView(TkuvParamsView* view);

  void Execute() override;
  void SetTransaction(const std::string& name) override;
  void SetClientRecordset(TkuvRecordset* recordset) override;
  TkuvRecordset* GetResultRecordset() override;
  TkuvRecordset* GetParamsRecordset() override { return params_.get(); }
  void MasterRecordChanged(TMVDataLink& link, TField* field) override;
  void MasterActivated(TMVDataLink& link) override;
  // A new method view named after the transaction, on this view's server.
  std::unique_ptr<TkuvCustomMethodView> CreateLookupView(const std::string& transaction, std::string& keyField,
                                                         std::string& displayCode, std::string& displayField,
                                                         std::string& dataField) override;

 private:
  int32_t ParamIndex(const std::string& name);
  // Parameter views close before the parameter recordset changes; those
  // that were open open again after it.
  std::vector<TkuvParamsView*> CloseParamsViews();
  void OpenParamsViews(const std::vector<TkuvParamsView*>& views);
  void HookParamsChange();
  void ParamsChanged();
  std::vector<TkuvParamsView*> params_views_;

  // Frees the result recordset as OwnsRecordset says; none is left.
  void ReleaseResult();

  std::unique_ptr<TkuvRecordset> params_;
  // The result recordset: own_result_ when the view created it, else a handed one.
  TkuvRecordset* result_ = nullptr;
  std::unique_ptr<TkuvRecordset> own_result_;
};

}  // namespace kuv
