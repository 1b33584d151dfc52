// Stored dashboards read and written again: a dashboard saved, read back
// and saved once more writes the same bytes, with every item kept.
#include <gtest/gtest.h>

#include "dimmod/kuv_xml_dom.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/dashboard_sample_for_tests.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

class DashboardSamplesTest : public Testing::DataViewTest {
 protected:
  DashboardSamplesTest() { Testing::StartDashboardItemsOnce(); }
  // The text read into a new dashboard and written again.
  std::string Resaved(const std::string& text) {
    MDModel::TxpObjModelEx xml;
    xml.LoadMemory(text);
    TMDODashboard target;
    target.SetUniverse(&universe);
    target.LoadFromXML(xml.DocumentElement());
    return SaveToXMLText(target, "mdo.dashboard");
  }
  static size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

TEST_F(DashboardSamplesTest, SavedLoadedAndSavedAgainGivesTheSameBytes) {
  for (const int items : {1, 2, 7, 50}) {
    const std::string first = Resaved(Testing::SampleDashboardXml(items));
    EXPECT_EQ(Resaved(first), first) << items;
    EXPECT_EQ(Occurrences(first, "<dash.document "), static_cast<size_t>((items + 1) / 2 + 1)) << "the drill's too";
    EXPECT_EQ(Occurrences(first, "<dash.reference "), static_cast<size_t>(items / 2));
    EXPECT_EQ(Occurrences(first, "rightmember=\"period(3)\""), 1u) << "the nested period stays a period";
    EXPECT_EQ(Occurrences(first, "<navigate link=\"cliente.ficha&amp;UF=${carteira.uf}&amp;N=I4\"/>"),
              items > 4 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace kuv::Reports
