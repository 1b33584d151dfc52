#pragma once
// TMDHTMLRenderer: a paginated report as positioned HTML. It lays the pages
// out as the native renderer does, then writes them through TPreviewHTML;
// its format name stays the native one ("gmprint").
#include "reports/rendering/md_doc_renderer.h"

namespace kuv::Reports {

class TMDHTMLRenderer : public TMDDocRenderer {
 public:
  using TMDDocRenderer::TMDDocRenderer;
  void Render(TStream& output) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDHTMLRenderer");
    TMDDocRenderer::AddClassNames(names);
  }
};

}  // namespace kuv::Reports
