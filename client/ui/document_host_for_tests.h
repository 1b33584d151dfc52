/*
 * Lets a test load a document through the real frame control and then read what happened from
 * plain lists. Navigating the frame leads to the application's CreateLoader, which picks a factory
 * by address; the loader's Start merely queues its work, and Pump runs it, making the document and
 * handing it to the notifier. Window, loaders and application share one log, so its entries stand
 * in the order of the calls. Commands, message boxes and handled errors have lists of their own.
 * The fixture ties these together and takes them down in a fixed order.
 */
#pragma once
// Tests only: a small hosting program for documents. A window (a form that
// answers IWindow and writes down what it is told), an application that
// makes loaders, and loaders that answer Loaded or Failed later, when the
// thread pumps its messages. Documents are made by address from factories.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/ui/cmdlist/cmd_list_parser.h"
#include "client/ui/dm_base.h"
#include "client/ui/dm_document.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/window_clock.h"
#include "platform/data/application_exceptions.h"
#include "platform/os/program_path.h"
#include "platform/controls/message_queue.h"
#include "platform/os/main_thread_queue.h"
#include "platform/text/ansi_case.h"
#include "server/common/objects/com_string.h"
#include "server/common/objects/message_boxes.h"

namespace kuv::test {

using TDocumentFactory = std::function<IInterface*(IFrame* holder)>;

// Borrows both the factory and the log, so the application's map and the window's log have to
// outlive it. A null factory stands for an address nobody registered.
class TTestLoader : public TInterfacedObject, public ILoader {
 public:
  TTestLoader(const TDocumentFactory* factory, std::vector<std::string>* log) : factory_(factory), log_(log) {}
  KUV_INTERFACED(TTestLoader, ILoader)
  void Start(IFrame* holder, const char* address, INotifier* notifier) override {
    log_->push_back(std::string("load ") + address);
    // The queued function holds a reference to the loader, which therefore lives until the message
    // has run even if its creator lets go of it. Holder and notifier are plain pointers: they must
    // last until then, or the load must be cancelled first.
    IntfPtr<ILoader> self(this);
    ThreadMessageQueue()->Queue([self, this, holder, notifier] {
      // Tested ahead of both outcomes, so a cancelled load reports neither success nor failure.
      if (cancelled_) return;
      if (!factory_) return notifier->Failed(StrToIString("no module").get(), 1);
      // This reference keeps the document alive during Loaded; a notifier that wants it longer
      // needs a reference of its own.
      IntfPtr<IInterface> document((*factory_)(holder));
      notifier->Loaded(document.get());
    });
  }
  // The queued message is not removed. It still runs, finds the flag set and returns.
  void Cancel() override {
    cancelled_ = true;
    log_->push_back("cancel");
  }
  void Reserved3() override {}
  void Reserved4() override {}

 private:
  const TDocumentFactory* factory_;
  std::vector<std::string>* log_;
  bool cancelled_ = false;
};

// CreateLoader is the one operation with work to do; the numbered ones just fill their slots.
class TTestApplication : public TInterfacedObject, public IApplication {
 public:
  explicit TTestApplication(std::vector<std::string>* log) : log_(log) {}
  KUV_INTERFACED(TTestApplication, IApplication, IVersioner)
  void GetVersion(IntfPtr<IString>& version) override { version.reset(); }
  void Application1() override {}
  void Application2() override {}
  void Application3() override {}
  void Application4() override {}
  void Application5() override {}
  void Application6() override {}
  void Application7() override {}
  void Application8() override {}
  void Application9() override {}
  void Application10() override {}
  void Application11() override {}
  void Application12() override {}
  void Application13() override {}
  void Application14() override {}
  void Application15() override {}
  void Application16() override {}
  void Application17() override {}
  void CreateLoader(const char* moduleAddress, IntfPtr<ILoader>& loader) override {
    // The address asked for is lowered, the keys are not, so a key with a capital letter would not
    // be found. An unknown address still yields a loader, whose failure arrives later through the
    // notifier. The pointer to the factory stays good while others are added, because a std::map
    // does not move its entries, but not after its own entry is erased.
    auto it = Factories.find(AnsiLowerCase(moduleAddress));
    loader = IntfPtr<ILoader>(new TTestLoader(it == Factories.end() ? nullptr : &it->second, log_));
  }
  void Application19() override {}

