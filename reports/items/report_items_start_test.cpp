/*
 * Checks what the start routine leaves in the registries and that the page can make each
 * registered report item, directly or from a body table's XML. The fixture starts the units once
 * per process, so the tests share one set of registries. A test that stops the units must
 * therefore start them again before it ends.
 */
#include "reports/items/report_items_start.h"

#include <gtest/gtest.h>

#include "reports/items/md_flow_layout.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/textflow/md_text_flow_layout.h"
#include "dimmod/kuv_xml_dom.h"
#include "platform/charts/chart_theme.h"
#include "platform/text/cp1252.h"
#include "reports/items/graphs/md_graph_layout.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_body_row.h"
#include "reports/model/md_page_item_factory.h"

namespace kuv::Reports {
namespace {

using Testing::ErrorOf;
using Testing::ReportItemsTest;

TEST_F(ReportItemsTest, FactoriesFollowTheModelsInUnitOrder) {
  struct TRow {
    std::string group;
    int kind;
    std::string element, caption;
  };
  const TRow expected[] = {
      {"", 0, "base.page", ""},  // the model's two: only their names are looked at
      {"", 6, "base.bodytable", ""},
      {"mda.report", 1, "base.table", "Tabela"},
      {"mda.report", 0, "base.flow", "Ficha"},
      {"mda.report", 2, "base.graph", std::string("Gráfico"_w)},
      {"mda.report", 5, "base.textflow", "Fluxo de Texto"},
  };
  // Must stop the test on a mismatch: the loop below indexes the expected rows by the registry's
  // count.
  ASSERT_EQ(PageItemFactoryCount(), int(std::size(expected)));
  for (int i = 0; i < PageItemFactoryCount(); ++i) {
    const TMDPageItemFactory& factory = PageItemFactory(i);
    EXPECT_EQ(factory.GetElementName(), expected[i].element);
    if (i < 2) continue;
    EXPECT_EQ(factory.GetGroupName(), expected[i].group);
    EXPECT_EQ(factory.GetKind(), expected[i].kind);
    EXPECT_EQ(factory.GetCaption(), expected[i].caption);
  }
}

TEST_F(ReportItemsTest, TheMetroThemeIsRegisteredFirst) {
  ASSERT_GE(Charts::ChartThemeCount(), 1);
  EXPECT_EQ(Charts::ChartTheme(0).ClassName(), "TMetroTheme");
  // The lower-case name shows that themes are found whatever the case.
  EXPECT_NE(Charts::FindChartTheme("tmetrotheme"), nullptr);
}

TEST_F(ReportItemsTest, ItemsAreMadeByElementNameInAnyCase) {
  const IntfPtr<IMDPageItem> table = page->AddItemOfType("BASE.TABLE");
  EXPECT_NE(dynamic_cast<TMDTableLayout*>(table->GetObject()), nullptr);
  TMDFlowLayout& flow = NewItem<TMDFlowLayout>("BASE.FLOW");
  EXPECT_TRUE(flow.AutoHeight());
  // Parent and owner are checked apart: the item must be both placed in the page and owned by it.
  EXPECT_EQ(flow.Parent(), page);
  EXPECT_EQ(flow.Owner(), page);
  TMDTextFlowLayout& text = NewItem<TMDTextFlowLayout>("Base.TextFlow");
  EXPECT_EQ(text.GetTypeName(), "textflow");
  EXPECT_EQ(text.Parent(), page);
}

// A body-table cell names its item bare: "textflow" is read as "base.textflow".
TEST_F(ReportItemsTest, BodyTableCellsReadTheirItemsByBareName) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(
      "<bodytable><tr height=\"40\"><td width=\"50\"><textflow><content><![CDATA[{\\rtf1 x\\par}]]></content>"
      "</textflow></td><td width=\"50\"><flow/></td></tr></bodytable>");
  page->BodyTable().LoadFromXML(xml.DocumentElement());
  TMDBodyRow& row = page->BodyTable().Row(0);
  auto* text = dynamic_cast<TMDTextFlowLayout*>(row.GetCol(0)->GetItem()->GetObject());
  ASSERT_NE(text, nullptr);
  // The RTF in the cell's content has been converted: its text x and paragraph end come out as
  // HTML-like markup.
  EXPECT_EQ(text->DisplayText(), "<P>x<br>");
  EXPECT_NE(dynamic_cast<TMDFlowLayout*>(row.GetCol(1)->GetItem()->GetObject()), nullptr);
  xml.LoadMemory("<bodytable><tr><td width=\"100\"><graph/></td></tr></bodytable>");
  // The second load replaces the first table's content, so row 0 now holds the graph cell.
  page->BodyTable().LoadFromXML(xml.DocumentElement());
  EXPECT_NE(dynamic_cast<TMDGraphLayout*>(page->BodyTable().Row(0).GetCol(0)->GetItem()->GetObject()), nullptr);
}

TEST_F(ReportItemsTest, StopTakesOutOnlyTheItemsFactories) {
  StopReportItems();
  // The two left are the model's, base.page and base.bodytable.
  EXPECT_EQ(PageItemFactoryCount(), 2);
  EXPECT_EQ(Charts::ChartThemeCount(), 0);
  EXPECT_EQ(ErrorOf([&] { page->AddItemOfType("base.textflow"); }), "Item type base.textflow not supported");
  // Needed for the tests that follow, since the fixture's once flag will not run the start a
  // second time.
  StartReportItems();
  // Index 5 is the two model factories plus table, flow and graph, so the text flow is last again.
  EXPECT_EQ(PageItemFactory(5).GetElementName(), "base.textflow");
}

}  // namespace
}  // namespace kuv::Reports
