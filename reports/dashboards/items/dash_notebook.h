#pragma once
// TMDODashNotebook ("dash.notebook"): a tab control whose pages are whole
// dashboards. Pages load lazily: a page keeps its element until its tab is
// selected for the first time, and only the active page queries when the
// notebook opens. A notebook on a notebook page has horizontal tabs; any
// other has vertical tabs on a header background.
//
// XML after the panel's content:
//   pages   one element per tab, in order, "dash.notebook.page"; reading
//           takes every child element whatever its name
#include <string>

#include "reports/dashboards/items/dash_panel.h"

namespace kuv {
class TPager;
class TSelector;
}  // namespace kuv

namespace kuv::Reports {

class TMDODashNotebookPage;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashNotebook : public TMDODashPanel {
 public:
  explicit TMDODashNotebook(TComponent* owner);
  ~TMDODashNotebook() override;

  std::string GetTypeName() override { return "dash.notebook"; }
  // The pages hold the data; the notebook holds none of its own.
  bool HasOwnData() override { return false; }
  // Opens the active tab's page and closes every other one.
  void DoOpen() override;
  void DoClose() override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  TPager& Pager() const { return *pager_; }
  // The page of tab index; raises "List index out of bounds (<index>)".
  TMDODashNotebookPage* GetPage(int32_t index) const;
  // One tab per page of the pager, in child order, the first selected
  // (without selecting its page as a click does). Nothing while the pages
  // are being read.
  void RebuildTabs();
  // The page's tab takes its new caption and the tabs are laid out again.
  void PageCaptionChanged(TMDODashNotebookPage& page);
  // A tab's click: a page never shown is read, prepared and follows the
  // document's mode; it opens when the notebook is open.
  void SelectPage(TSelector& tab);
  bool Opened() const { return opened_; }
  bool LoadingPages() const { return loadingPages_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashNotebook");
    TMDODashPanel::AddClassNames(names);
  }

 private:
  TPager* pager_ = nullptr;
  bool opened_ = false;
  bool loadingPages_ = false;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
