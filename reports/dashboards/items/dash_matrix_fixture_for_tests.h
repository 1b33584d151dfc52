#pragma once
// Matrix items over the sample universe with a runner in place of the
// server: the main query and every area query is answered with fixed rows
// by member expression, and the grid's reloads are counted.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dimmod/kuv_xml_dom.h"
#include "reports/dashboards/items/dash_matrix_view.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/query_rows.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports::Testing {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
template <class View>
class TMatrixRunner : public TRunnerOf<View> {
 public:
  using TRunnerOf<View>::TRunnerOf;
  void ExecuteAreaQuery(TkuvMDQueryView& view) override {
    ++AreaRuns;
    AnswerQuery(view, AreaRows);
    if (view.OnRefreshDone) view.OnRefreshDone(view);
  }
  void BeforeReloadData() override { ++Reloads; }
  TRows AreaRows;
  int AreaRuns = 0;
  int Reloads = 0;
};
#pragma GCC diagnostic pop

class MatrixTest : public DataViewTest {
 protected:
  // Each item on a dashboard of its own, so that items of one test may share a name.
  template <class View = TMDODashMatrixView>
  TMatrixRunner<View>& NewMatrix(const std::string& xml) {
    auto& view = NewItem<TMatrixRunner<View>>();
    Load(view, xml);
    return view;
  }
  // On a new dashboard over the sample universe whose queries run at once.
  template <class Item>
  Item& NewItem() {
    TMDODashboard& owner = *dashboards_.emplace_back(std::make_unique<TMDODashboard>());
    owner.SetUniverse(&universe);
    owner.AutoRefresh = false;
    owner.AsyncQueries = false;
    owner.LightMatrix = LightMatrix;
    auto* item = owner.Own(std::make_unique<Item>(&owner));
    item->SetParent(&owner);
    return *item;
  }
  bool LightMatrix = false;
  std::vector<std::unique_ptr<TMDODashboard>> dashboards_;
  static void Load(IMDSerializable& item, const std::string& xml) {
    MDModel::TxpObjModelEx document;
    document.LoadMemory(xml);
    item.LoadFromXML(document.DocumentElement());
  }
};

}  // namespace kuv::Reports::Testing
