#pragma once
// TMDODashNotebookPage: one page of a notebook item, a whole dashboard. It
// keeps its element when read and builds its items only when its tab is
// first selected (or when it is written).
//
// XML: the dashboard's, in an element named "dash.notebook.page".
#include <string>

#include "reports/dashboards/items/dashboard.h"

namespace kuv::Reports {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashNotebookPage : public TMDODashboard {
 public:
  TMDODashNotebookPage();

  std::string GetElementName() override { return "dash.notebook.page"; }
  // Keeps the element for later.
  void LoadFromXML(TXmlElement element) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashNotebookPage");
    TMDODashboard::AddClassNames(names);
  }
  // The page's tab shows its caption.
  void CaptionChanged() override;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
