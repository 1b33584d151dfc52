#include "server/common/caches/handle_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/threads.h"
#include "server/common/caches/caches_test_support.h"
#include "server/common/caches/read_file_cache.h"
#include "server/common/caches/write_file_cache_item.h"
#include "server/common/defs/debug_output.h"

namespace kuv {
namespace {

class HandleCacheTest : public ::testing::Test {
 protected:
  HandleCacheTest() {
    WriteFileAtomic(a_, "alpha");
    WriteFileAtomic(b_, "beta");
  }
  // One use of a name: acquire, then release.
  void Use(const std::string& name) { cache_.Release(name, cache_.AcquireOrRaise(name)); }

  ScratchFolder dir_;
  std::string a_ = dir_ / "a.txt";
  std::string b_ = dir_ / "b.txt";
  TReadFileCache cache_;
};

TEST_F(HandleCacheTest, KeepsTheFileOpenAcrossUses) {
  THandle first = cache_.Acquire(a_);
  ASSERT_NE(first, NoHandle);
  cache_.Release(a_, first);
  EXPECT_EQ(OpenCount(a_), 1);
  EXPECT_EQ(cache_.Count(), 1);
  THandle second = cache_.Acquire(a_);
  EXPECT_EQ(second, first);
  cache_.Release(a_, second);
  EXPECT_EQ(OpenCount(a_), 1);
}

TEST_F(HandleCacheTest, CountsUsersOfTheSameThread) {
  THandle h = cache_.Acquire(a_);
  EXPECT_EQ(cache_.Acquire(a_), h);  // the holding thread may come again
  EXPECT_EQ(cache_.UseCount(a_), 2);
  cache_.Release(a_, h);
  EXPECT_EQ(cache_.UseCount(a_), 1);
  cache_.Release(a_, h);
  EXPECT_EQ(cache_.UseCount(a_), 0);
  EXPECT_EQ(cache_.UseCount(b_), 0);
}

TEST_F(HandleCacheTest, FreesOnReleaseWithIdleTimeZeroOrFreeNow) {
  cache_.SetIdleTime(0);
  THandle h = cache_.Acquire(a_);
  THandle again = cache_.Acquire(a_);
  cache_.Release(a_, again);
  EXPECT_EQ(cache_.Count(), 1);  // still in use
  cache_.Release(a_, h);
  EXPECT_EQ(cache_.Count(), 0);
  EXPECT_EQ(OpenCount(a_), 0);

  cache_.SetIdleTime(THandleCache::DefaultIdleTime);
  cache_.Release(b_, cache_.Acquire(b_), true);
  EXPECT_EQ(cache_.Count(), 0);
  EXPECT_EQ(OpenCount(b_), 0);
}

TEST_F(HandleCacheTest, FreeIfIdleClosesOnlyAnIdleItem) {
  THandle h = cache_.Acquire(a_);
  cache_.FreeIfIdle(a_);  // in use: stays
  EXPECT_EQ(OpenCount(a_), 1);
  cache_.Release(a_, h);
  cache_.FreeIfIdle(a_);
  cache_.FreeIfIdle(b_);  // not held: nothing
  EXPECT_EQ(cache_.Count(), 0);
  EXPECT_EQ(OpenCount(a_), 0);
}

TEST_F(HandleCacheTest, MissingFileGivesNoHandleOrItsErrorAndLeavesTheCacheAsItWas) {
  std::string missing = dir_ / "missing.txt";
  EXPECT_EQ(cache_.Acquire(missing), NoHandle);
  EXPECT_EQ(cache_.Count(), 0);
  try {
    cache_.AcquireOrRaise(missing);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(missing), std::string::npos) << e.Message();
  }
  EXPECT_EQ(cache_.Count(), 0);
}

TEST_F(HandleCacheTest, ExpireFreesIdleItemsByIdleTimeOrForce) {
  struct Case {
    int idleTime;
    bool force;
    bool freed;
  } cases[] = {
      {-1, false, true},
      {3600000, false, false},
      {3600000, true, true},
  };
  for (const Case& c : cases) {
    cache_.SetIdleTime(c.idleTime);
    Use(a_);
    cache_.Expire(c.force);
    EXPECT_EQ(cache_.Count(), c.freed ? 0 : 1) << c.idleTime << " " << c.force;
    EXPECT_EQ(OpenCount(a_), c.freed ? 0 : 1);
    cache_.ExpireAll();
  }
}

TEST_F(HandleCacheTest, ForcedExpiryKeepsItemsInUseAndFreesThemAtTheNextCheck) {
  cache_.SetIdleTime(3600000);
  Use(b_);
  THandle h = cache_.Acquire(a_);
  cache_.ExpireAll();
  EXPECT_EQ(cache_.Count(), 1);  // b freed, a in use
  EXPECT_EQ(OpenCount(a_), 1);
  cache_.Release(a_, h);
  EXPECT_EQ(cache_.Count(), 1);
  cache_.Expire(false);
  EXPECT_EQ(cache_.Count(), 0);
}

TEST_F(HandleCacheTest, UsersOfOneNameTakeTurnsWhileOtherNamesGoOn) {
  THandle h = cache_.Acquire(a_);
  std::atomic<bool> gotA{false};
  std::thread waiter([&] {
    THandle mine = cache_.Acquire(a_);
    gotA = true;
    cache_.Release(a_, mine);
  });
  ASSERT_TRUE(PollUntil([&] { return cache_.UseCount(a_) == 2; }));  // counted in, waiting for the lock
  std::thread([&] { Use(b_); }).join();                              // another name is not held up
  EXPECT_FALSE(gotA);
  cache_.Release(a_, h);
  waiter.join();
  EXPECT_TRUE(gotA);
  EXPECT_EQ(cache_.UseCount(a_), 0);
}

TEST_F(HandleCacheTest, ReleaseByAThreadThatDoesNotHoldTheNameRaisesAndChangesNothing) {
  THandle h = cache_.Acquire(a_);
  std::thread([&] { EXPECT_THROW(cache_.Release(a_, h), Exception); }).join();
  EXPECT_EQ(cache_.UseCount(a_), 1);
  cache_.Release(a_, h);
  EXPECT_NO_THROW(cache_.Release(dir_ / "never-acquired.txt", NoHandle));
}

TEST_F(HandleCacheTest, ReleaserFreesItemsOnceTheIdleTimeHasPassed) {
  const int idle = 150;
  cache_.SetIdleTime(idle);
  cache_.SetCheckInterval(5);
  EXPECT_EQ(cache_.CheckInterval(), 5u);
  THandle h = cache_.Acquire(a_);
  uint64_t released = GetTickCount64();
  cache_.Release(a_, h);
  ASSERT_TRUE(PollUntil([&] { return cache_.Count() == 0; }));
  EXPECT_GE(GetTickCount64() - released, static_cast<uint64_t>(idle));
  EXPECT_EQ(OpenCount(a_), 0);
}

TEST_F(HandleCacheTest, ANewCheckIntervalTakesEffectAtOnce) {
  cache_.SetCheckInterval(3600000);
  cache_.SetIdleTime(-1);
  Use(a_);
  cache_.SetCheckInterval(5);  // the hour-long wait is cut short
  ASSERT_TRUE(PollUntil([&] { return cache_.Count() == 0; }));
  cache_.SetCheckInterval(0);
  EXPECT_EQ(cache_.CheckInterval(), 0u);
}

TEST(HandleCacheReleaserTest, DestroyStopsTheReleaserAndTellsTheDebugger) {
  std::vector<std::string> notes;
  std::mutex notesLock;
  TDebugOutputSink previous = SetDebugOutputSink([&](std::string_view text) {
    std::lock_guard<std::mutex> hold(notesLock);
    notes.emplace_back(text);
  });
  {
    TReadFileCache cache;
    cache.SetCheckInterval(1);
    ASSERT_TRUE(PollUntil([&] {
      std::lock_guard<std::mutex> hold(notesLock);
      return !notes.empty();
    }));
  }
  SetDebugOutputSink(previous);
  std::vector<std::string> expected = {"Entering Releaser",          "Waiting for Releaser",
                                       "Leaving Releaser",           "Waiting for Releaser - DONE",
                                       "Destroying Releaser",        "Destroying Releaser - DONE"};
  EXPECT_EQ(notes, expected);
}

// A cache of files for writing, as the file writers of the libraries make.
class TWriteFileCache : public THandleCache {
 public:
  TWriteFileCache() : THandleCache(MakeCacheItem<TWriteFileCacheItem>, false) {}
};

TEST(WriteFileCacheTest, CreatesTheMissingFileOnceAndClosesItWhenTheWriterGivesBackNil) {
  ScratchFolder dir;
  std::string path = dir / "out.txt";
  TWriteFileCache cache;
  THandle h = cache.Acquire(path);
  ASSERT_NE(h, NoHandle);
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(cache.Acquire(path), h);
  EXPECT_EQ(OpenCount(path), 1);
  cache.Release(path, NoHandle);
  cache.Release(path, NoHandle);
  EXPECT_EQ(OpenCount(path), 0);
  EXPECT_EQ(cache.Count(), 1);  // the item waits for its idle time without a handle
  EXPECT_EQ(cache.Acquire(dir / "no-such-folder/out.txt"), NoHandle);
  EXPECT_EQ(cache.Count(), 1);
}

}  // namespace
}  // namespace kuv
