// Asynchronous remote calls: worker threads per key, delivery on the main thread.
#include <gtest/gtest.h>

#include "platform/os/threads.h"
#include "server/common/objects/main_thread.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/recordset/interface_stream.h"
#include "server/common/remote/call_async_recordset.h"
#include "server/common/remote/execute_threads.h"
#include "server/common/remote/locator.h"
#include "server/common/remote/locator_responder.h"
#include "server/common/remote/remote_call_test_util.h"
#include "server/common/remote/remote_error.h"

namespace kuv {
namespace {

using namespace remote_test;

class AsyncCall : public ::testing::Test {
 protected:
  void SetUp() override { SetMainThread(); }

  // An asynchronous recordset of the key calling the method on the test server.
  std::unique_ptr<TkuvClientRecordset> Async(const std::string& method, const std::string& key) {
    auto call = std::make_unique<TkuvClientRecordset>();
    call->SetDefinitionName(server_.Address() + "@" + method);
    call->SetDescription(key);
    call->SetOption(1);
    call->SetOnCallComplete([this](TkuvClientRecordset& sender) {
      delivered_.push_back(&sender);
      on_main_thread_ = on_main_thread_ && IsMainThread();
    });
    return call;
  }

  // Runs the main thread's calls until done (at most about 10 s).
  template <class Done>
  void PumpUntil(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i) CheckSynchronize(10);
    ASSERT_TRUE(done());
  }

  // Waits, without delivering anything, until the server has seen count requests.
  void AwaitRequests(size_t count) {
    for (int i = 0; i < 500 && server_.Handler.Requests().size() < count; ++i) Sleep(10);
    ASSERT_EQ(server_.Handler.Requests().size(), count);
  }

  TTestServer server_;
  std::vector<TkuvClientRecordset*> delivered_;
  bool on_main_thread_ = true;
};

TEST_F(AsyncCall, TwoKeysRunInParallelAndDeliverOnTheMainThread) {
  auto a = Async("teste.espera", "a");
  auto b = Async("teste.espera", "b");
  a->Execute(*Params("teste.espera", "de a", 1));
  b->Execute(*Params("teste.espera", "de b", 2));
  EXPECT_TRUE(a->Executing());
  EXPECT_EQ(a->PendingCalls(), 1);
  AwaitRequests(2);  // both running at once, neither answered
  EXPECT_NE(a->ExecuteThread(), b->ExecuteThread());
  server_.Handler.Release();
  PumpUntil([&] { return delivered_.size() == 2; });
  EXPECT_TRUE(on_main_thread_);
  EXPECT_EQ(a->GetValue("NOME").ToString(), "de a");
  EXPECT_EQ(b->GetValue("NOME").ToString(), "de b");
  EXPECT_FALSE(a->Executing());
  EXPECT_EQ(b->PendingCalls(), 0);
}

TEST_F(AsyncCall, OneKeyRunsItsCallsInQueueOrder) {
  auto first = Async("teste.espera", "k");
  auto second = Async("teste.eco", "k");
  auto third = Async("teste.eco", "k");
  first->Execute(*Params("teste.espera", "1", 1));
  second->Execute(*Params("teste.eco", "2", 2));
  third->Execute(*Params("teste.eco", "3", 3));
  EXPECT_EQ(first->ExecuteThread(), second->ExecuteThread());
  AwaitRequests(1);
  Sleep(100);
  EXPECT_EQ(server_.Handler.Requests().size(), 1u) << "the second waits for the first";
  server_.Handler.Release();
  PumpUntil([&] { return delivered_.size() == 3; });
  EXPECT_EQ(delivered_, (std::vector<TkuvClientRecordset*>{first.get(), second.get(), third.get()}));
}

TEST_F(AsyncCall, ExecutingAgainBeforeTheResultAbandonsTheFirstCall) {
  auto blocker = Async("teste.espera", "k");
  auto call = Async("teste.eco", "k");
  blocker->Execute(*Params("teste.espera", "b", 0));
  call->Execute(*Params("teste.eco", "primeiro", 1));
  call->Execute(*Params("teste.eco", "segundo", 2));
  EXPECT_EQ(call->PendingCalls(), 1) << "the abandoned call is no longer pending";
  server_.Handler.Release();
  PumpUntil([&] { return delivered_.size() == 2; });
  EXPECT_EQ(delivered_[1], call.get());
  EXPECT_EQ(call->GetValue("NOME").ToString(), "segundo");
  EXPECT_EQ(call->PendingCalls(), 0);
}

TEST_F(AsyncCall, CancelledCallsEndWithTheCancellationOrAskTheServer) {
  // The cancel call locates "kuvsystem" through a broadcast on loopback only.
  auto responder = std::make_shared<TLocatorResponder>(TLocatorResponderSettings{
      server_.Address(), 0, 0, true, [](const std::string&, const std::string&) { return true; }});
  TLocatorBroadcastListener listener(responder, 0);
  TLocatorNetwork saved = LocatorNetwork();
  SetLocatorNetwork({listener.Port(), "127.255.255.255", 300});

  auto running = Async("teste.espera", "k");
  auto queued = Async("teste.eco", "k");
  running->Execute(*Params("teste.espera", "r", 1));
  queued->Execute(*Params("teste.eco", "q", 2));
  AwaitRequests(1);
  queued->CancelRequest();
  running->CancelRequest();
  EXPECT_EQ(server_.Handler.Cancelled(), std::vector<int32_t>{running->RequestNumber()});
  server_.Handler.Release();
  PumpUntil([&] { return queued->PendingCalls() == 0 && running->PendingCalls() == 0; });
  EXPECT_TRUE(queued->HasError());
  EXPECT_EQ(queued->ErrorText(), "Erro chamando teste.eco:" + std::string(kCancelledText));
  EXPECT_EQ(server_.Handler.Requests().size(), 2u) << "the running call and the cancel; the queued one never left";
  ForgetLibrary("kuvsystem");
  SetLocatorNetwork(saved);
}

TEST_F(AsyncCall, AFullQueueRefusesTheNextCall) {
  auto blocker = Async("teste.espera", "q");
  blocker->Execute(*Params("teste.espera", "b", 0));
  AwaitRequests(1);
  std::vector<std::unique_ptr<TkuvClientRecordset>> waiting;
  for (int i = 0; i < TkuvExecuteThread::kQueueSize; ++i) {
    waiting.push_back(Async("teste.eco", "q"));
    waiting.back()->Execute(*Params("teste.eco", std::to_string(i), i));
  }
  auto refused = Async("teste.eco", "q");
  try {
    refused->Execute(*Params("teste.eco", "x", 0));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kQueueFullText);
  }
  EXPECT_EQ(refused->PendingCalls(), 0);
  EXPECT_FALSE(refused->Executing());
  server_.Handler.Release();
  PumpUntil([&] { return delivered_.size() == 101; });
  EXPECT_EQ(waiting.back()->GetValue("VALOR").ToInt(), 99);
}

