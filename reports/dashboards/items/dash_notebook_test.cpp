// The notebook item: pages read lazily, tabs rebuilt from the pages,
// selecting a page for the first time, opening only the active page and
// writing pages never shown in full.
#include <gtest/gtest.h>

#include "client/ui/pager.h"
#include "reports/dashboards/items/dash_notebook.h"
#include "reports/dashboards/items/dash_notebook_page.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/dashboard_sample_for_tests.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;

// Two pages, the second written under the notebook's own name as older
// writers did; each page holds one item.
constexpr const char* kNotebook =
    R"(<dash.notebook caption="Abas" name="Abas"><contextlinks/><pages>)"
    R"(<dash.notebook.page caption="Vendas"><register guid="{1}" description="" path=""/><bodytable><tr height="0">)"
    R"(<td width="100" datacols="1"><dash.document caption="Mapa" name="Mapa"/></td></tr></bodytable></dash.notebook.page>)"
    R"(<dash.notebook caption="Metas"><register guid="{2}" description="" path=""/><bodytable><tr height="0">)"
    R"(<td width="100" datacols="1"><dash.document caption="Meta" name="Meta"/></td></tr></bodytable></dash.notebook>)"
    R"(</pages></dash.notebook>)";

// Adds a notebook to the fixture's dashboard and reads it from text. Load must come first in every
// test, since Tab and the notebook pointer depend on it.
class NotebookTest : public Testing::DataViewTest {
 protected:
  NotebookTest() { Testing::StartDashboardItemsOnce(); }
  // Each call adds another notebook item and points the member at the newest one.
  TMDODashNotebook& Load(const std::string& text) {
    notebook = dynamic_cast<TMDODashNotebook*>(dashboard.AddItemOfType("dash.notebook")->GetObject());
    xml.LoadMemory(text);
    notebook->LoadFromXML(xml.DocumentElement());
    return *notebook;
  }
  TSelector& Tab(int i) { return *notebook->Pager().Selectors().Items(i); }

  TMDODashNotebook* notebook = nullptr;
  // A member and not a local of Load, so the document outlives the call while pages still wait to
  // be read from their elements.
  TxpObjModelEx xml;
};

TEST_F(NotebookTest, PagesOfAnyElementNameLoadAsTabsAndWaitForTheirFirstSelection) {
  Load(kNotebook);
  ASSERT_EQ(notebook->Pager().Selectors().Count(), 2);
  EXPECT_EQ(Tab(0).Caption(), "Vendas");
  EXPECT_EQ(Tab(1).Caption(), "Metas");
  EXPECT_TRUE(Tab(0).Selected());
  EXPECT_TRUE(notebook->GetPage(0)->Visible());
  // Reading hides every page, and only the first tab's selection shows one again.
  EXPECT_FALSE(notebook->GetPage(1)->Visible());
  for (int i = 0; i < 2; ++i) {
    // RebuildTabs selects the first tab before it attaches the click handlers, so even the visible
    // page is still unread.
    EXPECT_FALSE(notebook->GetPage(i)->Loaded()) << "selecting the first tab reads nothing";
    EXPECT_TRUE(notebook->GetPage(i)->HasStoredElement());
    EXPECT_EQ(FindComponentByName(notebook->GetPage(i), i == 0 ? "Mapa" : "Meta"), nullptr);
  }
  EXPECT_FALSE(notebook->HasOwnData());
  EXPECT_EQ(notebook->Pager().Style(), TPagerStyle::psRoundFlatVert);
  EXPECT_EQ(notebook->Style(), TdmPanelStyle::psHeader);
}

TEST_F(NotebookTest, ANotebookWithoutPagesHasNoTabs) {
  // Without a "pages" element the read returns before RebuildTabs, yet writing still appends an
  // empty "pages".
  Load(R"(<dash.notebook caption="Vazio" name="Vazio"/>)");
  EXPECT_EQ(notebook->Pager().Selectors().Count(), 0);
  EXPECT_EQ(SaveToXMLText(*notebook, "dash.notebook").find("<pages/>") != std::string::npos, true);
}

