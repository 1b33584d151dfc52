/*
 * Runs a document inside a frame of a test window and checks what comes out at the borders: the
 * window's log, the message boxes, the state text and the weak references. Tests about a hosted
 * document begin with Loaded(), which loads it through the frame; the lifetime test makes its own
 * forms instead. Loads started by a state text finish in the message queue, so such tests pump
 * messages before they look at the frames.
 */
#include "client/ui/dm_base.h"

#include <gtest/gtest.h>

#include <random>

#include "client/ui/document_host_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/controls/persistent_classes.h"
#include "platform/values/date_time.h"

namespace kuv {
namespace {

using test::Pump;
using test::TSalesDocument;

// A document "sales.TSalesDocument" loaded in the window's frame "main".
class DmBaseTest : public test::DocumentHostTest {
 protected:
  TSalesDocument* Loaded() {
    Load();
    // The temporary reference ends with this statement, so the raw pointer is valid only while the
    // frame keeps the document loaded.
    return dynamic_cast<TSalesDocument*>(frame->Document().get());
  }
  // A frame of the document, named name.
  TdmDocument* AddFrame(TDMBase& document, const std::string& name, int top) {
    // The document owns the frame and is also its parent window, which is how the frame finds its
    // enclosing document. The name is what a state text is matched against.
    TdmDocument* inner = document.Own(std::make_unique<TdmDocument>());
    inner->SetName(name);
    inner->SetBounds(0, top, 60, 20);
    inner->SetParent(&document);
    return inner;
  }
};

TEST_F(DmBaseTest, ARaisingCommandShowsOneMessageBoxAndClearsTheBusyState) {
  TSalesDocument* document = Loaded();
  // The 7 is a marker: a command that raises must leave the caller's result untouched.
  int32_t result = 7;
  document->DoCommand("&fail=1", result);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(test::TMessageBoxLog::Boxes().size(), 1u);
  EXPECT_NE(test::TMessageBoxLog::Boxes()[0].find("command failed"), std::string::npos);
  // The closing "busy 0" has to appear although the command raised.
  EXPECT_EQ(window.Log, (std::vector<std::string>{"busy 1 Processando comando...", "busy 0"}));
}

TEST_F(DmBaseTest, AnIDocumentAnswersForTheForm) {
  TSalesDocument* document = Loaded();
  IntfPtr<IString> text;
  document->GetID(text);
  EXPECT_EQ(IStringToStr(text.get()), "sales.TSalesDocument");
  IntfPtr<IWindow> w;
  document->GetWindow(w);
  EXPECT_EQ(w.get(), static_cast<IWindow*>(&window));
  EXPECT_EQ(document->Parent(), frame);
  EXPECT_EQ(document->BoundsRect(), (TRect{0, 0, 120, 80}));
  IntfPtr<IControl> control = Supports<IControl>(static_cast<IDocument*>(document));
  IntfPtr<IControl> parent;
  control->GetParent(parent);  // the holder frame's parent
  TRect screen;
  parent->GetClientRect(screen);
  EXPECT_EQ(screen, (TRect{0, 0, 120, 80}));
  IntfPtr<IFrame> none;
  EXPECT_THROW(document->GetFrame(0, none), Exception);
  EXPECT_TRUE(FindClass("TDMBase"));
  EXPECT_EQ(document->Font().Name, "Segoe UI");
  EXPECT_FALSE(document->ParentFont());
  EXPECT_EQ(DateTimeSettings().TwoDigitYearCenturyWindow, 50);
}

TEST_F(DmBaseTest, AStateWithTwoFramesRestoresBothAndSkipsAnUnknownName) {
  TSalesDocument* document = Loaded();
  TdmDocument* left = AddFrame(*document, "left", 0);
  TdmDocument* right = AddFrame(*document, "right", 30);
  IntfPtr<IString> state = StrToIString("");
  document->GetState(state.get());
  // Each frame writes its key, name and address, then its child frames in parentheses. The inner
  // frames are empty, so they give "{}" for the address and "()" for the children.
  EXPECT_EQ(IStringToStr(state.get()), "[{}{main}{sales.TSalesDocument}]([{}{left}{}]()[{}{right}{}]())");

  // The text begins with a parenthesis because a document takes the list of its frames, without a
  // location of its own. RIGHT must match the frame "right" despite its case, while "x" and
  // "nowhere" name no frame and must be passed over.
  document->SetState(StrToIString("([{K1}{left}{sales.TSalesDocument&a=1}]()[{}{RIGHT}{sales.TSalesDocument}]"
                                  "([{}{x}{y}]())[{}{nowhere}{x.Y}]())")
                         .get());
  Pump();
  EXPECT_TRUE(left->IsLoaded());
  EXPECT_EQ(left->Key(), "K1");
  EXPECT_TRUE(right->IsLoaded());
  // The hosted document and the ones in left and right make 3; the unknown names add none.
  EXPECT_EQ(made, 3);
  EXPECT_TRUE(test::HandledErrors().empty());
}

TEST_F(DmBaseTest, StateTextsOfAnyShapeAreReadWithinTheirEnd) {
  TSalesDocument* document = Loaded();
  AddFrame(*document, "left", 0);
  // The fixed seed gives the same 2000 texts on every run, each 0 to 23 characters long, mostly
  // broken bracket sequences.
  std::mt19937 random(7);
  const std::string alphabet = "([{}])&,lefta";
  for (int i = 0; i < 2000; ++i) {
    std::string text(random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    document->SetState(StrToIString(text).get());
  }
  Pump();
  SUCCEED();
}

TEST_F(DmBaseTest, TabOnTheLastControlMovesToTheNextControlOfTheHoldingForm) {
  frame->SetBounds(0, 0, 120, 40);
  auto* after = window.Own(std::make_unique<TWinControl>());
  after->SetBounds(0, 50, 120, 20);
  after->SetTabStop(true);
  after->SetParent(&window);
  TSalesDocument* document = Loaded();
  TWinControl* fields[2];
  for (int i = 0; i < 2; ++i) {
    fields[i] = document->Own(std::make_unique<TWinControl>());
    fields[i]->SetBounds(0, i * 20, 50, 15);
    fields[i]->SetTabStop(true);
    fields[i]->SetParent(document);
  }
  fields[0]->SetFocus();
  KeyDown(window, VK_TAB);
  EXPECT_TRUE(fields[1]->Focused());
  // The focus is on the document's last tab stop, so this Tab has to leave the document and reach
  // the control beside the frame.
  KeyDown(window, VK_TAB);
  EXPECT_TRUE(after->Focused());
  EXPECT_EQ(document->ActiveControl(), nullptr);
}

TEST_F(DmBaseTest, ShortcutsAndDialogCharactersTheFormLeavesGoToTheWindow) {
  TSalesDocument* document = Loaded();
  auto* field = document->Own(std::make_unique<TWinControl>());
  field->SetBounds(0, 0, 50, 15);
  field->SetTabStop(true);
  field->SetParent(document);
  field->SetFocus();
  KeyDown(window, 'S', ssCtrl);
  KeyDown(window, 'S');  // a plain key is no shortcut
  DialogChar(window, 'x');
  // 83 is the code of 'S' and 120 that of 'x'; the plain 'S' must leave no entry.
  EXPECT_EQ(window.Log, (std::vector<std::string>{"accelerator 2024 83", "accelerator 2025 120"}));

  window.Log.clear();
  // Starting from 5 shows that the call itself writes the 0.
  int32_t result = 5;
  document->HandleHostMessage({0, kShortcutKeyMessage, 'S', ssCtrl, 0, {}}, result);
  EXPECT_EQ(result, 0);
  document->HandleHostMessage({0, kDialogCharMessage, 'x', 0, 0, {}}, result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(window.Log.empty());  // nothing goes back to the window it came from
}

// Tells when its target goes away and whether the target was whole then.
class TWeakListener : public TInterfacedObject, public IWeakRefNotify {
 public:
  KUV_INTERFACED(TWeakListener, IWeakRefNotify)
  void TargetDestroyed(IInterface* target) override {
    // The query must still succeed here, so the notice has to come before the object is taken
    // apart.
    IntfPtr<IDocument> document = Supports<IDocument>(target);
    toldWhole = bool(document);
  }
  bool toldWhole = false;
};

TEST_F(DmBaseTest, TheLastReleaseFreesOnlyAFormMadeAsAnObject) {
  auto* made = TCustomCOMForm::CreateCOMForm<TSalesDocument>(nullptr, nullptr);
  IntfPtr<TWeakListener> listener(new TWeakListener);
  made->AddWeakRef(listener.get());
  IntfPtr<IDocument> reference(made);
  IntfPtr<IWeakRef> weak = MakeWeakRef(reference.get());
  // The count is 1 although a listener and a weak reference exist: neither may keep the form
  // alive.
  EXPECT_EQ(made->RefCount(), 1);
  reference.reset();
  EXPECT_FALSE(weak->IsAlive());
  EXPECT_TRUE(listener->toldWhole);

  auto* owned = window.Own(std::make_unique<TSalesDocument>());
  IntfPtr<IWeakRef> ownedWeak = MakeWeakRef(static_cast<IDocument*>(owned));
  // This pair brings the count back to where it was, which must not free a form that the window
  // owns; the delete below does.
  static_cast<IDocument*>(owned)->AddRef();
  static_cast<IDocument*>(owned)->Release();
  EXPECT_TRUE(ownedWeak->IsAlive());
  delete owned;
  EXPECT_FALSE(ownedWeak->IsAlive());
}

}  // namespace
}  // namespace kuv
