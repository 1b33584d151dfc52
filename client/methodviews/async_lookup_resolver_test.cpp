// The lookup resolver against the test package server: teste.eco answers
// its parameter rows, teste.espera holds its call until released,
// teste.erro fails.
#include "client/methodviews/async_lookup_resolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/core/istream.h"
#include "platform/core/stream.h"
#include "platform/os/threads.h"
#include "server/common/defs/debug_output.h"
#include "server/common/remote/remote_call_test_util.h"

namespace kuv {
namespace {

using namespace remote_test;

class LookupResolver : public ::testing::Test {
 protected:
  void SetUp() override {
    resolver_.SetServer(server_.Address());
    resolver_.AddUser();
  }
  void TearDown() override {
    // A worker may still be held in teste.espera, and RemoveUser joins it, so the server has to
    // let go first.
    server_.Handler.Release();
    resolver_.RemoveUser();
  }
  template <class Done>
  void WaitUntil(Done done) {
    // Polls up to 1000 times at 10 ms, about ten seconds. The failing ASSERT leaves only this
    // helper, so the test body carries on after it.
    for (int i = 0; i < 1000 && !done(); ++i) Sleep(10);
    ASSERT_TRUE(done());
  }
  bool Cached(const std::string& transaction, const std::vector<Variant>& key) {
    Variant value;
    return resolver_.TryGetValue(transaction, key, value);
  }
  // Holds the worker in a call of teste.espera until Release: the server
  // has its request once the count of requests grows.
  void HoldWorker() {
    const size_t before = server_.Handler.Requests().size();
    resolver_.RequestValue("teste.espera", {Variant("segura")});
    WaitUntil([&] { return server_.Handler.Requests().size() > before; });
  }
  // The parameter rows of every call, in order.
  std::vector<int32_t> CallRows() {
    std::vector<int32_t> rows;
    for (const TTestHandler::TRequest& request : server_.Handler.Requests()) {
      TMemoryStream bytes(request.Parameters);
      TkuvRecordset params;
      params.LoadFromStream(bytes, true);
      rows.push_back(params.RecordCount());
    }
    return rows;
  }