TEST_F(NotebookTest, APageNeverSelectedIsWrittenInFull) {
  Load(kNotebook);
  const std::string saved = SaveToXMLText(*notebook, "dash.notebook");
  // This page was read from an element named "dash.notebook" and is written under the name its
  // GetElementName gives.
  EXPECT_NE(saved.find(R"(<dash.notebook.page caption="Metas"><register guid="{2}")"), std::string::npos) << saved;
  EXPECT_NE(saved.find(R"(<dash.document caption="Meta" name="Meta">)"), std::string::npos) << saved;
  EXPECT_NE(saved.find(R"(<dash.notebook.page caption="Vendas">)"), std::string::npos);
  // Writing has a lasting effect: the page is built from its stored element and stays loaded
  // afterwards.
  EXPECT_TRUE(notebook->GetPage(1)->Loaded()) << "read before it was written";
}

TEST_F(NotebookTest, SelectingATabTheFirstTimeReadsItsPageInTheDocumentsMode) {
  Load(kNotebook);
  // Called directly in place of a click. It does not move the pager's own selection, which this
  // test does not need.
  notebook->SelectPage(Tab(1));
  TMDODashNotebookPage& page = *notebook->GetPage(1);
  EXPECT_TRUE(page.Loaded());
  EXPECT_NE(FindComponentByName(&page, "Meta"), nullptr);
  EXPECT_TRUE(page.Visible());
  // SelectPage passes the document's design mode on to the page after building it.
  EXPECT_FALSE(page.GetLiveMode()) << "the document is in design mode";
  EXPECT_FALSE(page.IsOpened()) << "the notebook is not open";
  EXPECT_FALSE(notebook->GetPage(0)->Loaded());
  // The new caption travels from CaptionChanged on the page to PageCaptionChanged on the notebook,
  // which finds the tab by its page.
  page.SetCaption("Metas do ano");
  EXPECT_EQ(Tab(1).Caption(), "Metas do ano") << "the tab follows its page";
}

TEST_F(NotebookTest, OpeningOpensOnlyTheActivePageAndAPageSelectedLaterOpensToo) {
  Load(kNotebook);
  // Page 0 is opened through DoOpen because RebuildTabs left its tab selected; no click was
  // needed.
  notebook->Open();
  EXPECT_TRUE(notebook->Opened());
  EXPECT_TRUE(notebook->GetPage(0)->IsOpened());
  EXPECT_FALSE(notebook->GetPage(1)->IsOpened());
  // Both calls are needed: SetSelected changes the active tab that DoOpen looks at, and SelectPage
  // does the click's work of reading the page and, as the notebook is open, opening it.
  Tab(1).SetSelected(true);
  notebook->SelectPage(Tab(1));
  EXPECT_TRUE(notebook->GetPage(1)->IsOpened());
  // SelectPage closes nothing, so page 0 is still open up to here. Opening again walks all tabs
  // and closes every page but the active one.
  notebook->Open();
  EXPECT_FALSE(notebook->GetPage(0)->IsOpened()) << "only the active page stays open";
  notebook->Close();
  EXPECT_FALSE(notebook->Opened());
  EXPECT_FALSE(notebook->GetPage(1)->IsOpened());
}

TEST_F(NotebookTest, ANotebookOnANotebookPageHasHorizontalTabs) {
  Load(R"(<dash.notebook name="Fora"><pages><dash.notebook.page caption="P"><bodytable><tr><td width="100">)"
       R"(<dash.notebook name="Dentro"/></td></tr></bodytable></dash.notebook.page></pages></dash.notebook>)");
  // The inner notebook does not exist until this call builds the page's items.
  notebook->SelectPage(Tab(0));
  TMDODashNotebookPage& page = *notebook->GetPage(0);
  auto* inner = dynamic_cast<TMDODashNotebook*>(FindComponentByName(&page, "Dentro"));
  ASSERT_NE(inner, nullptr);
  // The constructor picks this style when its owner is a notebook page, and on that branch it does
  // not set the header panel style either.
  EXPECT_EQ(inner->Pager().Style(), TPagerStyle::psRoundFlat);
  EXPECT_NE(inner->Style(), TdmPanelStyle::psHeader);
  EXPECT_FALSE(page.IsStandAlone());
}

}  // namespace
}  // namespace kuv::Reports
