#include "server/common/process/process_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/os/fork_for_tests.h"
#include "platform/os/shared_memory.h"
#include "server/common/process/process_context_text.h"

namespace kuv {
namespace {

TEST(ProcessInfoTest, BlockIsNamedAfterTheProcessAndOwnerOnly) {
  EXPECT_EQ(ProcessInfoName(), "QUILLOMAR_GLOBAL_PROCESS_INFO_" + std::to_string(getpid()));
  TProcessInfoStream stream;
  EXPECT_EQ(stream.GetSize(), 8196);
  EXPECT_EQ(stream.Memory(), ProcessInfoBlock());
  struct stat st;
  ASSERT_EQ(stat(("/dev/shm" + TSharedMemory::ObjectName(ProcessInfoName())).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 8196);
}

TEST(ProcessInfoTest, HostWritesTheContextLibraryReadsIt) {
  // The host is another module of the same process: it opens the same named block.
  TSharedMemory host(ProcessInfoName(), kProcessInfoSize);
  TProcessInfoStream hostStream(host.Memory(), kProcessInfoSize);
  WriteProcessContextText(hostStream, "user=ana");
  TProcessInfoStream stream;
  EXPECT_EQ(ReadProcessContextText(stream), "user=ana");
}

TEST(ProcessInfoTest, BlocksOfKilledProcessesAreRemovedAtTheNextStart) {
  // The child's block, made as a module makes it.
  std::string object;
  struct stat st;
  bool made = false;
  KilledChild([] { new TSharedMemory(ProcessInfoName(), kProcessInfoSize); },
              [&](pid_t child) {
                object = "/dev/shm" + TSharedMemory::ObjectName("QUILLOMAR_GLOBAL_PROCESS_INFO_" + std::to_string(child));
                made = stat(object.c_str(), &st) == 0;
              });
  ASSERT_TRUE(made);
  RemoveAbandonedProcessInfoBlocks();
  EXPECT_NE(stat(object.c_str(), &st), 0);
  EXPECT_NE(ProcessInfoBlock(), nullptr);  // this process's own block stays usable
  ASSERT_EQ(stat(("/dev/shm" + TSharedMemory::ObjectName(ProcessInfoName())).c_str(), &st), 0);
}

TEST(ProcessInfoTest, ContextTextLayout) {
  alignas(4) uint8_t block[kProcessInfoSize] = {};
  TProcessInfoStream stream(block, kProcessInfoSize);
  const uint8_t fixture[] = {3, 0, 0, 0, 'a', 'b', 'c'};
  std::memcpy(block, fixture, sizeof fixture);
  EXPECT_EQ(ReadProcessContextText(stream), "abc");

  const uint8_t negative[] = {0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(block, negative, 4);
  EXPECT_EQ(ReadProcessContextText(stream), "");

  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F};  // more than the block holds
  std::memcpy(block, huge, 4);
  EXPECT_EQ(ReadProcessContextText(stream).size(), 8192u);

  WriteProcessContextText(stream, "xy");
  const uint8_t written[] = {2, 0, 0, 0, 'x', 'y'};
  EXPECT_EQ(std::memcmp(block, written, sizeof written), 0);
  EXPECT_NO_THROW(WriteProcessContextText(stream, std::string(8192, 'z')));
  EXPECT_THROW(WriteProcessContextText(stream, std::string(8193, 'z')), Exception);
}

TEST(ProcessInfoTest, StreamNeverPassesTheBlock) {
  uint8_t block[16] = {};
  TProcessInfoStream stream(block, 10);
  stream.SetPosition(8);
  EXPECT_EQ(stream.Write("abcd", 4), 2);
  EXPECT_EQ(stream.Write("x", 1), 0);
  EXPECT_EQ(block[10], 0);
  stream.SetSize(4);
  EXPECT_EQ(stream.Position(), 4);
  EXPECT_EQ(stream.Write("12", 2), 2);
  EXPECT_EQ(stream.GetSize(), 6);
  try {
    stream.SetSize(11);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Out of memory while expanding memory stream");
  }
}

}  // namespace
}  // namespace kuv