int32_t g_boxes = 0;
std::string g_box_text;
int32_t CountBox(const std::string& text, const std::string& caption, uint32_t) {
  ++g_boxes;
  g_box_text = caption + "|" + text;
  return IDOK;
}

// Counts the message boxes shown while it lives.
class TBoxCounter {
 public:
  TBoxCounter() {
    g_boxes = 0;
    g_box_text.clear();
    InstallCodeHook(MessageBoxRoutine(), &CountBox, saved_);
  }
  ~TBoxCounter() { RemoveCodeHook(MessageBoxRoutine(), saved_); }
  TBoxCounter(const TBoxCounter&) = delete;
  TBoxCounter& operator=(const TBoxCounter&) = delete;

 private:
  TMessageBoxProc saved_ = nullptr;
};

TEST_F(AsyncCall, AWaitingCallReturnsWithItsResultAndShowsItsError) {
  TkuvClientRecordset call;
  call.SetDefinitionName(server_.Address() + "@teste.eco");
  call.SetWaitAsync(true);
  call.Execute(*Params("teste.eco", "esperado", 1));
  EXPECT_EQ(call.GetValue("NOME").ToString(), "esperado");
  EXPECT_EQ(call.ExecuteThread(), nullptr) << "released after the wait";

  {
    TBoxCounter boxes;
    call.SetDefinitionName(server_.Address() + "@teste.erro");
    call.SetRaiseErrors(true);
    call.Execute(*Params("teste.erro", "ana", 1));
  }
  EXPECT_EQ(g_boxes, 1);
  EXPECT_EQ(g_box_text, "Erro|falhou: ana");
  EXPECT_TRUE(call.HasError());
}

