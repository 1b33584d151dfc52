// The barcode configuration's cache: one load per process, shared by
// threads, and a failed load leaves it to the next use.
#include "reports/barcode/barcode_format.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kuv {
namespace {

TEST(BarcodeFormatCache, LoadsOnceForAllThreads) {
  std::atomic<int> loads = 0;
  TBarcodeFormatCache cache([&] {
    ++loads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // others arrive while it loads
    return TFormatoCodBarras{"P06C03T02", 6, true, false};
  });
  std::vector<std::thread> threads;
  std::atomic<int> right = 0;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] { right += cache.Get().BarcodeLayout == "P06C03T02"; });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(right, 8);
}

TEST(BarcodeFormatCache, AFailedLoadIsTriedAgain) {
  int loads = 0;
  TBarcodeFormatCache cache([&] {
    if (++loads == 1) throw std::runtime_error("configuration unavailable");
    return TFormatoCodBarras{"P04", 4, false, false};
  });
  EXPECT_THROW(cache.Get(), std::runtime_error);
  EXPECT_EQ(cache.Get().ProductCodeLength, 4);
  EXPECT_EQ(cache.Get().BarcodeLayout, "P04");
  EXPECT_EQ(loads, 2);
}

}  // namespace
}  // namespace kuv
