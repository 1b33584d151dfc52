// What the report classes rely on of method views, in one place: the query
// views and the page dataset open in synchronous mode and finish their work
// in the refresh-done handler; the preview's view holds a recordset it does
// not own. Calls go to
// the test package server on 127.0.0.1, whose teste.eco answers its
// parameters as one row. Record views' WriteBack has its tests beside them
// (record_view_test); the cached configuration's clone, with the fields the
// barcode composition reads, is checked over the host (method_views_test).
#include <gtest/gtest.h>

#include <functional>

#include "client/methodviews/method_view.h"
#include "platform/data/data_link.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/remote/remote_call_test_util.h"

namespace kuv {
namespace {

using namespace remote_test;

std::unique_ptr<TkuvRecordset> SalesByState() {
  auto rs = test::Table({{"UF", 'A', 2}, {"VALOR", 'N', 10}},
                        {{Variant("SP"), Variant(10)}, {Variant("RJ"), Variant(20)}, {Variant("SP"), Variant(30)}});
  for (int32_t i = 0; i < rs->FieldCount(); ++i) rs->FieldDef(i).Flags = kDefVisible;
  return rs;
}

class ReportViewServices : public ::testing::Test {
 protected:
  void SetUp() override {
    source_.SetDataSet(&view_);
    link_.SetDataSource(&source_);
    link_.OnDataEvent = [this](TDataLink&, TDataEvent e, intptr_t) {
      if (e == deRefreshDone) heard_.push_back("event 101");
    };
    view_.OnRefreshDone = [this](TkuvCustomMethodView&) { heard_.push_back("OnRefreshDone"); };
  }
  void CallEco() {
    view_.Server = server_.Address();
    view_.SetTransaction("teste.eco");
    view_.SetParam("NOME", Variant("Ana"));
  }
  size_t Calls() { return server_.Handler.Requests().size(); }

  TTestServer server_;
  TkuvMethodView view_;
  TDataSource source_;
  TDataLink link_;
  std::vector<std::string> heard_;
};

TEST_F(ReportViewServices, ModeZeroOpensWithRowsAndCompletionDoneAndReopenSendsNoCall) {
  view_.Intent = 2;
  view_.SetAsyncMode(0);
  CallEco();
  view_.Open();
  EXPECT_EQ(view_.FieldByName("NOME").AsString(), "Ana");
  EXPECT_EQ(heard_, (std::vector<std::string>{"event 101", "OnRefreshDone"}));
  ASSERT_EQ(Calls(), 1u);
  TMemoryStream bytes(server_.Handler.Requests()[0].Parameters);
  TkuvRecordset params;
  params.LoadFromStream(bytes, true);
  EXPECT_EQ(params.Tags().GetTag("KUVREQUEST/INTENT/1.0"), "2");

  view_.Reopen();
  EXPECT_EQ(Calls(), 1u);
  EXPECT_EQ(view_.FieldByName("NOME").AsString(), "Ana");
  view_.Execute();
  EXPECT_EQ(Calls(), 2u);
  EXPECT_EQ(heard_.size(), 4u) << "an execution finished again";
}

// Without a transaction the view holds what it is given: the preview's data.
TEST_F(ReportViewServices, OnlyAFinishedExecutionSendsTheRefreshDoneEventAndHandler) {
  view_.AssignRecordset(SalesByState().release());
  view_.Open();
  EXPECT_EQ(view_.RecordCount(), 3);
  EXPECT_EQ(heard_, (std::vector<std::string>{"event 101", "OnRefreshDone"}));
  const std::pair<const char*, std::function<void()>> resyncs[] = {
      {"SortBy", [&] { view_.SortBy({"VALOR desc"}, false); }},
      {"FilterRows", [&] { view_.FilterRows("VALOR > 10", true); }},
      {"GroupTree", [&] { view_.GroupTree({"UF"}, 0); }},
      {"GroupRows", [&] { view_.GroupRows({"UF"}, true); }},
      {"ClearDerived", [&] { view_.ClearDerived(); }},
      {"Reopen", [&] { view_.Reopen(); }},
  };
  for (const auto& [name, resync] : resyncs) {
    heard_.clear();
    resync();
    EXPECT_TRUE(heard_.empty()) << name;
    EXPECT_TRUE(view_.Active()) << name;
  }
  view_.FilterRows("", true);
  EXPECT_EQ(view_.RecordCount(), 3);
  EXPECT_EQ(view_.FieldByName("VALOR").AsInteger(), 30) << "the rows show as sorted";
  view_.Execute();
  EXPECT_EQ(heard_, (std::vector<std::string>{"event 101", "OnRefreshDone"}));
}

TEST_F(ReportViewServices, ARecordsetOfAViewThatDoesNotOwnItOutlivesTheView) {
  std::unique_ptr<TkuvRecordset> kept = SalesByState();
  {
    TkuvMethodView holder;
    holder.OwnsRecordset = false;
    holder.GetResultRecordset();  // the view's own recordset goes with the view all the same
    holder.AssignRecordset(kept.get());
    holder.Open();
    EXPECT_EQ(holder.RecordCount(), 3);
    std::unique_ptr<TkuvRecordset> other = SalesByState();
    holder.AssignRecordset(other.get());  // replaced, not freed
    holder.AssignRecordset(kept.get());
  }
  EXPECT_EQ(kept->RecordCount(), 3);
  TkuvMethodView owner;
  owner.AssignRecordset(SalesByState().release());  // freed with the view (the leak check sees it)
}

TEST_F(ReportViewServices, GroupTreeMarksGroupRowsWithTheirLevel) {
  view_.AssignRecordset(SalesByState().release());
  view_.GroupTree({"UF"}, 0);  // closed: it adds "_level" and opens over the tree
  std::vector<std::string> rows;
  for (view_.First(); !view_.Eof(); view_.Next()) {
    TField& level = view_.FieldByName(kTreeLevelField);
    rows.push_back(view_.FieldByName("UF").AsString() + (level.IsNull() ? "" : ":" + level.AsString()));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"RJ:0", "RJ", "SP:0", "SP", "SP"}));
}

}  // namespace
}  // namespace kuv
