// Method views calling transactions of a package server on 127.0.0.1: the
// test server's methods answer their parameters (teste.eco), wait
// (teste.espera) or fail (teste.erro).
#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "platform/data/data_link.h"
#include "platform/os/threads.h"
#include "server/common/objects/main_thread.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/objects/routine_hook.h"
#include "server/common/remote/remote_call_test_util.h"
#include "server/common/remote/remote_error.h"

namespace kuv {
namespace {

using namespace remote_test;

class TCallView : public TkuvMethodView {
 public:
  using TkuvCustomMethodView::SetInterfaceKind;
};

std::string g_box_text;
int32_t CaptureBox(const std::string& text, const std::string&, uint32_t) {
  g_box_text = text;
  return 1;
}

class MethodViewCall : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainThread();
    source_.SetDataSet(&view_);
    link_.SetDataSource(&source_);
    link_.OnDataEvent = [this](TDataLink&, TDataEvent e, intptr_t) {
      if (e == deRefreshDone) ++refresh_events_;
    };
    view_.OnRefreshDone = [this](TkuvCustomMethodView&) {
      ++refreshed_;
      on_main_thread_ = on_main_thread_ && IsMainThread();
    };
  }
  void Name(const std::string& method) {
    view_.SetTransaction(server_.Address() + "@" + method);
    view_.SetParam("NOME", Variant("Ana"));
    view_.SetParam("VALOR", Variant(7));
  }
  template <class Done>
  void PumpUntil(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i) CheckSynchronize(10);
    ASSERT_TRUE(done());
  }

  TTestServer server_;
  TCallView view_;
  TDataSource source_;
  TDataLink link_;
  int refreshed_ = 0;
  int refresh_events_ = 0;
  bool on_main_thread_ = true;
};

TEST_F(MethodViewCall, TheSixTagsArriveInOrderAndRowLimitIsThePageSize) {
  view_.ServerFilter = "UF = 'SP'";
  view_.CacheType = TCacheType::ctUseCache;
  view_.Description = "lista";
  view_.Intent = 3;
  view_.RowLimit = 50;
  Name("teste.eco");
  view_.Open();
  EXPECT_EQ(view_.FieldByName("NOME").AsString(), "Ana");
  EXPECT_EQ(refreshed_, 1);

  std::vector<TTestHandler::TRequest> requests = server_.Handler.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header.Mode(), 3);
  EXPECT_EQ(requests[0].Header.RecordCount(), 50);
  TMemoryStream bytes(requests[0].Parameters);
  TkuvRecordset params;
  params.LoadFromStream(bytes, true);
  const std::vector<std::string> ours = {"SERVER_FILTER",           "KUVRESULT/DYNAMIC/1.0",
                                         "KUVREQUEST/CACHETYPE/1.0", "KUVREQUEST/CACHETAG/1.0",
                                         "KUVREQUEST/DESCRIPTION/1.0", "KUVREQUEST/INTENT/1.0"};
  std::vector<std::string> names, values;
  params.Tags().ForEach([&](const std::string& name, const std::string& value) {
    if (std::find(ours.begin(), ours.end(), name) == ours.end()) return;
    names.push_back(name);
    values.push_back(value);
  });
  EXPECT_EQ(names, ours);
  EXPECT_EQ(values, std::vector<std::string>({"UF = 'SP'", "0", "2", "", "lista", "3"}));
}

TEST_F(MethodViewCall, AnAsynchronousCallShowsItsRowsWhenTheMainThreadQueueRuns) {
  view_.ExecMode = 1;
  Name("teste.eco");
  view_.Open();
  EXPECT_TRUE(view_.IsBusy());
  EXPECT_TRUE(view_.IsEmpty());
  EXPECT_EQ(refreshed_, 0);
  for (int i = 0; i < 500 && server_.Handler.Requests().empty(); ++i) Sleep(10);
  Sleep(50);
  EXPECT_TRUE(view_.IsEmpty()) << "rows appear only through the queue";
  PumpUntil([&] { return refreshed_ > 0; });
  EXPECT_EQ(refreshed_, 1);
  EXPECT_EQ(refresh_events_, 1);
  EXPECT_TRUE(on_main_thread_);
  EXPECT_EQ(view_.FieldByName("VALOR").AsInteger(), 7);
}

TEST_F(MethodViewCall, CancelExecuteEndsALongCall) {
  view_.ExecMode = 1;
  Name("teste.espera");
  view_.Open();
  for (int i = 0; i < 500 && server_.Handler.Requests().empty(); ++i) Sleep(10);
  ASSERT_TRUE(view_.IsBusy());
  view_.CancelExecute(true);
  EXPECT_FALSE(view_.IsBusy());
  server_.Handler.Release();
}

TEST_F(MethodViewCall, ModeTwoRunsQueuedCallsWhileItWaits) {
  bool ran = false;
  QueueToMainThread([&] { ran = true; });
  view_.ExecMode = 2;
  Name("teste.eco");
  view_.Open();
  EXPECT_TRUE(ran);
  EXPECT_EQ(view_.FieldByName("NOME").AsString(), "Ana");
}

TEST_F(MethodViewCall, KindNineNeverCalls) {
  Name("teste.eco");
  view_.SetInterfaceKind(9);
  view_.Open();
  EXPECT_TRUE(view_.Active());
  EXPECT_TRUE(view_.IsEmpty());
  EXPECT_TRUE(server_.Handler.Requests().empty());
}

TEST_F(MethodViewCall, FailuresRaiseWhenSynchronousAndReachTheMessageBoxWhenNot) {
  Name("teste.erro");
  try {
    view_.Open();
    FAIL();
  } catch (const EkuvRemoteError& e) {
    EXPECT_STREQ(e.what(), "falhou: Ana");
  }
  EXPECT_FALSE(view_.Active());

  TMessageBoxProc saved = nullptr;
  g_box_text.clear();
  InstallCodeHook(MessageBoxRoutine(), &CaptureBox, saved);
  view_.ExecMode = 1;
  view_.Open();
  PumpUntil([&] { return !g_box_text.empty(); });
  RemoveCodeHook(MessageBoxRoutine(), saved);
  EXPECT_EQ(g_box_text, "falhou: Ana");
  EXPECT_TRUE(view_.GetHasError());
  EXPECT_EQ(view_.GetErrorText(), "falhou: Ana");
}

}  // namespace
}  // namespace kuv
