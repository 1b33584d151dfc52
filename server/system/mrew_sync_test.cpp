#include "server/system/mrew_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace kuv {
namespace {

using namespace std::chrono_literals;
using TLock = TMultiReadExclusiveWriteSynchronizerFix;

// True when the call did not finish within a short while (it is blocked).
bool StaysBlocked(std::future<void>& call) { return call.wait_for(100ms) == std::future_status::timeout; }

TEST(MrewSync, ReadersShareAndWritersExclude) {
  TLock lock;
  constexpr int kThreads = 6, kRounds = 2000;
  std::atomic<int> insideReaders{0}, maxReaders{0};
  int a = 0, b = 0;  // written as a pair by writers, checked by readers
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        if ((i + t) % 4 == 0) {
          lock.BeginWrite();
          ++a;
          std::this_thread::yield();
          ++b;
          lock.EndWrite();
        } else {
          lock.BeginRead();
          int now = ++insideReaders;
          for (int seen = maxReaders; now > seen && !maxReaders.compare_exchange_weak(seen, now);) {
          }
          if (a != b) torn = true;
          --insideReaders;
          lock.EndRead();
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(torn);
  EXPECT_EQ(a, kThreads * kRounds / 4);
  EXPECT_EQ(b, a);
  EXPECT_EQ(lock.Sentinel(), 0xFFFF);
}

TEST(MrewSync, BothKindsAreReentrant) {
  TLock lock;
  lock.BeginRead();
  lock.BeginRead();
  lock.EndRead();
  EXPECT_EQ(lock.Sentinel(), 0xFFFE);  // still one read level
  lock.EndRead();
  EXPECT_TRUE(lock.BeginWrite());
  EXPECT_TRUE(lock.BeginWrite());
  lock.BeginRead();  // a writer may read
  lock.EndRead();
  lock.EndWrite();
  EXPECT_NE(lock.WriterId(), 0u);
  lock.EndWrite();
  EXPECT_EQ(lock.WriterId(), 0u);
  EXPECT_EQ(lock.Sentinel(), 0xFFFF);
}

TEST(MrewSync, EndWriteByANonWriterRaisesAndChangesNothing) {
  TLock lock;
  try {
    lock.EndWrite();
    FAIL() << "no assertion";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Assertion failure (mrewsync, line 696)");
  }
  EXPECT_EQ(lock.Sentinel(), 0xFFFF);
  lock.BeginWrite();
  int32_t sentinel = lock.Sentinel();
  uint32_t writer = lock.WriterId();
  std::thread other([&] { EXPECT_THROW(lock.EndWrite(), Exception); });
  other.join();
  EXPECT_EQ(lock.Sentinel(), sentinel);
  EXPECT_EQ(lock.WriterId(), writer);
  lock.EndWrite();
}

TEST(MrewSync, ReaderUpgradesOnceOtherReadersLeaveAndKeepsItsReadLevel) {
  TLock lock;
  std::promise<void> otherReads, otherMayLeave;
  std::thread reader([&] {
    lock.BeginRead();
    otherReads.set_value();
    otherMayLeave.get_future().wait();
    lock.EndRead();
  });
  otherReads.get_future().wait();
  lock.BeginRead();
  std::atomic<bool> written{false};
  // The upgrade runs on this thread; the other reader leaves from a helper.
  std::thread leaver([&] {
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(written.load());  // not yet: the other reader still holds the lock
    otherMayLeave.set_value();
  });
  EXPECT_TRUE(lock.BeginWrite());
  written = true;
  lock.EndWrite();
  leaver.join();
  reader.join();
  EXPECT_EQ(lock.Sentinel(), 0xFFFE);  // this thread's read level is still held
  // A writer on another thread waits for it.
  auto writer = std::async(std::launch::async, [&] {
    lock.BeginWrite();
    lock.EndWrite();
  });
  EXPECT_TRUE(StaysBlocked(writer));
  lock.EndRead();
  writer.get();
  EXPECT_EQ(lock.Sentinel(), 0xFFFF);
}

}  // namespace
}  // namespace kuv
