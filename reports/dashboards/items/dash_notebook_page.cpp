/*
 * Makes a dashboard usable as a notebook page: its reading is deferred and its caption changes
 * reach the tab.
 */
#include "reports/dashboards/items/dash_notebook_page.h"

#include "reports/dashboards/items/dash_notebook.h"

namespace kuv::Reports {

TMDODashNotebookPage::TMDODashNotebookPage() { SetStyle(TdmPanelStyle::psContent); }

void TMDODashNotebookPage::LoadFromXML(TXmlElement element) {
  // Set before the inherited read so that it applies to this element.
  DeferredLoad = true;
  TMDODashboard::LoadFromXML(element);
}

void TMDODashNotebookPage::CaptionChanged() {
  TMDODashboard::CaptionChanged();
  // The page's parent is the pager and the pager's parent the notebook; a page without them has no
  // tab to update.
  TWinControl* pager = Parent();
  if (auto* notebook = dynamic_cast<TMDODashNotebook*>(pager ? pager->Parent() : nullptr))
    notebook->PageCaptionChanged(*this);
}

}  // namespace kuv::Reports
