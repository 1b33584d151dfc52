// The names the module update loader derives from file names, and the
// Windows version names.
#include <gtest/gtest.h>

#include "server/common/loader/update_names.h"
#include "server/common/loader/windows_version_name.h"

namespace kuv {
namespace {

TEST(UpdateNames, EscapingMutexNamesRemoteNamesAndLabels) {
  // An underscore in the name is doubled while a separator, colon or asterisk becomes a single
  // one, so my_lib gives my__lib and can't be taken for my\lib.
  EXPECT_EQ(EscapedUpdateName("apps\\my_lib.kuv.upd"), "apps_my__lib.kuv.upd");
  EXPECT_EQ(EscapedUpdateName("apps\\*!*.kuv"), "apps__!_.kuv");
  EXPECT_EQ(EscapedUpdateName("apps/sub\\c:x"), "apps_sub_c_x");
  // Mutex names also go to upper case and lose their dots; in C__ the colon and the backslash give
  // one underscore each.
  EXPECT_EQ(MutexNamePart("C:\\srv\\apps\\my_lib.kuv"), "C__SRV_APPS_MY__LIB_KUV");
  EXPECT_EQ(MutexNamePart("/srv/apps/my_lib.kuv"), "_SRV_APPS_MY__LIB_KUV");
  // Two leading backslashes keep one in front of the inserted apps folder; the other two names
  // just get the folder and a separator in front, which leaves a double separator in the third.
  EXPECT_EQ(RemoteFileName("\\\\x\\y.dll"), "\\apps\\x\\y.dll");
  EXPECT_EQ(RemoteFileName("y.dll"), "apps\\y.dll");
  EXPECT_EQ(RemoteFileName("\\y.dll"), "apps\\\\y.dll");
  EXPECT_EQ(AttemptLabel(1), "");
  EXPECT_EQ(AttemptLabel(2), " n. 2");
  EXPECT_EQ(AttemptLabel(3), " n. 3");
  EXPECT_TRUE(IsDescriptorName("apps\\x.kuv.UPD"));
  EXPECT_FALSE(IsDescriptorName("x.upd.kuv"));
  // The folder runs to the last separator of either kind and includes it.
  EXPECT_EQ(NameFolder("apps\\sub/x.kuv"), "apps\\sub/");
  EXPECT_EQ(NameFolder("x.kuv"), "");
}

TEST(WindowsVersionName, EveryRuleOfTheTable) {
  using P = TWindowsPlatform;
  struct Case {
    TWindowsVersionInfo info;
    const char* name;
  };
  // For 9x 4.10 the last field decides: " A" gives WIN_98SE, " B" plain WIN_98. On NT, 6.2 gives
  // WIN_8 with a fourth field of 0 and WIN_10 with 10.
  const Case cases[] = {
      {{P::Win9x, 4, 0, 0, ""}, "WIN_95"},
      {{P::Win9x, 4, 10, 0, " B"}, "WIN_98"},
      {{P::Win9x, 4, 10, 0, " A"}, "WIN_98SE"},
      {{P::Win9x, 4, 90, 0, ""}, "WIN_ME"},
      {{P::Win9x, 4, 3, 0, ""}, "UNKNOWN"},
      {{P::NT, 4, 0, 0, ""}, "WIN_NT"},
      {{P::NT, 5, 0, 0, ""}, "WIN_2000"},
      {{P::NT, 5, 1, 0, ""}, "WIN_XP"},
      {{P::NT, 5, 2, 0, ""}, "WIN_2003"},
      {{P::NT, 6, 0, 0, ""}, "WIN_VISTA"},
      {{P::NT, 6, 1, 0, ""}, "WIN_7"},
      {{P::NT, 6, 2, 0, ""}, "WIN_8"},
      {{P::NT, 6, 3, 0, ""}, "WIN_81"},
      {{P::NT, 6, 2, 10, ""}, "WIN_10"},  // the ordinary call hides Windows 10 behind 6.2
      {{P::NT, 5, 1, 10, ""}, "WIN_XP"},  // the system's own call counts only behind a 6
      {{P::NT, 10, 0, 0, ""}, "WIN_10"},
      {{P::Other, 10, 0, 0, ""}, "UNKNOWN"},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowsVersionName(c.info), c.name) << c.info.Major << "." << c.info.Minor;
  EXPECT_EQ(CurrentWindowsVersionName(), "UNKNOWN");
}

}  // namespace
}  // namespace kuv
