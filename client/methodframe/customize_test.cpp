/*
 * Runs a method frame against a test dialog class and checks when the frame opens its
 * customisation dialog, what it passes and what it does with the answer. The class is registered
 * under the dialog's interface id and module name, so the frame makes it by its ordinary route.
 * Execute writes its arguments into one static string, which the tests compare with the expected
 * text. The fixture binds a frame with the single field DATA_INI but gives it no registry, so a
 * test that wants the dialog sets one first.
 */
#include <gtest/gtest.h>

#include "client/ui/customize_dialog.h"
#include "client/methodframe/frame_fixture_for_tests.h"
#include "client/methodframe/memory_registry_for_tests.h"
#include "platform/controls/popup_menu.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/objects/istream_stream_adapter.h"
#include "server/common/objects/class_registry.h"
#include "server/common/objects/com_string.h"
#include "server/common/objects/com_object.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// The dialog of the test "orvadel": answers what the test sets and notes its arguments.
struct TDialogCall {
  // Static because the frame makes the dialog object itself and the test never holds it. The
  // values outlive a test, so a test that relies on a starting value must set or clear it.
  static inline bool Answer = false;
  static inline std::string Seen;
};

class TTestCustomizeDialog : public TCOMObject, public ICustomizeDialog {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, ICustomizeDialog)
  bool Execute(const char* key, const char* transaction, int32_t kind, IRegistry* registry, const char* fieldName,
               IStream* definitions, int32_t zero, bool, bool compact, IString* lines, IString* furtherKey,
               IInterface*, IInterface*, uint8_t mode) override {
    // Assignment drops the text of an earlier call, so Seen describes the last one.
    // "CHAVE||0|MAIS|--|DATA_INI|R|0" reads as key, empty transaction, zero, further key, neither
    // compact nor custom mode, start field, registry present, kind 0.
    TDialogCall::Seen = std::string(key) + "|" + transaction + "|" + std::to_string(zero) + "|" +
                        IStringToStr(furtherKey) + "|" + (compact ? "C" : "-") +
                        (mode == kCustomizeDefinitions ? "M" : "-") + "|" + fieldName + "|" + (registry ? "R" : "-") +
                        "|" + std::to_string(kind);
    // Added only for a null list, so each expected text without it also checks that the frame
    // passed one.
    if (!lines) TDialogCall::Seen += "|no list";
    // Reading the definitions back shows that the stream arrives ready to be read from its current
    // position.
    if (definitions) {  // the names of the definitions handed over
      TKUVSymbolDefs defs;
      defs.LoadFromStream(*IStreamToStream(IntfPtr<IStream>(definitions)), true, 0);
      for (int i = 0; i < defs.Count(); ++i) TDialogCall::Seen += "|" + defs.GetItem(i).Name();
    }
    return TDialogCall::Answer;
  }
};

class CustomizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClassObject(ICustomizeDialog::IID, &COMClassOf<TTestCustomizeDialog>, kCustomizeDialogModule, nullptr);
    auto rows = test::Table({{"DATA_INI", 'D'}}, {{Variant::Null()}});
    // Set before Bind, because the rows are moved into the fixture there.
    rows->FieldDef(0).Flags = kSymbolVisible;
    on_.Bind(std::move(rows));
    on_.Frame.CustomizationKey = "CHAVE";
    on_.Frame.FurtherKey = "MAIS";
  }
  // The registrations live outside the fixture, so they would otherwise carry over into the next
  // test.
  void TearDown() override { ClearClassObjects(); }
  test::TFrameOnForm on_;
};

TEST_F(CustomizeTest, TrueAnswerRebuildsTheFrame) {
  on_.Frame.Registry = IntfPtr<IRegistry>(new test::TMemoryRegistry);
  int builds = 0;
  on_.Frame.BeforeCreateFrame = [&builds](TCustomMethodFrame&) { ++builds; };
  TDialogCall::Answer = false;
  on_.Frame.Customize("DATA_INI");
  EXPECT_EQ("CHAVE||0|MAIS|--|DATA_INI|R|0", TDialogCall::Seen);
  // Tick runs posted work, so a count still at 0 afterwards means that a false answer posted no
  // rebuild.
  on_.Tick();
  EXPECT_EQ(0, builds);

  TDialogCall::Answer = true;
  on_.Frame.Customize();
  EXPECT_EQ(0, builds);  // the rebuild is posted
  on_.Tick();
  EXPECT_EQ(1, builds);
  EXPECT_NE(nullptr, on_.Frame.FieldControl(0));
}

// In the expected text the first DATA_INI is the start field and the last one is the name read
// from the definitions stream.
TEST_F(CustomizeTest, CustomModeUsesTheAlternativeKeyAndHandsOverTheDefinitions) {
  on_.Frame.Registry = IntfPtr<IRegistry>(new test::TMemoryRegistry);
  on_.Frame.CustomMode = true;
  on_.Frame.AlternativeCustomizationKey = "ALTERNATIVA";
  on_.Frame.Customize("DATA_INI");
  EXPECT_EQ("ALTERNATIVA||0|MAIS|-M|DATA_INI|R|0|DATA_INI", TDialogCall::Seen);
}

TEST_F(CustomizeTest, TheFrameMenuOffersConfigurarUnlessDeniedAndStartsOnTheFieldUnderThePoint) {
  on_.Frame.Registry = IntfPtr<IRegistry>(new test::TMemoryRegistry);
  bool denied = false;
  // Other rights are never refused, so the second half differs from the first in this one right
  // alone.
  on_.Frame.LinkHost.IsRightDenied = [&denied](const std::string& right) { return denied && right == "436"; };
  std::vector<std::string> shown;
  // Replaces the choice by the user: it notes the captions and answers 0, which picks the first
  // item, as the recorded Execute call shows.
  TPopupChooser previous = SetPopupChooser([&](TPopupMenu& menu, TPoint) {
    shown.clear();
    for (int i = 0; i < menu.Count(); ++i) shown.push_back(menu.Items(i)->Caption);
    return 0;
  });
  TDialogCall::Seen.clear();
  // The point lies inside the field's control, and this alone makes DATA_INI the start field,
  // since no name is passed.
  const TPoint at = on_.Frame.FieldControl(0)->ClientToScreen({2, 2});
  on_.Frame.PopupFrameMenu(at.X, at.Y);
  EXPECT_EQ((std::vector<std::string>{"Configurar...", "-"}), shown);
  EXPECT_EQ("CHAVE||0|MAIS|--|DATA_INI|R|0", TDialogCall::Seen);

  denied = true;
  TDialogCall::Seen.clear();
  on_.Frame.PopupFrameMenu(at.X, at.Y);
  // The chooser refers to locals of this test, so the previous one goes back before they end.
  SetPopupChooser(previous);
  // The first half left two captions here and only the chooser clears them, so an empty list means
  // it ran again with a menu without items.
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ("", TDialogCall::Seen);
}

// Covers two separate causes: first the frame has no registry, then it has one but the class is no
// longer registered.
TEST_F(CustomizeTest, WithoutRegistryOrModuleNothingHappens) {
  TDialogCall::Seen.clear();
  on_.Frame.Customize();
  EXPECT_EQ("", TDialogCall::Seen);
  ClearClassObjects();
  on_.Frame.Registry = IntfPtr<IRegistry>(new test::TMemoryRegistry);
  on_.Frame.Customize();
  EXPECT_EQ("", TDialogCall::Seen);
}

}  // namespace
}  // namespace kuv