TEST_F(AsyncCall, ACallAsyncRecordsetHandsItsKeptParametersAndTokenToItsDoneEvent) {
  TkuvCallAsyncRecordset call;
  call.SetDescription("k");
  call.SetOption(1);
  IntfPtr<IInterface> token(BytesToStream("ficha").get());
  call.SetToken(token);
  struct TDone {
    std::string Name;  // of the parameters handed over
    TkuvCallAsyncRecordset* Sender = nullptr;
    IInterface* Token = nullptr;
    bool HasError = false;
  };
  std::vector<TDone> done;
  auto record = [&](TkuvRecordset& params, TkuvCallAsyncRecordset& sender, const IntfPtr<IInterface>& t) {
    params.First();
    done.push_back({params.GetValue("NOME").ToString(), &sender, t.get(), sender.HasError()});
  };
  call.SetOnCallDone(record);

  call.SetDefinitionName(server_.Address() + "@teste.eco");
  call.Execute(Params("teste.eco", "ana", 1));
  ASSERT_NE(call.KeptParameters(), nullptr) << "kept while the call runs";
  PumpUntil([&] { return done.size() == 1; });
  EXPECT_EQ(done[0].Name, "ana");
  EXPECT_EQ(done[0].Sender, &call);
  EXPECT_EQ(done[0].Token, token.get());
  EXPECT_EQ(call.GetValue("NOME").ToString(), "ana");
  EXPECT_EQ(call.KeptParameters(), nullptr) << "freed once the done event has run";

  // A failed call is done too; a done event that raises shows its error.
  {
    TBoxCounter boxes;
    call.SetDefinitionName(server_.Address() + "@teste.erro");
    call.SetOnCallDone([&](TkuvRecordset& params, TkuvCallAsyncRecordset& sender, const IntfPtr<IInterface>& t) {
      record(params, sender, t);
      throw Exception("tratamento falhou");
    });
    call.Execute(Params("teste.erro", "bia", 1));
    PumpUntil([&] { return done.size() == 2; });
  }
  EXPECT_EQ(done[1].Name, "bia");
  EXPECT_TRUE(done[1].HasError);
  EXPECT_EQ(call.ErrorText(), "falhou: bia");
  EXPECT_EQ(g_boxes, 1);
  EXPECT_EQ(g_box_text, "Erro|tratamento falhou");
  EXPECT_EQ(call.KeptParameters(), nullptr);
}

TEST_F(AsyncCall, AChangedKeyReleasesTheThreadAndAFreedRecordsetIsFreedByItsDelivery) {
  auto call = Async("teste.eco", "velha");
  call->Execute(*Params("teste.eco", "a", 1));
  PumpUntil([&] { return delivered_.size() == 1; });
  ASSERT_NE(call->ExecuteThread(), nullptr);
  std::shared_ptr<TkuvExecuteThread> old = call->ExecuteThread();
  PumpUntil([&] { return old->Delivering() == 0; });  // a thread still in its delivery is not waited for
  int32_t threads = ExecuteThreads().Count();
  call->SetDescription("nova");
  EXPECT_EQ(call->ExecuteThread(), nullptr);
  EXPECT_TRUE(old->Finished().IsSet()) << "the release waited for the thread to end";
  EXPECT_EQ(ExecuteThreads().Count(), threads - 1);

  auto* orphan = Async("teste.eco", "nova").release();
  orphan->SetFreeAfterDelivery(true);
  bool freed = false;
  orphan->AddFreeListener([](void* data, TkuvRecordset&) { *static_cast<bool*>(data) = true; }, &freed);
  orphan->Execute(*Params("teste.eco", "b", 2));
  PumpUntil([&] { return freed; });
}

TEST(ExecuteThreads, AReleaseFreesTheThreadAndAClosedRegistryRefusesKeys) {
  SetMainThread();
  TkuvExecuteThreads registry;
  std::shared_ptr<TkuvExecuteThread> thread = registry.ThreadForKey("x");
  EXPECT_EQ(registry.ThreadForKey("x"), thread);
  registry.ReleaseThread("x", true);
  EXPECT_FALSE(thread->Finished().IsSet()) << "still bound once";
  registry.ReleaseThread("x", true);
  EXPECT_TRUE(thread->Finished().IsSet());
  EXPECT_EQ(registry.Count(), 0);
  registry.Close();
  try {
    registry.ThreadForKey("y");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Async execution not avaliable");
  }
}

}  // namespace
}  // namespace kuv
