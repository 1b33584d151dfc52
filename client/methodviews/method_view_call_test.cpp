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

// Runs a method view against the test server in its execution modes and checks what is sent, when
// the rows appear and how failures surface. The fixture ties the view to a data source and link,
// so that a finished execution is counted twice over: by the handler and by the data event. Name
// must run before Open, and asynchronous results arrive only while PumpUntil works through the
// main thread's queue.
class TCallView : public TkuvMethodView {
 public:
  using TkuvCustomMethodView::SetInterfaceKind;
};

// Global because the hook takes a plain function, which cannot capture the test's state.
std::string g_box_text;
int32_t CaptureBox(const std::string& text, const std::string&, uint32_t) {
  g_box_text = text;
  return 1;
}

class MethodViewCall : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the test's thread as the main one; the IsMainThread check in the refresh handler
    // depends on it.
    SetMainThread();
    source_.SetDataSet(&view_);
    link_.SetDataSource(&source_);
    link_.OnDataEvent = [this](TDataLink&, TDataEvent e, intptr_t) {
      if (e == deRefreshDone) ++refresh_events_;
    };
    view_.OnRefreshDone = [this](TkuvCustomMethodView&) {
      ++refreshed_;
      // Latches: one refresh off the main thread leaves it false for the rest of the test.
      on_main_thread_ = on_main_thread_ && IsMainThread();
    };
  }
  void Name(const std::string& method) {
    view_.Server = server_.Address();
    // The transaction comes before the parameters, since a new name clears those already set.
    view_.SetTransaction(method);
    view_.SetParam("NOME", Variant("Ana"));
    view_.SetParam("VALOR", Variant(7));
  }
  template <class Done>
  void PumpUntil(Done done) {
    // Gives up after 1000 rounds, so a call that never finishes fails the test instead of hanging
    // it.
    for (int i = 0; i < 1000 && !done(); ++i) CheckSynchronize(10);
    // The assertion leaves only this helper; the calling test goes on after a failure.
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

TEST_F(MethodViewCall, TheSixTagsArriveAndRowLimitIsThePageSize) {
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
  // The request carries its parameters as a streamed recordset; loading it back gives access to
  // the tag bag.
  TMemoryStream bytes(requests[0].Parameters);
  TkuvRecordset params;
  params.LoadFromStream(bytes, true);
  // The tag bag keeps its names in sorted order: what the server sees is each name's value.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"SERVER_FILTER", "UF = 'SP'"},      {"KUVRESULT/DYNAMIC/1.0", "0"},      {"KUVREQUEST/CACHETYPE/1.0", "2"},
      {"KUVREQUEST/CACHETAG/1.0", ""},     {"KUVREQUEST/DESCRIPTION/1.0", "lista"}, {"KUVREQUEST/INTENT/1.0", "3"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(params.Tags().GetTag(name), value) << name;
  int present = 0;
  params.Tags().ForEach([&](const std::string& name, const std::string&) {
    // Counted by name, because the tag's value is empty.
    present += name == "KUVREQUEST/CACHETAG/1.0";  // written even when empty
  });
  EXPECT_EQ(present, 1);
}

TEST_F(MethodViewCall, AnAsynchronousCallShowsItsRowsWhenTheMainThreadQueueRuns) {
  view_.ExecMode = 1;
  Name("teste.eco");
  view_.Open();
  EXPECT_TRUE(view_.IsBusy());
  EXPECT_TRUE(view_.IsEmpty());
  EXPECT_EQ(refreshed_, 0);
  // Waits for the request to reach the server without running the queue; the short sleep after it
  // leaves time for the answer to come back.
  for (int i = 0; i < 500 && server_.Handler.Requests().empty(); ++i) Sleep(10);
  Sleep(50);
  EXPECT_TRUE(view_.IsEmpty()) << "rows appear only through the queue";
  PumpUntil([&] { return refreshed_ > 0; });
  EXPECT_EQ(refreshed_, 1);
  EXPECT_EQ(refresh_events_, 1);
  EXPECT_TRUE(on_main_thread_);
  EXPECT_EQ(view_.FieldByName("VALOR").AsInteger(), 7);
}

TEST_F(MethodViewCall, ModeTwoRunsQueuedCallsWhileItWaits) {
  bool ran = false;
  QueueToMainThread([&] { ran = true; });
  view_.ExecMode = 2;
  Name("teste.eco");
  view_.Open();
  // The test never runs the queue itself, so only the wait inside Open can have set this.
  EXPECT_TRUE(ran);
  EXPECT_EQ(view_.FieldByName("NOME").AsString(), "Ana");
}

TEST_F(MethodViewCall, RenamingInAnotherCaseChangesNothingAndANewNameClearsTheParameters) {
  Name("teste.eco");
  view_.Open();
  view_.SetTransaction("TESTE.ECO");
  EXPECT_TRUE(view_.Active());
  EXPECT_EQ(view_.GetParam("NOME").ToString(), "Ana");
  view_.SetTransaction("teste.vazio");
  EXPECT_FALSE(view_.Active());
  EXPECT_TRUE(view_.GetParam("NOME").IsNull());
}

TEST_F(MethodViewCall, KindNineNeverCalls) {
  Name("teste.eco");
  view_.SetInterfaceKind(9);
  view_.Open();
  EXPECT_TRUE(view_.Active());
  EXPECT_TRUE(view_.IsEmpty());
  EXPECT_TRUE(server_.Handler.Requests().empty());
}

TEST_F(MethodViewCall, ASynchronousFailureRaisesTheCalledMethodsText) {
  Name("teste.erro");
  try {
    view_.Open();
    // Reached only when Open returns without raising.
    FAIL();
  } catch (const EkuvRemoteError& e) {
    EXPECT_STREQ(e.what(), "falhou: Ana");
  }
  EXPECT_FALSE(view_.Active());
}

// A call that waits shows its failure in the message box while it is
// delivered; an asynchronous one only records it in the result.
TEST_F(MethodViewCall, FailuresOfQueuedCallsReachTheMessageBoxOnlyWhenWaitedFor) {
  TMessageBoxProc saved = nullptr;
  InstallCodeHook(MessageBoxRoutine(), &CaptureBox, saved);
  for (uint8_t mode : {2, 1}) {
    SCOPED_TRACE(mode);
    // Cleared on each pass, or the text captured in mode 2 would still be there when mode 1
    // expects none.
    g_box_text.clear();
    view_.Close();
    view_.ExecMode = mode;
    Name("teste.erro");
    view_.Open();
    PumpUntil([&] { return !view_.IsBusy(); });
    EXPECT_EQ(g_box_text, mode == 2 ? "falhou: Ana" : "");
    EXPECT_TRUE(view_.GetHasError());
    EXPECT_EQ(view_.GetErrorText(), "falhou: Ana");
  }
  // The hook outlives the fixture unless it is removed here, and later tests would then still
  // reach CaptureBox.
  RemoveCodeHook(MessageBoxRoutine(), saved);
}

}  // namespace
}  // namespace kuv
