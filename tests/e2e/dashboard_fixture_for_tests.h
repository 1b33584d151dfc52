#pragma once
// A dashboard over the sample universe, opened by a client logged in as ana
// against the host over loopback; its queries run at once and it refreshes
// only when asked. Items are added as the test needs them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dimmod/kuv_md_universe.h"
#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/model/md_data_item.h"
#include "tests/e2e/sql_rows_for_tests.h"
#include "tests/e2e/universe_host_for_tests.h"

namespace kuv::test {

class TDashboardFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host_.Start(PROGRAMS_FOLDER, KUVSYSTEM_PATH); }
  static void TearDownTestSuite() { host_.Stop(); }
  void SetUp() override {
    LogClientInAs(Ana());
    universe_.LoadFromFile("quillomar.mdu");
    dashboard_.SetUniverse(&universe_);
    dashboard_.AsyncQueries = false;
    dashboard_.AutoRefresh = false;
  }
  void TearDown() override { LogClientInAs(Ana()); }

  Reports::TMDODashDataView& NewView(const std::string& name) {
    auto* view = dashboard_.Own(std::make_unique<Reports::TMDODashDataView>(&dashboard_));
    view->SetName(name);
    view->SetParent(&dashboard_);
    return *view;
  }
  static void Add(Reports::TMDODashDataView& view, const std::string& expression, MDModel::TMDOType type) {
    Reports::TMDCustomDataItem& item = *view.Items().AddNew();
    item.SetExpression(expression);
    item.SetExprType(type);
  }
  // What the administrator's SQL gives for the sales of each product category
  // in a state: the rows an item of category and sum(valor) shows for it.
  static std::vector<std::string> SoldByCategoryIn(const std::string& state) {
    return AdminSql(
        "select p.CATEGORIA, sum(v.VALOR) from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE"
        " join PRODUTO p on p.PRODUTO = v.PRODUTO where v.SITUACAO <> 'Cancelada' and c.UF = '" + state +
            "' group by p.CATEGORIA",
        2);
  }

  static inline TUniverseHost host_;
  MDModel::TkuvMDUniverse universe_;
  Reports::TMDODashboard dashboard_;
};

}  // namespace kuv::test
