/*
 * Relays the wrapped style's changes as the adapter's own, so one handler on the adapter hears
 * both style edits and condition edits.
 */
#include "reports/model/md_conditional_style.h"

namespace kuv::Reports {

TMDConditionalStyleAdapter::TMDConditionalStyleAdapter(TMDTextStyle* style, bool ownsStyle)
    : style_(style), ownsStyle_(ownsStyle) {
  style_->OnChange = [this](TMDBasicStyle&) { Changed(); };
}

TMDConditionalStyleAdapter::~TMDConditionalStyleAdapter() {
  // A style that outlives the adapter must lose the handler, which captures this.
  if (ownsStyle_)
    delete style_;
  else
    style_->OnChange = nullptr;
}

int32_t TMDConditionalStyleAdapter::QueryInterface(const TGUID& iid, void** obj) {
  if (style_->QueryInterface(iid, obj) == S_OK) return S_OK;
  return QueryFor<TMDConditionalStyleAdapter, IMDConditionalStyle>(this, iid, obj);
}

void TMDConditionalStyleAdapter::SetCondition(const std::string& condition) {
  condition_ = condition;
  Changed();
}

}  // namespace kuv::Reports
