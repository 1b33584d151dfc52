#pragma once
// TPreviewHTML: the generated pages of a report preview as positioned HTML.
// Lines, texts, text boxes and rectangles drawn as polylines become
// division elements placed in pixels; other page objects are left out.
#include <string>

#include "platform/core/stream.h"
#include "reports/rendering/html/html_document.h"

namespace kuv {
class TGmPreview;
}

namespace kuv::Reports {

class TPreviewHTML {
 public:
  // The preview stays the caller's.
  explicit TPreviewHTML(TGmPreview& preview) : preview_(preview) {}
  // Converts the pages, then writes the document as lines ended by CR LF.
  void SaveToStream(TStream& stream);
  const Html::THtml& Document() const { return html_; }

 private:
  void ConvertPages();

  TGmPreview& preview_;
  Html::THtml html_;
};

}  // namespace kuv::Reports
