/*
 * Writes a report as PDF by first building the preview's pages and then exporting them, and hands
 * out the report's root rows as a separate copy.
 */
#include "reports/rendering/md_pdf_renderer.h"

#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/pdf/pdf_export.h"
#include "reports/rendering/recordset_adapter.h"

namespace kuv::Reports {

void TMDPDFRenderer::Render(TStream& output) {
  KeepDrillMap = false;
  BuildPages();
  const std::string title = GetDocument() ? GetDocument()->CatalogItem.Name : std::string();
  ExportPdf(Preview->Pages(), title, output, [this] {
    // Looked up again on each call; no callback set is fine.
    if (TMDRenderCallback callback = GetCallback()) callback();
  });
}

IntfPtr<IInterface> TMDPDFRenderer::GetRawData() {
  TkuvRecordset* root = PageDataSet().GetResultRecordset();
  auto copy = std::make_unique<TkuvRecordset>();
  // Without root rows the caller still gets an adapter, over an empty recordset.
  if (root) {
    root->First();
    copy->CopyFrom(*root, false, true);
  }
  return IntfPtr<IkuvData>(new TkuvRecordsetAdapter(std::move(copy)));
}

}  // namespace kuv::Reports
