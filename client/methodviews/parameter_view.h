#pragma once
// TkuvParamsView: the parameter recordset of a method view shown as a data
// set, so that a parameter form edits the parameters with data-aware
// controls; what it posts is what the method view's next Execute sends.
// Bound to a TkuvMethodView it joins the view's list of parameter views,
// which closes and opens it around a renaming and on every change of the
// parameter recordset. Without a method view it shows a recordset of its own.
#include <memory>
#include <string>

#include "client/methodviews/custom_method_view.h"

namespace kuv {

class TkuvParamsView : public TkuvCustomMethodView {
 public:
  TkuvParamsView();
  ~TkuvParamsView() override;

  TkuvCustomMethodView* MethodView() const { return method_view_; }
  // Ignores the same view and the view itself; leaves the previous one and binds the new one.
  void SetMethodView(TkuvCustomMethodView* view);
  // The bound method view is being freed: leave it, close and unbind.
  void MethodViewFreed();

  TkuvRecordset* GetResultRecordset() override;
  const std::string& GetTransaction() const override;
  bool GetTypedRecordsets() override;
  std::unique_ptr<TkuvCustomMethodView> CreateLookupView(const std::string& transaction, std::string& keyField,
                                                         std::string& displayCode, std::string& displayField,
                                                         std::string& dataField) override;

 private:
  void Leave();

  TkuvCustomMethodView* method_view_ = nullptr;
  std::unique_ptr<TkuvRecordset> own_;
};

}  // namespace kuv
