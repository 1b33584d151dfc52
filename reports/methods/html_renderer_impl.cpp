/*
 * Loads an HTML template document and builds the renderer that GetRenderer hands out.
 */
#include "reports/methods/html_renderer_impl.h"

#include "reports/rendering/template/md_html_template_renderer.h"

namespace kuv::Reports {

// form_ owns the template and the renderer; the members are plain pointers, valid as long as the
// form.
THtmlRendererImpl::THtmlRendererImpl(TStream& document, const std::string& receiverExpression)
    : template_(form_.Own(std::make_unique<TMDHtmlLayout>())) {
  template_->SetParent(&form_);
  template_->SetUniverse(&universe_);
  template_->LoadFromStream(document);
  template_->ReceiverExpression = receiverExpression;
  renderer_ = form_.Own(std::make_unique<TMDOHtmlRenderer>(*template_));
}

IMDRenderer& THtmlRendererImpl::GetRenderer() { return *renderer_; }

}  // namespace kuv::Reports
