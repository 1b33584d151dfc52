/*
 * Drives a document frame inside a test window and checks its effects mainly by exact comparison
 * of the window's Log and the commands the document received. A navigation normally starts with
 * Navigate or NavigateEx and completes in Pump, so checks before Pump see the pending state and
 * checks after it the result. Logs are cleared between the steps of a test because each comparison
 * covers the whole list. The fade test replaces the window clock so that every step of the
 * animation has a known time.
 */
#include "client/ui/dm_document.h"

#include <gtest/gtest.h>

#include <memory>

#include "client/ui/cmdlist/cmd_list_parser.h"
#include "client/ui/document_host_for_tests.h"
#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/window_clock.h"
#include "platform/data/application_exceptions.h"
#include "platform/os/program_path.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

using test::ExpectReferencePicture;
using test::Pump;
using test::TSalesDocument;

class DmDocumentTest : public test::DocumentHostTest {};

// The part before the comma picks the target. A lower-case "main" or "_self", or no target at all,
// stays in the frame in the other tests; the targets here are passed on whole, with the key
// appended only when there is one. "pointer" goes to the window even without a comma.
TEST_F(DmDocumentTest, AddressesForOtherTargetsGoToTheWindow) {
  struct {
    const char* address;
    const char* key;
    const char* told;
  } cases[] = {
      {"_blank,sales.TSalesDocument", "", "window navigate _blank,sales.TSalesDocument"},
      {"other,sales.TSalesDocument&a=1", "K", "window navigate other,sales.TSalesDocument&a=1 key K"},
      {"Main,sales.TSalesDocument", "", "window navigate Main,sales.TSalesDocument"},  // names match exactly
      {"pointer", "", "window navigate pointer"},
  };
  for (const auto& c : cases) {
    window.Log.clear();
    frame->NavigateEx(c.address, c.key);
    EXPECT_EQ(window.Log, (std::vector<std::string>{c.told})) << c.address;
    EXPECT_FALSE(frame->IsLoading());
  }
}

// The kept address drops target and parameters: "main,sales.TSalesDocument&id=5" leaves
// "sales.TSalesDocument". A second navigation to the same ID, compared without regard to case,
// makes no new document but hands "&x=1" to the loaded one as a command.
TEST_F(DmDocumentTest, LoadsThroughTheLoaderAndReusesTheDocumentForItsOwnID) {
  frame->NavigateEx("main,sales.TSalesDocument&id=5", "K");
  EXPECT_TRUE(frame->IsLoading());
  EXPECT_FALSE(frame->IsLoaded());
  Pump();
  ASSERT_TRUE(frame->IsLoaded());
  EXPECT_EQ(frame->Key(), "K");
  EXPECT_EQ(frame->Address(), "sales.TSalesDocument");
  EXPECT_EQ(window.Log,
            (std::vector<std::string>{"navigating", "load main,sales.TSalesDocument&id=5", "shift 120", "shift -120",
                                      "navigated"}));
  // Holding a reference keeps the first document alive, so the pointer comparison below cannot
  // match a new object at a reused address.
  IntfPtr<IDocument> first = frame->Document();
  window.Log.clear();
  frame->Navigate("_self,SALES.tsalesdocument&x=1");
  EXPECT_EQ(frame->Document().get(), first.get());
  EXPECT_EQ(made, 1);
  EXPECT_EQ(commands, (std::vector<std::string>{"&x=1"}));
  EXPECT_EQ(window.Log, (std::vector<std::string>{"navigating", "shift 120", "busy 1 Processando comando...",
                                                  "busy 0", "shift -120", "navigated"}));
}

