#include <gtest/gtest.h>

#include "plugins/stdplugin/message_handler.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {
namespace {

struct TShown {
  uintptr_t Window;
  std::string Text;
  bool HasCaption;
  std::string Caption;
  uint32_t Type;
  bool operator==(const TShown&) const = default;
};
std::vector<TShown> shown;

int32_t Handler(uintptr_t window, const char* text, const char* caption, uint32_t type) {
  shown.push_back({window, text, caption != nullptr, caption ? caption : "", type});
  return 6;
}
int32_t OtherHandler(uintptr_t, const char*, const char*, uint32_t) { return 9; }

TEST(MessageHandler, RoutesTheModulesMessageBoxesToTheHandler) {
  shown.clear();
  const TMessageBoxProc original = MessageBoxRoutine().Get();
  EXPECT_EQ(InstallMessageHandler(&Handler), &Handler);
  EXPECT_EQ(MessageDlg("x", mtError, mbOK), 6);  // a message dialog arrives as a plain message
  EXPECT_EQ(MessageBox("t", "c", MB_ICONERROR), 6);
  EXPECT_EQ(shown, (std::vector<TShown>{{0, "x", false, "", 64}, {0, "t", true, "c", MB_ICONERROR}}));

  // A second installation replaces the handler; the saved routines stay the original ones.
  InstallMessageHandler(&OtherHandler);
  EXPECT_EQ(MessageBox("t", "c", 0), 9);
  InstallMessageHandler(nullptr);
  EXPECT_EQ(MessageBox("t", "c", 0), 0);  // nothing shown, 0 answered
  EXPECT_EQ(ForwardShowMessage("y"), 0);
  EXPECT_EQ(shown.size(), 2u);

  // At unload the module's own routines come back.
  RemoveMessageBoxHooks();
  EXPECT_EQ(MessageBoxRoutine().Get(), original);
  EXPECT_FALSE(MessageBoxHooksInstalled());
}

}  // namespace
}  // namespace kuv