  std::map<std::string, TDocumentFactory> Factories;  // by address in lower case

 private:
  std::vector<std::string>* log_;
};

// The hosting window: writes down what frames tell it.
class TTestWindow : public TForm, public IWindow {
 public:
  // Declared ahead of Application, whose initializer takes its address, and so destroyed after
  // that member.
  std::vector<std::string> Log;
  IntfPtr<TTestApplication> Application{new TTestApplication(&Log)};
  // Keys that IsDenied refuses; while the list is empty nothing is refused.
  std::vector<std::string> Denied;

  // The form and the IWindow part lie at different addresses in the object, so the cast has to
  // name IWindow. IContentHolder and IInterface are its bases, which lets one pointer answer all
  // three.
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    *obj = iid == IIDOf<IWindow>() || iid == IIDOf<IContentHolder>() || iid == IID_IInterface
               ? static_cast<IWindow*>(this)
               : nullptr;
    return *obj ? S_OK : E_NOINTERFACE;
  }
  // References are not counted: the fixture owns the window, and releasing an interface to it must
  // not delete it.
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  void Holder1() override {}
  void Holder2() override {}
  void Navigate(const char* address) override { Log.push_back(std::string("window navigate ") + address); }
  void NavigateEx(const char* address, const char* key) override {
    Log.push_back(std::string("window navigate ") + address + " key " + key);
  }
  void GetFrame(int32_t, IntfPtr<IFrame>& frame) override { frame.reset(); }
  int32_t GetFrameCount() override { return 0; }
  void GetBounds(TRect& bounds) override { bounds = {}; }
  void Holder8() override {}
  void GetName(IntfPtr<IString>& name) override { name = StrToIString(Name()); }
  void GetState(IString*) override {}
  void SetState(IString*) override {}
  bool CanClose() override { return true; }
  void Close() override {}
  void TitleChanged(IDocument*, int32_t) override {}
  void FrameNavigating(IFrame*) override { Log.push_back("navigating"); }
  void FrameNavigated(IFrame*) override { Log.push_back("navigated"); }
  // Grants whatever is asked and logs the key alone; a test that wants a refusal uses Denied,
  // which works through IsDenied.
  bool QueryAccess(const char* accessKey, const char*) override {
    Log.push_back(std::string("access ") + accessKey);
    return true;
  }
  // Logs the message number and the key code. Result 0 tells the caller that the key was not
  // handled here.
  void TranslateAccelerator(const TMsg& message, int32_t& result) override {
    Log.push_back("accelerator " + std::to_string(message.Message) + " " + std::to_string(message.WParam));
    result = 0;
  }
  // A null text is allowed and leaves the state alone in the entry, as in "busy 0".
  void SetBusy(int32_t state, const char* text) override {
    Log.push_back("busy " + std::to_string(state) + (text ? std::string(" ") + text : ""));
  }
  void Window6() override {}
  void Window7() override {}
  void Window8() override {}
  void Window9() override {}
  void GetApplication(IntfPtr<IApplication>& application) override { application = Application; }
  void Window11() override {}
  void Window12() override {}
  void Window13() override {}
  void Window14() override {}
  bool IsDenied(const char* key) override {
    // Compares whole keys with regard to case; the key must not be null.
    for (const std::string& d : Denied)
      if (d == key) return true;
    return false;
  }
  void Window16() override {}
  void Window17() override {}
  void Window18() override {}
  void Progress(int32_t, int32_t) override {}
  void ShiftContent(int32_t dx, int32_t) override { Log.push_back("shift " + std::to_string(dx)); }
  void FrameClosed(IFrame*) override { Log.push_back("closed"); }
  void Window22() override {}

 protected:
  void WndProc(TMessage& message) override {
    // Logged before the form handles the message, so entries caused by that handling come after
    // it.
    if (message.Msg == CM_FOCUSCHANGED) Log.push_back("focus changed");
    TForm::WndProc(message);
  }
};