// A refused key ends the navigation before it is announced, so the log has "navigated" without
// "navigating". A failed load ends it too, and leaves a frame with no child frames, where asking
// for one raises.
TEST_F(DmDocumentTest, RefusedKeysAndFailedLoadsEndTheNavigation) {
  window.Denied = {"SECRET"};
  frame->NavigateEx("sales.TSalesDocument", "SECRET");
  EXPECT_EQ(test::HandledErrors(), (std::vector<std::string>{std::string("Permissão Negada"_w)}));
  EXPECT_EQ(window.Log, (std::vector<std::string>{"navigated"}));
  EXPECT_FALSE(frame->Navigating());

  window.Log.clear();
  frame->Navigate("unknown.Module");
  Pump();
  EXPECT_FALSE(frame->IsLoaded());
  EXPECT_FALSE(frame->IsLoading());
  EXPECT_EQ(test::TMessageBoxLog::Boxes(), (std::vector<std::string>{std::string("Erro carregando módulo"_w) + ": no module"}));
  EXPECT_EQ(window.Log.back(), "navigated");
  IntfPtr<IFrame> none;
  EXPECT_THROW(frame->GetFrame(0, none), Exception);
  EXPECT_EQ(frame->GetFrameCount(), 0);
}

// There is no Pump between Navigate and the checks: with -loadsync the load must be finished when
// Navigate returns.
TEST_F(DmDocumentTest, LoadSyncReturnsOnlyOnceTheDocumentIsLoaded) {
  OverrideProcessArguments({"kuvhost", "-loadsync"});
  frame->Navigate("sales.TSalesDocument");
  EXPECT_TRUE(frame->IsLoaded());
  EXPECT_FALSE(frame->IsLoading());
}

// Every read of the clock moves it on by 5 ms; the picture at progress 50 is kept.
class TFadeClock : public TWindowClock {
 public:
  // Runs inside Now before the new time is returned, so the progress seen here was computed from
  // an earlier read.
  std::function<void(uint64_t)> OnRead;
  uint64_t Now() override {
    now_ += 5;
    if (OnRead) OnRead(now_);
    return now_;
  }
  // Moves the time without waiting and without calling OnRead.
  void Sleep(uint32_t ms) override { now_ += ms; }

 private:
  uint64_t now_ = 1000;
};

TEST_F(DmDocumentTest, ATopLevelFrameFadesTheNewDocumentInOver30Milliseconds) {
  TFadeClock clock;
  SetWindowClock(&clock);
  std::vector<double> progress;
  std::unique_ptr<TCairoDC> halfway;
  clock.OnRead = [&](uint64_t) {
    // Progress is 0 outside a fade, so reads made before or after it are not recorded.
    if (frame->TransitionProgress() > 0) progress.push_back(frame->TransitionProgress());
    // The exact comparison works because 15 ms of 30 give precisely 50; only the first such moment
    // is copied.
    if (frame->TransitionProgress() == 50 && !halfway) {
      halfway = std::make_unique<TCairoDC>(120, 80);
      halfway->CopyRect(surface, {0, 0, 120, 80}, {0, 0});
    }
  };
  Load();
  // Each read adds 5 ms, so the steps are 5/30, 10/30 and so on up to 30/30 of 100.
  EXPECT_EQ(progress, (std::vector<double>{100.0 / 6, 100.0 / 3, 50, 100.0 * 2 / 3, 100.0 * 5 / 6, 100}));
  EXPECT_EQ(frame->TransitionProgress(), 0);
  ASSERT_TRUE(halfway);
  // The document's blue laid over the frame's colour at alpha ceil(ease(50)) = 128.
  EXPECT_EQ(TdmDocument::FadeAlpha(50), 128);
  const TColor pixel = halfway->GetPixel(60, 40), under = ColorToRGB(frame->Color());
  // At alpha 128 the frame's colour keeps 127/255 of its weight. With a channel of 240, red
  // becomes 240 * 127 / 255 = 119 and blue (240 * 127 + 255 * 128) / 255 = 247; the tolerance of 2
  // allows for rounding.
  EXPECT_NEAR(GetRValue(pixel), GetRValue(under) * 127 / 255, 2);
  EXPECT_NEAR(GetBValue(pixel), (GetBValue(under) * 127 + 255 * 128) / 255, 2);
  ExpectReferencePicture(*halfway, "half-faded-frame");

  // A frame inside a document never fades.
  auto* inner = frame->Document().get();
  auto* document = dynamic_cast<TSalesDocument*>(inner);
  ASSERT_NE(document, nullptr);
  TdmDocument* nested = document->Own(std::make_unique<TdmDocument>());
  nested->SetName("inner");
  nested->SetBounds(0, 0, 60, 40);
  nested->SetParent(document);
  progress.clear();
  window.Log.clear();
  nested->Navigate("sales.TSalesDocument");
  Pump();
  EXPECT_TRUE(nested->IsLoaded());
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(window.Log, (std::vector<std::string>{"navigating", "load sales.TSalesDocument", "navigated"}));
}