  TTestServer server_;
  TAsyncLookupResolver resolver_;
};

TEST_F(LookupResolver, KeysJoinTheValuesTextsAndIgnoreCase) {
  // Null adds only its bar, so the values after it keep their position in the key.
  EXPECT_EQ(TAsyncLookupResolver::Key("quillomar.clientes.Nome", {Variant(3), Variant::Null(), Variant("x")}),
            "quillomar.clientes.Nome|3||x");
  TLockedStringList cache;
  cache.AddIfMissing("T|abc", Variant(1));
  cache.AddIfMissing("t|ABC", Variant(2));
  Variant value;
  ASSERT_TRUE(cache.Find("T|Abc", value));
  EXPECT_EQ(value.ToInt(), 1);
  EXPECT_EQ(cache.Count(), 1u);
}

TEST_F(LookupResolver, ARequestArrivesAsAStreamOverTheFirstFieldsBytes) {
  EXPECT_FALSE(resolver_.IsPending(""));
  resolver_.RequestValue("teste.eco", {Variant("Maria"), Variant(4)});
  // Asking with MARIA for what was requested as Maria also shows that the cache ignores case.
  WaitUntil([&] { return Cached("teste.eco", {Variant("MARIA"), Variant(4)}); });
  Variant value;
  ASSERT_TRUE(resolver_.TryGetValue("teste.eco", {Variant("Maria"), Variant(4)}, value));
  IntfPtr<IStream> stream = value.Query<IStream>();
  ASSERT_TRUE(stream);
  std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
  stream->Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Only the start is compared, since the stored bytes may go on after the text.
  EXPECT_EQ(bytes.substr(0, 5), "Maria");
  EXPECT_FALSE(resolver_.IsPending("teste.eco"));
}

TEST_F(LookupResolver, OneHundredTwentyRequestsGoInCallsOfFiftyFiftyAndTwenty) {
  // With the worker held, all 120 requests pile up before the next pass takes any of them;
  // otherwise the pass sizes would depend on timing.
  HoldWorker();
  for (int i = 0; i < 120; ++i) resolver_.RequestValue("teste.eco", {Variant("N" + std::to_string(i)), Variant(i)});
  EXPECT_TRUE(resolver_.IsPending(""));
  EXPECT_TRUE(resolver_.IsPending("TESTE.ECO"));
  EXPECT_FALSE(resolver_.IsPending("teste.outra"));
  server_.Handler.Release();
  // 120 names plus the entry of the held request make 121.
  WaitUntil([&] { return resolver_.CachedCount() == 121; });
  // The leading 1 is the held call; 120 then splits into 50, 50 and 20.
  EXPECT_EQ(CallRows(), (std::vector<int32_t>{1, 50, 50, 20}));
  // Newest first: the first pass after the held one took the last 50 requests.
  TMemoryStream bytes(server_.Handler.Requests()[1].Parameters);
  TkuvRecordset params;
  params.SetDefinitionName("teste.eco");
  params.LoadFromStream(bytes, false);
  params.GoTo(0);
  // That pass popped N119 down to N70, so N119 is its first row.
  EXPECT_EQ(params.GetValueByIndex(0).ToString(), "N119");
}

TEST_F(LookupResolver, DuplicatesGiveOneEntryAndTwoRows) {
  HoldWorker();
  resolver_.RequestValue("teste.eco", {Variant("Ana"), Variant(1)});
  // Nothing checks for a duplicate when queuing, so both reach the same call as separate rows;
  // only the cache merges them, giving two entries with the held one.
  resolver_.RequestValue("teste.eco", {Variant("Ana"), Variant(1)});
  server_.Handler.Release();
  WaitUntil([&] { return CallRows().size() == 2 && !resolver_.IsPending(""); });
  WaitUntil([&] { return resolver_.CachedCount() == 2; });
  EXPECT_EQ(CallRows(), (std::vector<int32_t>{1, 2}));
}

TEST_F(LookupResolver, AFailedCallCachesNothingAndIsAskedAgain) {
  std::mutex lock;
  std::vector<std::string> notes;  // written by the worker thread
  // The sink refers to the locals above, which is why it is replaced again before they go out of
  // scope.
  TDebugOutputSink previous = SetDebugOutputSink([&](std::string_view text) {
    std::lock_guard<std::mutex> hold(lock);
    notes.emplace_back(text);
  });
  // The worker writes its note after the call ends; other threads may write theirs too.
  const auto noted = [&] {
    std::lock_guard<std::mutex> hold(lock);
    return std::any_of(notes.begin(), notes.end(),
                       [](const std::string& note) { return note.rfind("AsyncLookResolverError:", 0) == 0; });
  };
  resolver_.RequestValue("teste.erro", {Variant("x")});
  WaitUntil([&] { return CallRows().size() == 1 && !resolver_.IsPending("") && noted(); });
  EXPECT_TRUE(noted());
  SetDebugOutputSink(previous);
  resolver_.RequestValue("teste.eco", {Variant("depois")});
  WaitUntil([&] { return Cached("teste.eco", {Variant("depois")}); });
  EXPECT_FALSE(Cached("teste.erro", {Variant("x")}));
  resolver_.RequestValue("teste.erro", {Variant("x")});
  // Three calls in all: the first failure, teste.eco, and the repeat, which goes out because the
  // failure left no entry.
  WaitUntil([&] { return CallRows().size() == 3; });

  // A call that succeeded without rows for a request caches it empty.
  resolver_.RequestValue("teste.vazio", {Variant("y")});
  // Cached tells whether the key is there, not whether it has a value, so an empty entry ends the
  // wait.
  WaitUntil([&] { return Cached("teste.vazio", {Variant("y")}); });
  Variant value;
  resolver_.TryGetValue("teste.vazio", {Variant("y")}, value);
  EXPECT_TRUE(value.IsEmpty() || value.IsNull());
}

TEST_F(LookupResolver, TheLastUserEmptiesTheCacheAndCancelsTheCallInFlight) {
  resolver_.RequestValue("teste.eco", {Variant("Ana")});
  WaitUntil([&] { return resolver_.CachedCount() == 1; });
  // SetUp's user and this one make two, so one RemoveUser leaves one and the cache stays.
  resolver_.AddUser();
  resolver_.RemoveUser();
  EXPECT_EQ(resolver_.CachedCount(), 1u) << "a grid remains";

  HoldWorker();
  // RemoveUser blocks in the join until the held call ends, so it runs on its own thread while
  // this one watches for the cancel and releases the call.
  std::thread last([&] { resolver_.RemoveUser(); });
  WaitUntil([&] { return !server_.Handler.Cancelled().empty(); });
  server_.Handler.Release();
  last.join();
  EXPECT_EQ(resolver_.CachedCount(), 0u);
  EXPECT_FALSE(resolver_.IsPending(""));

  resolver_.AddUser();  // TearDown's
  // The former worker is gone, so this request has to start a new one.
  resolver_.RequestValue("teste.eco", {Variant("nova")});
  WaitUntil([&] { return Cached("teste.eco", {Variant("nova")}); }) ;
}

}  // namespace
}  // namespace kuv
