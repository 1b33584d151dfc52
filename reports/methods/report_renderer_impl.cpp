/*
 * Loads a paginated document and sets the renderer its output format calls for on top of it. The
 * universe is bound before the document is read, and the renderer is created on the loaded
 * document, so the steps of the constructor keep their order. The hidden form owns both objects;
 * the class keeps plain pointers to them.
 */
#include "reports/methods/report_renderer_impl.h"

#include <functional>

#include "dimmod/md_prompt.h"
#include "reports/methods/report_format.h"
#include "reports/model/md_pages_layout.h"
#include "reports/rendering/html/md_html_renderer.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_pdf_renderer.h"
#include "reports/rendering/raw/md_raw_renderer.h"

namespace kuv::Reports {
namespace {

// The renderers by output format name, in the order they are tried.
struct TRendererChoice {
  const char* Format;
  std::function<std::unique_ptr<TMDCustomRenderer>(TMDPagesLayout*)> Create;
};

const TRendererChoice kRendererChoices[] = {
    {"pdf", [](TMDPagesLayout* document) { return std::make_unique<TMDPDFRenderer>(document); }},
    {"html", [](TMDPagesLayout* document) { return std::make_unique<TMDHTMLRenderer>(document); }},
    {"xls", [](TMDPagesLayout* document) { return std::make_unique<TMDRawRenderer>(document); }},
};

// A format that matches no entry of the table is not refused: it gets the native renderer, which
// is told here to store its pages.
std::unique_ptr<TMDCustomRenderer> CreateRenderer(TMDPagesLayout* document, const std::string& format) {
  for (const TRendererChoice& choice : kRendererChoices)
    if (ReportFormatMatches(format, choice.Format)) return choice.Create(document);
  auto native = std::make_unique<TMDDocRenderer>(document);
  native->SetStorePages(true);
  return native;
}

}  // namespace

// The initialiser of document_ uses form_, so form_ must stay declared ahead of it in the class.
TReportRendererImpl::TReportRendererImpl(const TMDOCatalogItem& item, const MDModel::TMDSimpleFilterList* filters,
                                         TStream& document, const std::string& format)
    : document_(form_.Own(std::make_unique<TMDPagesLayout>())) {
  document_->SetParent(&form_);
  document_->SetUniverse(&universe_);
  document_->LoadFromStream(document);
  document_->CatalogItem = item;
  renderer_ = form_.Own(CreateRenderer(document_, format));
  if (filters) renderer_->Filters().Assign(*filters);
}

IMDRenderer& TReportRendererImpl::GetRenderer() { return *renderer_; }

}  // namespace kuv::Reports
