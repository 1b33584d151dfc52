#include "platform/os/shared_memory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "platform/os/fork_for_tests.h"

namespace kuv {
namespace {

TEST(SharedMemoryTest, CreatedOnceOwnerOnlyAndSharedBetweenProcesses) {
  const std::string name = "KUV_TEST_CONFIG_INFO_" + std::to_string(getpid());
  {
    TSharedMemory block(name, 4);
    EXPECT_TRUE(block.Created());
    ASSERT_NE(block.Memory(), nullptr);
    EXPECT_EQ(*static_cast<uint32_t*>(block.Memory()), 0u);  // new memory is zero

    struct stat st;
    ASSERT_EQ(stat(("/dev/shm" + TSharedMemory::ObjectName(name)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    pid_t child = ForkChild([&] {
      TSharedMemory other(name, 4);
      *static_cast<uint32_t*>(other.Memory()) = 12345;
      return other.Created() ? 1 : 0;
    });
    EXPECT_EQ(WaitChild(child), 0);
    EXPECT_EQ(*static_cast<uint32_t*>(block.Memory()), 12345u);

    block.Unmap();
    EXPECT_EQ(block.Memory(), nullptr);
    EXPECT_EQ(*static_cast<uint32_t*>(block.Map()), 12345u);
    block.Unlink();
  }
  TSharedMemory again(name, 8);
  EXPECT_TRUE(again.Created());  // the name was removed
  again.Unlink();
}

bool ObjectExists(const std::string& name) {
  struct stat st;
  return stat(("/dev/shm" + TSharedMemory::ObjectName(name)).c_str(), &st) == 0;
}

TEST(SharedMemoryTest, BlocksThatDeadProcessesLeftAreRemoved) {
  const std::string prefix = "KUV_TEST_BLOCK_" + std::to_string(getpid()) + "_";
  auto named = [&](pid_t pid) { return prefix + std::to_string(pid); };
  pid_t killed = KilledChild([&] { new TSharedMemory(named(getpid()), 4); });
  TestPipe made, done;
  pid_t living = ForkChild([&] {
    TSharedMemory block(named(getpid()), 4);
    made.Send('m');
    done.Receive();
    return 0;
  });
  ASSERT_EQ(made.Receive(), 'm');
  auto own = std::make_unique<TSharedMemory>(named(getpid()), 4);
  own->Unmap();  // mapped or not, it is this live process's
  TSharedMemory other("KUV_TEST_OTHER_" + std::to_string(killed), 4);
  ASSERT_TRUE(ObjectExists(named(killed)));

  TSharedMemory::RemoveAbandoned(prefix);
  EXPECT_FALSE(ObjectExists(named(killed)));
  EXPECT_TRUE(ObjectExists(named(living)));
  EXPECT_TRUE(ObjectExists(named(getpid())));
  EXPECT_TRUE(ObjectExists(other.Name()));
  // A block that nothing holds any more, as one an earlier process of this id left, comes new to its next user.
  *static_cast<uint32_t*>(own->Map()) = 7;
  own.reset();
  TSharedMemory again(named(getpid()), 4);
  EXPECT_TRUE(again.Created());
  EXPECT_EQ(*static_cast<uint32_t*>(again.Memory()), 0u);
  again.Unlink();

  done.Send('d');
  EXPECT_EQ(WaitChild(living), 0);
  TSharedMemory::Unlink(named(living));
  other.Unlink();
}

TEST(SharedMemoryTest, LongAndOddNamesMakeValidObjects) {
  std::string name(300, 'x');
  name += "/\\:";
  TSharedMemory block(name, 16);
  std::memset(block.Memory(), 1, 16);
  EXPECT_LE(TSharedMemory::ObjectName(name).size(), 255u);
  block.Unlink();
}

}  // namespace
}  // namespace kuv
