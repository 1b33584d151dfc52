#include "server/system/kuvsystem_impl.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text/ansi_case.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/interfaces/interface_options.h"

namespace kuv {
namespace {

int gPreviousRuns = 0;
void CountingShutdown() { ++gPreviousRuns; }

// Fifty names, then the two user-settings keys that client registries call.
TEST(SystemLibrary, TableHoldsTheFiftyTwoNamesOnce) {
  std::set<std::string> names;
  for (const TSystemMethod& m : SystemMethodTable()) names.insert(AnsiUpperCase(m.Name));
  EXPECT_EQ(SystemMethodTable().size(), 52u);
  EXPECT_EQ(names.size(), 52u);
  EXPECT_STREQ(SystemMethodTable().front().Name, "FILES.WriteFile");
  EXPECT_STREQ(SystemMethodTable()[49].Name, "INTFCUST.GetVersion");
  EXPECT_STREQ(SystemMethodTable().back().Name, "INTFCUST.WriteKey");
}

// One test for the whole life: the state is created once per process.
TEST(SystemLibrary, StartsOnceAndStopsTwiceWithoutFreeingTwice) {
  SetLibShutdownProc(&CountingShutdown);
  SetFilterDeleted(true);
  SystemLibStart();
  SystemLibStart();  // nothing more

  TSystemState& s = SystemState();
  ASSERT_TRUE(s.FileReadCache && s.FileWriteCache && s.AccessLogLock && s.IpAddressList && s.AddressListLock &&
              s.MacAddressList && s.ClassIdLock && s.ClassIdCache);
  EXPECT_EQ(s.FileReadCache->CheckInterval(), kFileCacheCheckInterval);
  EXPECT_EQ(s.FileWriteCache->CheckInterval(), kFileCacheCheckInterval);
  EXPECT_EQ(s.FileWriteCache->IdleTime(), THandleCache::DefaultIdleTime);
  EXPECT_FALSE(FilterDeleted());
  // Registered names answer in any case; names without a routine yet are not registered.
  EXPECT_NE(method_registry::Find("direct.passthrough"), nullptr);
  EXPECT_EQ(method_registry::Find("SYSTEM.NOW"), method_registry::Find("System.Now"));
  EXPECT_NE(method_registry::Find("system.now"), nullptr);

  KuvLibShutdown();
  EXPECT_FALSE(s.FileReadCache || s.FileWriteCache || s.AccessLogLock || s.IpAddressList || s.AddressListLock ||
               s.MacAddressList || s.ClassIdLock || s.ClassIdCache);
  EXPECT_EQ(gPreviousRuns, 1);
  KuvLibShutdown();  // the sanitizers catch a second free
  EXPECT_EQ(gPreviousRuns, 2);
}

}  // namespace
}  // namespace kuv
