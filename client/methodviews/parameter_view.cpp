/*
 * Presents the parameters of a bound method view by asking that view for its recordset, name and
 * lookup views; unbound, it falls back on a recordset built at first use. SetMethodView,
 * MethodViewFreed and the destructor each leave the bound view before closing.
 */
#include "client/methodviews/parameter_view.h"

#include "client/methodviews/method_view.h"
#include "platform/core/stream.h"

namespace kuv {

TkuvParamsView::TkuvParamsView() = default;

TkuvParamsView::~TkuvParamsView() {
  Leave();
  Close();
}

void TkuvParamsView::Leave() {
  // Only a TkuvMethodView keeps a list to be removed from; another kind of view is simply
  // forgotten.
  if (auto* methodView = dynamic_cast<TkuvMethodView*>(method_view_)) methodView->RemoveParamsView(this);
  method_view_ = nullptr;
}

void TkuvParamsView::SetMethodView(TkuvCustomMethodView* view) {
  // Bound to itself, GetTransaction would call itself without end.
  if (view == method_view_ || view == this) return;
  Leave();
  Close();
  method_view_ = view;
  if (auto* methodView = dynamic_cast<TkuvMethodView*>(view)) methodView->AddParamsView(this);
  Close();
  // Marks the field definitions as outdated, as those held so far describe the previous view's
  // parameters.
  FieldDefs().SetUpdated(false);
}

void TkuvParamsView::MethodViewFreed() {
  Leave();
  Close();
}

TkuvRecordset* TkuvParamsView::GetResultRecordset() {
  if (method_view_) return method_view_->GetParamsRecordset();
  if (!own_) own_ = TkuvRecordset::CreateFromStream(std::make_unique<TMemoryStream>());
  if (own_->DefinitionName() != GetTransaction()) {
    own_->SetApplyInterfaceExtensions(1);
    own_->SetDefinitionName(GetTransaction());
  }
  return own_.get();
}

const std::string& TkuvParamsView::GetTransaction() const {
  static const std::string none;
  return method_view_ ? method_view_->GetTransaction() : none;
}

bool TkuvParamsView::GetTypedRecordsets() { return method_view_ && method_view_->GetTypedRecordsets(); }

std::unique_ptr<TkuvCustomMethodView> TkuvParamsView::CreateLookupView(const std::string& transaction,
                                                                     std::string& keyField, std::string& displayCode,
                                                                     std::string& displayField,
                                                                     std::string& dataField) {
  return method_view_ ? method_view_->CreateLookupView(transaction, keyField, displayCode, displayField, dataField)
                      : nullptr;
}

}  // namespace kuv
