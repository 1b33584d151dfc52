#pragma once
// TMDPDFRenderer: the document renderer whose output is a PDF file. It
// lays the report out into the preview's pages exactly as the native page
// output does, then exports those pages as PDF (our own writer, fonts
// referenced and not embedded, content deflated), calling the progress
// callback once per exported page. The format name stays "gmprint".
#include "reports/rendering/md_doc_renderer.h"

namespace kuv::Reports {

class TMDPDFRenderer : public TMDDocRenderer {
 public:
  using TMDDocRenderer::TMDDocRenderer;
  // One complete PDF document into output; the preview keeps its pages
  // (its drill map numbers their cells but keeps no entries).
  void Render(TStream& output) override;
  // A rowset owning a full copy of the report's root rows: it stays valid
  // after the renderer is freed.
  IntfPtr<IInterface> GetRawData() override;
};

}  // namespace kuv::Reports
