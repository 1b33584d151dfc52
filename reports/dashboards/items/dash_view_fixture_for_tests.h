#pragma once
// Data views over the sample universe with a runner in place of the
// server: each query is answered with fixed rows, and what it was sent
// with is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "dimmod/md_condition_text.h"
#include "dimmod/md_query_member.h"
#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/model/md_data_item.h"
#include "reports/query/md_query_view.h"
#include "reports/query/md_sample_universe_for_tests.h"

namespace kuv::Reports::Testing {

// A data view of kind View that answers each query with fixed rows.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
template <class View>
class TRunnerOf : public View {
 public:
  using View::View;
  using View::Query;
  using View::QueryView;
  void ExecuteQuery() override {
    ++Runs;
    if (Fails) throw Exception("sem servidor");
    if (Deferred) return;  // the answer comes when the test calls RefreshDone
    Seen = {QueryView().CacheType, QueryView().CacheTag, QueryView().ExecMode, QueryView().ClientScript(),
            MDModel::ConditionListText(Query().Conditions)};
    TkuvRecordset& result = *QueryView().GetResultRecordset();
    for (const auto& row : Rows) {
      result.Append();
      for (int m = 0; m < Query().GetMemberCount(); ++m) {
        const MDModel::TMDQueryMember& member = Query().GetMember(m);
        if (const auto it = row.find(member.RawExpression); it != row.end()) result.SetValue(member.ColumnName, it->second);
      }
      result.PostNew();
    }
    QueryView().Reopen();
    this->RefreshDone();
  }
  struct TSeen {
    TCacheType Cache = TCacheType::ctNone;
    std::string Tag;
    uint8_t Mode = 9;
    bool ClientScript = true;
    std::string Conditions;
  } Seen;
  // Values by member expression; members without one stay null.
  std::vector<std::map<std::string, Variant>> Rows;
  int Runs = 0;
  bool Deferred = false;
  bool Fails = false;
};
using TRunnerView = TRunnerOf<TMDODashDataView>;
#pragma GCC diagnostic pop

struct TProgramBesideHost {
  TProgramBesideHost() { setenv("KUV_PROGRAM_PATH", PROGRAMS_FOLDER "/program", 1); }
  ~TProgramBesideHost() { unsetenv("KUV_PROGRAM_PATH"); }
};

class DataViewTest : public ::testing::Test, private TProgramBesideHost {
 protected:
  DataViewTest() {
    Testing::StartReportUnits();
    dashboard.SetUniverse(&universe);
    dashboard.AutoRefresh = false;
  }
  TRunnerView& NewView(const std::string& name) {
    auto* view = dashboard.Own(std::make_unique<TRunnerView>(&dashboard));
    view->SetName(name);
    view->SetParent(&dashboard);
    return *view;
  }
  static TMDCustomDataItem& AddItem(TMDODashDataView& view, const std::string& expression, MDModel::TMDOType type) {
    TMDCustomDataItem& item = *view.Items().AddNew();
    item.SetExpression(expression);
    item.SetExprType(type);
    return item;
  }
  static std::vector<std::string> Members(TMDODashDataView& view) {
    std::vector<std::string> members;
    for (int i = 0; i < view.Query().GetMemberCount(); ++i) {
      const MDModel::TMDQueryMember& member = view.Query().GetMember(i);
      members.push_back(member.RawExpression + (member.Visible ? "" : " (hidden)"));
    }
    return members;
  }

  MDModel::TSampleUniverse universe;
  TMDODashboard dashboard;
};

}  // namespace kuv::Reports::Testing
