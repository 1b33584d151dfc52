#pragma once
// TReportRendererImpl: a paginated report ("mda.report") on its hidden form,
// over the server-bound universe, with the renderer the output format names
// (first match: "pdf", "html", "xls", else the native page stream, whose
// completed pages are serialised as they are made).
#include <string>

#include "dimmod/kuv_md_universe.h"
#include "platform/controls/form.h"
#include "platform/core/stream.h"
#include "reports/methods/report_run.h"

namespace kuv::Reports {

class TMDPagesLayout;
class TMDCustomRenderer;

class TReportRendererImpl : public TCustomRendererImpl {
 public:
  TReportRendererImpl(const TMDOCatalogItem& item, const MDModel::TMDSimpleFilterList* filters, TStream& document,
                      const std::string& format);
  IMDRenderer& GetRenderer() override;

 private:
  // Destroyed in reverse: the form frees renderer and document, then the universe goes.
  MDModel::TkuvMDUniverse universe_;
  TForm form_;
  TMDPagesLayout* document_;
  TMDCustomRenderer* renderer_ = nullptr;
};

}  // namespace kuv::Reports
