// The cached configuration over the test package server (whose unknown
// methods answer their parameter rows) and the machine's configuration stamp.
#include "client/methodviews/configuration_query.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "client/methodviews/method_view.h"
#include "platform/os/fork_for_tests.h"
#include "platform/os/shared_memory.h"
#include "platform/os/threads.h"
#include "server/common/remote/remote_call_test_util.h"

namespace kuv {
namespace {

using namespace remote_test;

class Configuration : public ::testing::Test {
 protected:
  void SetUp() override {
    UseConfigurationStampBlock(StampName());
    SetConfigurationServer(server_.Address());
    // A new stamp: whatever ran before in this process, the next use refreshes.
    SetConfigurationStamp(ConfigurationStamp() + 1);
  }
  void TearDown() override { TSharedMemory::Unlink(StampName()); }
  size_t Calls() { return server_.Handler.Requests().size(); }
  // A block of this test process's own.
  static std::string StampName() { return std::string(kConfigurationStampName) + ".test." + std::to_string(getpid()); }

  TTestServer server_;
};

TEST_F(Configuration, AStampWrittenByAnotherProcessRefreshesExactlyOnce) {
  EXPECT_EQ(ConfigurationField(""), nullptr);
  EXPECT_EQ(Calls(), 1u);
  ConfigurationField("");
  EXPECT_EQ(Calls(), 1u) << "an unchanged stamp uses the cache";

  const uint32_t next = ConfigurationStamp() + 7;
  // The block is opened before the fork: the child, a copy of a process
  // with threads, only stores through the shared mapping (a lock another
  // thread held at the fork would stay held in the child forever).
  TSharedMemory block(StampName(), sizeof(uint32_t));
  auto* stamp = static_cast<uint32_t*>(block.Map());
  pid_t child = ForkChild([next, stamp] {
    *stamp = next;
    return 0;
  });
  ASSERT_EQ(WaitChild(child), 0);
  EXPECT_EQ(ConfigurationStamp(), next);
  EXPECT_NE(ConfigurationField("NOME"), nullptr);
  EXPECT_EQ(Calls(), 2u);
  ConfigurationField("VALOR");
  EXPECT_EQ(Calls(), 2u);
}

TEST_F(Configuration, ANewBlocksZeroBecomesTheTickCount) {
  TSharedMemory::Unlink(StampName());
  UseConfigurationStampBlock(StampName());
  const uint32_t before = GetTickCount();
  const uint32_t stamp = ConfigurationStamp();
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, GetTickCount());
}

TEST_F(Configuration, AnUnknownFieldRaisesTheDatasetsError) {
  try {
    ConfigurationField("FALTA");
    FAIL() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_STREQ(error.what(), "Field 'FALTA' not found");
  }
}

TEST_F(Configuration, ClonesAreIndependentAndNeverCall) {
  std::unique_ptr<TkuvMethodView> clone = KuvCloneConfiguration();
  const size_t calls = Calls();
  EXPECT_EQ(clone->GetTransaction(), kConfigurationTransaction);
  ASSERT_TRUE(clone->Active());
  const int32_t cachedRows = ConfigurationField("NOME")->DataSet().RecordCount();
  EXPECT_EQ(clone->RecordCount(), cachedRows);

  clone->Append();
  clone->FieldByName("NOME").SetAsString("local");
  clone->Post();
  EXPECT_EQ(clone->RecordCount(), cachedRows + 1);
  EXPECT_EQ(ConfigurationField("NOME")->DataSet().RecordCount(), cachedRows) << "the cache keeps its rows";

  SetConfigurationStamp(ConfigurationStamp() + 1);
  ConfigurationField("");
  EXPECT_EQ(Calls(), calls + 1) << "only the cache called";
  EXPECT_EQ(clone->RecordCount(), cachedRows + 1) << "the clone keeps its rows";
  std::unique_ptr<TkuvMethodView> second = KuvCloneConfiguration();
  EXPECT_EQ(second->RecordCount(), cachedRows);
}

}  // namespace
}  // namespace kuv
