/*
 * Builds the pages in the preview, streams them out as HTML, then empties the preview.
 */
#include "reports/rendering/html/md_html_renderer.h"

#include "reports/rendering/html/html_preview.h"

namespace kuv::Reports {

void TMDHTMLRenderer::Render(TStream& output) {
  BuildPages();
  TPreviewHTML(*GetPreview()).SaveToStream(output);
  GetPreview()->Clear();
}

}  // namespace kuv::Reports
