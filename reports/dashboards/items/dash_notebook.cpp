/*
 * Holds a pager whose child controls are the pages and derives the tabs from them, so the tabs can
 * be thrown away and rebuilt at any time. Reading creates the pages hidden, with loadingPages_
 * holding back RebuildTabs until the last one is in. A tab's click goes to SelectPage, which
 * builds a page from its stored element the first time and opens it if opened_ is set. DoOpen sets
 * that flag and opens the active page alone.
 */
#include "reports/dashboards/items/dash_notebook.h"

#include "client/ui/pager.h"
#include "reports/dashboards/items/dash_notebook_page.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/model/interfaced_object_list.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

TMDODashNotebook::TMDODashNotebook(TComponent* owner) : TMDODashPanel(owner) {
  pager_ = Own(std::make_unique<TPager>());
  pager_->SetParent(this);
  pager_->SetAlign(TAlign::alClient);
  pager_->SetAutoFreeItemData(false);
  pager_->SetSelectPageByTab(false);
  if (dynamic_cast<TMDODashNotebookPage*>(owner)) {
    pager_->SetStyle(TPagerStyle::psRoundFlat);
  } else {
    pager_->SetStyle(TPagerStyle::psRoundFlatVert);
    SetStyle(TdmPanelStyle::psHeader);
  }
}

TMDODashNotebook::~TMDODashNotebook() {
  // Sets the state that RebuildTabs tests, so no tabs are made again while the notebook goes down.
  Destroying();
  // The tabs' handlers call into the notebook: they go first.
  pager_->Selectors().Clear();
}

// Gives nullptr for a tab whose page is no notebook page; only an index out of range raises.
TMDODashNotebookPage* TMDODashNotebook::GetPage(int32_t index) const {
  if (index < 0 || index >= pager_->Selectors().Count()) RaiseListIndexError(index);
  return dynamic_cast<TMDODashNotebookPage*>(pager_->Selectors().Items(index)->Page());
}

void TMDODashNotebook::RebuildTabs() {
  if (loadingPages_ || !pager_ || (ComponentState() & csDestroying)) return;
  TSelectors& tabs = pager_->Selectors();
  tabs.Clear();
  tabs.BeginUpdate();
  try {
    for (int i = 0; i < pager_->ControlCount(); ++i)
      if (auto* page = dynamic_cast<TMDODashNotebookPage*>(pager_->Controls(i))) {
        TSelector* tab = tabs.Add();
        tab->SetCaption(page->Caption());
        tab->SetPage(page);
      }
  } catch (...) {
    tabs.EndUpdate();
    throw;
  }
  tabs.EndUpdate();
  // Selecting the first tab shows its page; only a click reads it.
  if (tabs.Count() > 0) tabs.Items(0)->SetSelected(true);
  // The handlers are attached after the selection above, so it cannot reach SelectPage through
  // them. Each holds its tab's pointer, which is good until the next Clear.
  for (int i = 0; i < tabs.Count(); ++i) {
    TSelector* tab = tabs.Items(i);
    tab->OnClick = [this, tab](TControl*) { SelectPage(*tab); };
  }
}

// Only the caption changes: the tab whose click may be reading the page stays.
void TMDODashNotebook::PageCaptionChanged(TMDODashNotebookPage& page) {
  TSelectors& tabs = pager_->Selectors();
  for (int i = 0; i < tabs.Count(); ++i)
    if (tabs.Items(i)->Page() == &page) tabs.Items(i)->SetCaption(page.Caption());
}

void TMDODashNotebook::SelectPage(TSelector& tab) {
  auto* page = dynamic_cast<TMDODashNotebookPage*>(tab.Page());
  if (!page) return;
  const IntfPtr<IMDPageItem> item = ComponentAs<IMDPageItem>(page);
  if (page->Loaded()) {
    page->SelectPageItemChain(*page, item.get(), 0);
  } else {
    // The page stays hidden while its items are built and prepared, and shows only once the
    // selection is done.
    page->SetVisible(false);
    page->LoadStoredElement();
    page->TMDODashboard::Prepare();
    page->SelectPageItemChain(*page, item.get(), 0);
    page->SetVisible(true);
    // The mode is only ever switched off here; under a live document the page keeps the mode it
    // has.
    if (const TMDODashboard* document = GetDashboard(); document && !document->GetLiveMode()) page->SetLiveMode(false);
  }
  if (opened_ && !page->IsOpened()) page->Open();
}

void TMDODashNotebook::DoOpen() {
  opened_ = true;
  // With no tab selected this is null, matches no tab, and every page is closed.
  const TSelector* active = pager_->SelectedSelector();
  for (int i = 0; i < pager_->Selectors().Count(); ++i) {
    TMDODashNotebookPage* page = GetPage(i);
    if (!page) continue;
    if (pager_->Selectors().Items(i) == active) page->Open();
    else page->Close();
  }
}

void TMDODashNotebook::DoClose() {
  TMDODashPanel::DoClose();
  opened_ = false;
}

void TMDODashNotebook::SaveToXML(TXmlElement element) {
  TMDODashPanel::SaveToXML(element);
  const TXmlElement pages = element.AppendElement("pages");
  for (int i = 0; i < pager_->Selectors().Count(); ++i)
    if (TMDODashNotebookPage* page = GetPage(i)) page->SaveToXML(pages.AppendElement(page->GetElementName()));
}

void TMDODashNotebook::LoadFromXML(TXmlElement element) {
  TMDODashPanel::LoadFromXML(element);
  const TXmlElement pages = FindChildElement(element, "pages");
  if (!pages) return;
  loadingPages_ = true;
  try {
    for (TXmlElement child = pages.FirstChildElement(); child; child = child.NextSiblingElement()) {
      TMDODashNotebookPage* page = pager_->Own(std::make_unique<TMDODashNotebookPage>());
      page->SetVisible(false);
      page->SetParent(pager_);
      page->SetAlign(TAlign::alClient);
      page->LoadFromXML(child);
    }
  } catch (...) {
    // Pages are put on the pager before they are read, so if the third of five fails, three are
    // there to get tabs before the error goes on.
    loadingPages_ = false;
    RebuildTabs();
    throw;
  }
  loadingPages_ = false;
  RebuildTabs();
}

}  // namespace kuv::Reports
