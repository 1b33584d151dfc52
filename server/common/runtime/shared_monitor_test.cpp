#include "server/common/runtime/shared_monitor.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

class CountingMonitor : public TVoidSharedMon {
 public:
  int32_t RegisterCounter(const std::string&) override { return 7; }
  void IncCounter(int32_t number) override { total += number; }
  int64_t total = 0;
};

TEST(SharedMonitor, StartsAsAMonitorThatDoesNothing) {
  IntfPtr<ISharedMonitor> monitor = SharedMonitor();
  ASSERT_TRUE(monitor);
  EXPECT_EQ(monitor->RegisterCounter("buffers"), -1);
  std::string text = "stale";
  monitor->ValueText(5, text);
  EXPECT_EQ(text, "");
  IntfPtr<IInterface> intf(monitor.get());
  monitor->GetInterface(intf);
  EXPECT_FALSE(intf);
  EXPECT_TRUE(Supports<ISharedMonitor>(monitor.get()));
}

TEST(SharedMonitor, ReplacedAndCleared) {
  IntfPtr<ISharedMonitor> original = SharedMonitor();
  IntfPtr<CountingMonitor> counting(new CountingMonitor);
  SetSharedMonitor(counting);
  IntfPtr<ISharedMonitor> current = SharedMonitor();
  current->IncCounter(current->RegisterCounter("x"));
  EXPECT_EQ(counting->total, 7);
  SetSharedMonitor(nullptr);
  EXPECT_FALSE(SharedMonitor());
  SetSharedMonitor(original);
  EXPECT_EQ(SharedMonitor().get(), original.get());
}

// Reports are skipped only for a monitor that does nothing; one made from it
// may count.
TEST(SharedMonitor, CountsUnlessNoneOrOneThatDoesNothing) {
  IntfPtr<ISharedMonitor> original = SharedMonitor();
  EXPECT_FALSE(SharedMonitorCounts());
  const struct {
    const char* name;
    IntfPtr<ISharedMonitor> monitor;
    bool counts;
  } cases[] = {
      {"counting, made from the void one", IntfPtr<ISharedMonitor>(new CountingMonitor), true},
      {"none", nullptr, false},
      {"a new void one", IntfPtr<ISharedMonitor>(new TVoidSharedMon), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetSharedMonitor(c.monitor);
    EXPECT_EQ(SharedMonitorCounts(), c.counts);
  }
  SetSharedMonitor(original);
}

}  // namespace
}  // namespace kuv
