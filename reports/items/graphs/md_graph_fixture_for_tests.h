#pragma once
// What the chart item's tests share: the factories (the model's, the
// tests' and the chart's) and the Metro theme registered once, a chart
// on a master page, and items appended to its lists.
#include <mutex>
#include <string>

#include "reports/items/graphs/md_graph_factory.h"
#include "reports/items/graphs/md_graph_layout.h"
#include "reports/items/graphs/report_chart_themes.h"
#include "reports/model/md_page_fixture_for_tests.h"

namespace kuv::Reports::Testing {

inline void RegisterGraphTestFactories() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPageTestFactories();
    RegisterReportChartThemes();
    RegisterPageItemFactory(std::make_unique<TMDGraphFactory>());
  });
}

inline TMDCustomDataItem& AddGraphItem(TMDDataItemList& list, const std::string& expression,
                                       const std::string& caption) {
  TMDCustomDataItem& item = *list.AddNew();
  const IntfPtr<IMDDataItem> hold(&item);  // the chart may take it out again
  item.SetExpression(expression);
  item.SetCaption(caption);
  return item;
}

// A chart made by the page's factories, held by the test.
class GraphTest : public PageTest {
 protected:
  void SetUp() override {
    RegisterGraphTestFactories();
    PageTest::SetUp();
    item = page->AddItemOfType("base.graph");
    graph = dynamic_cast<TMDGraphLayout*>(item->GetObject());
    ASSERT_NE(graph, nullptr);
  }
  void TearDown() override { item.reset(); }

  IntfPtr<IMDPageItem> item;
  TMDGraphLayout* graph = nullptr;
};

}  // namespace kuv::Reports::Testing
