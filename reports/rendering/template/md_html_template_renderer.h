#pragma once
// TMDOHtmlRenderer: renders an HTML template document ("html"). It runs the
// one query of the template (a column per distinct macro expression, a
// measure member for an aggregate expression and a dimension member
// otherwise, and one more dimension member for the receiver expression)
// through the query view, which sends it to the server as the caller, and
// writes the rendered result (md_html_document.h). The pages are built
// where they are shown.
#include <memory>

#include "dimmod/md_processor.h"
#include "reports/query/md_query_view.h"
#include "reports/rendering/md_custom_renderer.h"
#include "reports/rendering/template/md_html_document.h"

namespace kuv::Reports {

class TMDOHtmlRenderer : public TMDCustomRenderer {
 public:
  // The template document is not owned.
  explicit TMDOHtmlRenderer(TMDHtmlLayout& templateDocument);
  ~TMDOHtmlRenderer() override;

  void SetParameters(TStream& promptInfo) override;
  // The query's parameters as the prompt information's parameters model,
  // with the universe's file name; no data areas.
  void GetParameterModel(TStream& promptInfo, bool customize) override;
  void Render(TStream& output) override;
  std::string GetFormatName() override { return "html"; }

  TkuvMDQueryView& QueryView() { return view_; }
  // The members of the template's macros and the receiver, with the
  // template's conditions, on a closed and unprepared view.
  void BuildQuery();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDOHtmlRenderer");
    TMDCustomRenderer::AddClassNames(names);
  }

 private:
  void LoadParamsModel();

  TMDHtmlLayout& template_;
  MDModel::TMDProcessor query_;
  TkuvMDQueryView view_;
  std::unique_ptr<TMDHtmlDocument> pages_;
};

}  // namespace kuv::Reports
