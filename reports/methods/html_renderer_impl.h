#pragma once
// THtmlRendererImpl: an HTML template document ("mda.html") on its hidden
// form, over the server-bound universe, with its template renderer. The
// receiver expression (the scheduler's recipient address) becomes one more
// column of the query.
#include <string>

#include "dimmod/kuv_md_universe.h"
#include "platform/controls/form.h"
#include "platform/core/stream.h"
#include "reports/methods/report_run.h"

namespace kuv::Reports {

class TMDHtmlLayout;
class TMDOHtmlRenderer;

class THtmlRendererImpl : public TCustomRendererImpl {
 public:
  THtmlRendererImpl(TStream& document, const std::string& receiverExpression);
  IMDRenderer& GetRenderer() override;

 private:
  // Destroyed in reverse: the form frees renderer and template, then the universe goes.
  MDModel::TkuvMDUniverse universe_;
  TForm form_;
  TMDHtmlLayout* template_;
  TMDOHtmlRenderer* renderer_;
};

}  // namespace kuv::Reports
