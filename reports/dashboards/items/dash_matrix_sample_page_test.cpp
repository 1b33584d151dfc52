// The sample portal page of the matrix items (samples/portal/portal_matrizes.xml):
// every kind is read from the file with what makes it that kind, a matrix
// on a portal page shows the light grid, and the page writes what it read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "reports/dashboards/items/dash_kpi_table_view.h"
#include "reports/dashboards/items/dash_matrix_card_view.h"
#include "reports/dashboards/items/dash_matrix_chart_view.h"
#include "reports/dashboards/items/dash_matrix_grids.h"
#include "reports/dashboards/items/dash_matrix_list_view.h"
#include "reports/dashboards/items/dash_matrix_samples.h"
#include "reports/dashboards/items/dash_page.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

// Without KUV_SOURCE_DIR the path starts at the working directory. A file that cannot be opened
// gives an empty string, not an exception.
std::string SamplePage() {
  const char* source = std::getenv("KUV_SOURCE_DIR");
  std::ifstream file(std::string(source ? source : ".") + "/samples/portal/portal_matrizes.xml", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class MatrixSamplePageTest : public Testing::DataViewTest {
 protected:
  MatrixSamplePageTest() {
    Testing::StartDashboardItemsOnce();
    AddSampleKPIs(universe);
  }
  void Load(TMDODashPage& page, const std::string& text) {
    page.SetUniverse(&universe);
    // Both flags are off before the items are read, so a test decides itself when an item is
    // prepared.
    page.AutoRefresh = false;
    page.AsyncQueries = false;
    MDModel::TxpObjModelEx stored;
    stored.LoadMemory(text);
    page.LoadFromXML(stored.DocumentElement());
  }
  // A class derived from Item passes too. Another kind throws with the item's index, so the test
  // fails with a message instead of using a null pointer.
  template <class Item>
  Item& ItemOf(TMDODashPage& page, int32_t index) {
    Item* item = dynamic_cast<Item*>(page.Items().Get(index)->GetObject());
    if (!item) throw std::runtime_error("item " + std::to_string(index) + " is of another kind");
    return *item;
  }
  // The expressions come in query order, so comparing the whole list also checks the order in
  // which the members were added.
  static std::vector<std::string> Members(TMDODashDataView& view) {
    std::vector<std::string> members;
    for (int i = 0; i < view.Query().GetMemberCount(); ++i) members.push_back(view.Query().GetMember(i).RawExpression);
    return members;
  }
};

TEST_F(MatrixSamplePageTest, EveryMatrixKindIsReadAndTheMatrixUsesTheLightGrid) {
  const std::string text = SamplePage();
  // Stops the test here when the sample file was not found, before the page is read from nothing.
  ASSERT_FALSE(text.empty());
  TMDODashPage page;
  Load(page, text);
  std::vector<std::string> names;
  for (int32_t i = 0; i < page.ViewletCount(); ++i) names.push_back(page.Items().Get(i)->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"MatrizUF", "FichaUF", "KPIsVendas", "ListaClientes", "GraficoUF"}));

  auto& matrix = ItemOf<TMDODashMatrixView>(page, 0);
  // typeid asks for exactly this class, where a dynamic_cast would also accept a class derived
  // from it.
  EXPECT_EQ(typeid(*matrix.Grid()), typeid(TMDODashMatrixLight)) << "a portal page's matrices are light";
  ASSERT_EQ(matrix.RowsItems().Count(), 2);
  auto* sparkline = dynamic_cast<TMDTableLayoutSparklineItem*>(matrix.RowsItems().Item(1));
  ASSERT_NE(sparkline, nullptr);
  EXPECT_EQ(sparkline->Section(ssSeries).Item(0)->GetExpression(), "data.mes");
  matrix.Prepare();
  // BuildAreaCubes makes one area query for each sparkline column, and the rows hold one sparkline
  // item.
  EXPECT_EQ(matrix.AreaQueries().size(), 1u) << "the sparkline's area query";

  EXPECT_EQ(typeid(*ItemOf<TMDODashMatrixCardView>(page, 1).Grid()), typeid(TMDODashMatrixTitle));
  auto& kpis = ItemOf<TMDODashKPITableView>(page, 2);
  kpis.Prepare();
  // Two KPIs give four members, the target before the value in each pair.
  EXPECT_EQ(Members(kpis),
            (std::vector<std::string>{"faturamento.target", "faturamento.value", "ticket.target", "ticket.value"}));
  EXPECT_EQ(typeid(*ItemOf<TMDODashMatrixListView>(page, 3).Grid()), typeid(TMDODashMatrixLight));
  auto& chart = ItemOf<TMDODashMatrixChartView>(page, 4);
  ASSERT_EQ(chart.Legend()->Colors->Count(), 1);
  EXPECT_EQ(chart.Legend()->Colors->Item(0)->GetExpression(), "produto.categoria");
  EXPECT_EQ(typeid(*chart.Grid()), typeid(TMDODashMatrixGraph));
}

// The first save is the reference, not the sample file, so the file's own layout and attribute
// order do not matter. What the page writes has to survive a load and a second save unchanged.
TEST_F(MatrixSamplePageTest, TheSamplePageWritesWhatItReadAndReadsItBackTheSame) {
  TMDODashPage loaded;
  Load(loaded, SamplePage());
  const std::string saved = SaveToXMLText(loaded, "portal");
  TMDODashPage again;
  Load(again, saved);
  EXPECT_EQ(SaveToXMLText(again, "portal"), saved);
}

}  // namespace
}  // namespace kuv::Reports