// Message boxes go to a list while the scope lasts.
class TMessageBoxLog {
 public:
  TMessageBoxLog() {
    // The list outlives the scope, so what an earlier test left is dropped here.
    Boxes().clear();
    // Plain boxes are noted as "caption: text", dialogs by their text alone. Both are answered
    // with OK at once, so the calling code goes on without a user.
    InstallMessageBoxHooks(
        [](const std::string& text, const std::string& caption, uint32_t) {
          Boxes().push_back(caption + ": " + text);
          return IDOK;
        },
        [](const std::string& text, TMsgDlgType, uint32_t, int32_t) {
          Boxes().push_back(text);
          return mrOk;
        });
  }
  ~TMessageBoxLog() { RemoveMessageBoxHooks(); }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
};

// Runs the thread's messages until none is left.
inline void Pump() {
  // Messages queued by a handled message are run too, so a message that keeps queuing a successor
  // would keep this loop going.
  while (ProcessMessages()) {
  }
}

// A document module "sales.TSalesDocument" that writes down its commands.
class TSalesDocument : public TDMBase {
 public:
  // The module name and the class name joined by a dot give the document's address,
  // "sales.TSalesDocument".
  TSalesDocument() { SetModuleName("sales"); }
  // Set by the fixture's factory; while it is null nothing is written down.
  std::vector<std::string>* Commands = nullptr;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TSalesDocument");
    TDMBase::AddClassNames(names);
  }
  void PaletteChanged(bool foreground) override {
    if (Commands) Commands->push_back(foreground ? "palette foreground" : "palette changed");
  }
  int32_t ExecuteCommand() override {
    // Noted before the check below, so a command that fails is in the list as well.
    if (Commands) Commands->push_back(Parser()->Source());
    // Any command with "fail" in its text throws, which gives tests a way to the error handling.
    if (Parser()->Source().find("fail") != std::string::npos) throw Exception("command failed");
    return 0;
  }
  // One solid blue area makes the document easy to recognise in the surface's pixels.
  void Paint() override {
    Canvas().Brush.Color = RGB(0, 0, 255);
    Canvas().FillRect(ClientRect());
  }
};

// Failures that reached the application's exception handler.
inline std::vector<std::string>& HandledErrors() {
  static std::vector<std::string> errors;
  return errors;
}
inline void RecordError(std::exception_ptr error) {
  try {
    // Rethrowing is how the message is got out of an exception_ptr.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    HandledErrors().push_back(e.what());
  }
}

// A window 120 x 80 holding the frame "main" over its whole client area.
class DocumentHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HandledErrors().clear();
    previousHandler = SetApplicationExceptionHandler(RecordError);
    window.SetBounds(0, 0, 120, 80);
    // Given before Show, so the first painting already lands in the surface.
    window.SetSurface(&surface);
    // The window owns the frame; the plain pointer is valid as long as the window is.
    frame = window.Own(std::make_unique<TdmDocument>());
    frame->SetName("main");
    frame->SetBounds(0, 0, 120, 80);
    frame->SetParent(&window);
    window.Show();
    window.Application->Factories["sales.tsalesdocument"] = [this](IFrame* holder) {
      auto* document = TCustomCOMForm::CreateCOMForm<TSalesDocument>(holder, nullptr);
      document->Commands = &commands;
      ++made;
      return static_cast<IDocument*>(document);
    };
  }
  void TearDown() override {
    SetWindowClock(nullptr);  // a test's clock is gone by now
    // The frame is emptied first, then the messages this leaves behind run while window and frame
    // still exist. The former exception handler returns after that, so errors from those messages
    // are still recorded.
    frame->Clear();
    Pump();
    SetActiveWindow(nullptr);
    SetApplicationExceptionHandler(previousHandler);
    OverrideProcessArguments({});
  }
  // The log is emptied last, so a test sees just what follows the load. A failed ASSERT leaves
  // this helper but not the calling test, which goes on.
  void Load() {
    frame->Navigate("sales.TSalesDocument");
    Pump();
    ASSERT_TRUE(frame->IsLoaded());
    window.Log.clear();
  }

  // Declared before the window that paints on it, so it is destroyed after the window.
  TCairoDC surface{120, 80};
  TTestWindow window;
  TdmDocument* frame = nullptr;
  std::vector<std::string> commands;
  int made = 0;
  TApplicationExceptionHandler previousHandler = nullptr;
  TMessageBoxLog boxes;
};

}  // namespace kuv::test