// A state text holds key, target and address in braces. Restoring replaces the target with _blank
// and asks the window to navigate, with the key; a text wrapped in an outer pair of parentheses is
// ignored.
TEST_F(DmDocumentTest, StateTextsAreWrittenAndRestoredThroughTheWindow) {
  IntfPtr<IString> state = StrToIString("");
  frame->NavigateEx("", "");
  frame->GetState(state.get());
  EXPECT_EQ(IStringToStr(state.get()), "[{}{main}{}]()");

  frame->SetState(StrToIString("([{K}{main}{sales.TSalesDocument}]())").get());
  EXPECT_TRUE(window.Log.empty());
  EXPECT_FALSE(frame->IsRestoring());
  frame->SetState(StrToIString("[{K}{main}{sales.TSalesDocument&a=1}]()").get());
  EXPECT_EQ(window.Log, (std::vector<std::string>{"window navigate _blank,sales.TSalesDocument&a=1 key K"}));

  Load();
  frame->Navigate("sales.TSalesDocument&a=1");
  state = StrToIString("");
  frame->GetState(state.get());
  EXPECT_EQ(IStringToStr(state.get()), "[{}{main}{sales.TSalesDocument&&a=1}]()");
}

TEST_F(DmDocumentTest, VisibilityPaletteAndFocusReachTheDocumentAndTheForm) {
  Load();
  auto* document = dynamic_cast<TDMBase*>(frame->Document().get());
  ASSERT_NE(document, nullptr);
  frame->SetVisible(false);
  EXPECT_FALSE(document->Visible());
  frame->SetVisible(true);
  EXPECT_TRUE(document->Visible());

  frame->Perform(WM_QUERYNEWPALETTE);
  frame->Perform(WM_PALETTECHANGED);
  EXPECT_EQ(commands, (std::vector<std::string>{"palette foreground", "palette changed"}));

  window.Log.clear();
  frame->Perform(WM_SETFOCUS);
  EXPECT_EQ(window.Log, (std::vector<std::string>{"focus changed"}));
}

// A key is asked for as "AK_" plus the key, with a backslash and the name when there is one.
// Without a key the name is asked for alone.
TEST_F(DmDocumentTest, AccessKeysCarryTheFrameKey) {
  struct {
    const char* key;
    const char* name;
    const char* asked;
  } cases[] = {{"VENDAS", "Gravar", "access AK_VENDAS\\Gravar"},
               {"VENDAS", "", "access AK_VENDAS"},
               {"", "Gravar", "access Gravar"}};
  for (const auto& c : cases) {
    frame->NavigateEx("_blank,x", c.key);
    frame->NavigateEx("", "");
    window.Log.clear();
    OverrideProcessArguments({});
    // The key is kept by navigations that stay in the frame.
    window.Application->Factories.clear();
    frame->NavigateEx("nothing.Here", c.key);
    Pump();
    // Drops what the navigation logged, so that only the access question remains to compare.
    window.Log.clear();
    EXPECT_TRUE(frame->QueryAccess(c.name, "arg"));
    EXPECT_EQ(window.Log, (std::vector<std::string>{c.asked}));
  }
}

TEST_F(DmDocumentTest, ClosingUnloadsOnTheCloseMessageAndTellsTheWindow) {
  Load();
  // A weak reference, since a counted one held here would itself keep the document alive past the
  // close.
  IntfPtr<IWeakRef> document = MakeWeakRef(frame->Document().get());
  frame->Close();
  EXPECT_TRUE(frame->IsLoaded());  // waits for the posted message
  Pump();
  EXPECT_FALSE(frame->IsLoaded());
  EXPECT_FALSE(document->IsAlive());
  EXPECT_EQ(window.Log, (std::vector<std::string>{"closed"}));
}

}  // namespace
}  // namespace kuv
