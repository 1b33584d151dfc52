/*
 * Runs a form as a document inside a holder frame and keeps a list of child frames of its own.
 * DoCommand prepares, parses and executes a command text, and GetState later writes that text with
 * the frames' states as nested groups, which SetState splits and hands back by frame name.
 * Closing, deactivation, state and summaries go down through ForEachFrame, while title changes,
 * focus leaving at either end and unclaimed keys go up to the holder or its window. The flag
 * handlingHostMessage_ keeps a key that came from the window from being offered to it again.
 */
#include "client/ui/dm_base.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "client/ui/cmdlist/cmd_list_parser.h"
#include "client/ui/module_address.h"
#include "client/ui/paint_control_to.h"
#include "platform/controls/action_list.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/persistent_classes.h"
#include "platform/data/application_exceptions.h"
#include "platform/graphics/canvas.h"
#include "platform/os/file_names.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "server/common/log/log_files.h"
#include "server/common/objects/com_string.h"
#include "server/common/objects/control_adapter.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {

namespace {

constexpr int32_t kDebugLogLevel = 4;

// The IControl of a document: its parent is the holder frame's parent.
class TDMBaseControlAdapter : public TControlAdapter {
 public:
  TDMBaseControlAdapter(TDMBase* form) : TControlAdapter(form), form_(form) {}
  void GetParent(IntfPtr<IControl>& parent) override {
    // Cleared first, so a document without a holder, or with one that offers no IControl, answers
    // with no parent.
    parent.reset();
    IntfPtr<IFrame> holder;
    form_->GetHolder(holder);
    if (!holder) return;
    if (IntfPtr<IControl> frame = Supports<IControl>(holder.get())) frame->GetParent(parent);
  }

 private:
  TDMBase* form_;
};

// Keys with Ctrl or Alt, and the function keys, are shortcuts.
bool IsShortCutKey(uint16_t key, TShiftState shift) {
  constexpr uint16_t kF1 = 0x70, kF24 = 0x87;
  // Shift alone makes no shortcut: Shift+A stays ordinary typing, while Shift+F5 qualifies by its
  // key code.
  return (shift & (ssCtrl | ssAlt)) || (key >= kF1 && key <= kF24);
}

std::string ApplicationTitle() { return ChangeFileExt(ExtractFileName(ProgramPath()), ""); }

// The position of the character that closes the group opening at start
// (open and close counted, brace parts skipped whole); npos when unbalanced.
size_t FindGroupEnd(const std::string& text, size_t start, char open, char close) {
  // Start must be the opening character itself, so that depth is 1 after the first step. In
  // "(a{)}b)" from 0 the parenthesis inside the braces is skipped and the answer is 6.
  int depth = 0, braces = 0;
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (c == '{') ++braces;
    else if (c == '}' && braces > 0) --braces;
    else if (braces > 0) continue;
    else if (c == open) ++depth;
    else if (c == close && --depth == 0) return i;
  }
  return std::string::npos;
}

}  // namespace

void RegisterDMBaseClass() {
  static std::once_flag once;
  // Each constructor calls this, yet the process-wide date settings are changed once, so later
  // changes to them are not overwritten. Nothing inside may construct a TDMBase: its constructor
  // would enter the same once_flag again and hang.
  std::call_once(once, [] {
    TDateTimeSettings settings = DateTimeSettings();
    settings.TwoDigitYearCenturyWindow = 50;
    SetDateTimeSettings(settings);
    if (!FindClass("TDMBase")) RegisterClass("TDMBase", [] { return std::make_unique<TDMBase>(); });
  });
}

TDMBase::TDMBase() : adapter_(new TDMBaseControlAdapter(this)), buffer_(AcquireBackBuffer()) {
  RegisterDMBaseClass();
  TCanvasFont font = Font();
  font.Name = "Segoe UI";
  SetFont(font);
}

TDMBase::~TDMBase() {
  // Destroying comes first because Notification, Activate and Deactivate return early once
  // csDestroying is set, which keeps them off members that are being taken down.
  Destroying();
  NotifyWeakRefs();
  ReleaseBackBuffer(buffer_);
}

int32_t TDMBase::DoQueryInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<IDocument>()) {
    *obj = static_cast<IDocument*>(this);
    AddRef();
    return S_OK;
  }
  if (iid == IIDOf<IControl>()) {
    // IControl is a separate object, so the reference is counted on the adapter and not on the
    // form; a later Release through that pointer then matches it.
    adapter_->AddRef();
    *obj = adapter_.get();
    return S_OK;
  }
  return TCustomCOMForm::DoQueryInterface(iid, obj);
}

void TDMBase::COMFormCreated() {
  // The holder is optional: without one holder_ stays null, and the methods that use it test for
  // that.
  holder_ = Supports<IFrame>(FirstInterface());
  if (!holder_) return;
  if (TWinControl* window = FindControl(holder_->GetHandle())) SetParent(window);
}

void TDMBase::Notification(TComponent* component, TOperation operation) {
  TCustomCOMForm::Notification(component, operation);
  if (ComponentState() & csDestroying) return;  // the list may already be gone
  if (operation == TOperation::opRemove) {
    // Removal goes by pointer alone, since a component being destroyed may no longer answer for
    // its interfaces.
    std::erase(frames_, component);
    return;
  }
  IntfPtr<IFrame> frame;
  if (component->GetInterface(IIDOf<IFrame>(), reinterpret_cast<void**>(frame.Receive()))) frames_.push_back(component);
}

void TDMBase::Activate() {
  if (ComponentState() & csDestroying) return;
  if (!Active()) {
    if (firstActivation_ && !quiet_) {
      try {
        FirstActivate();
      } catch (...) {
        ApplicationHandleException(std::current_exception());
      }
    }
    // Cleared even when FirstActivate failed or was skipped as quiet, so it is not tried again
    // until Deactivate with reason 2 sets the flag.
    firstActivation_ = false;
  }
  Perform(WM_ACTIVATE, WA_ACTIVE);
}

void TDMBase::Deactivate(int32_t reason) {
  if (ComponentState() & csDestroying) return;
  Perform(WM_ACTIVATE, WA_INACTIVE);
  // The base version is called by name. The override could find the form inactive and its active
  // control equal to the null passed in, and would then ask the holder to activate this frame
  // again.
  if (reason == 0) TCustomForm::SetActiveControl(nullptr);
  ForEachFrame([reason](IFrame& frame) {
    IntfPtr<IDocument> document;
    frame.GetDocument(document);
    if (document) document->Deactivate(reason);
  });
  if (reason == 2) firstActivation_ = true;
}

void TDMBase::Show() {
  if (holder_) {
    TRect b;
    holder_->GetBounds(b);  // left, top, width, height
    SetBounds(b.Left, b.Top, b.Right, b.Bottom);
  }
  TControl::SetVisible(true);
}

void TDMBase::SetVisible(bool visible) { TControl::SetVisible(visible); }

void TDMBase::DestroyHandle() { TWinControl::DestroyHandle(); }

void TDMBase::AttachToHolder() {
  if (!HandleAllocated() || !holder_) return;
  if (TWinControl* window = FindControl(holder_->GetHandle())) SetParent(window);
}

void TDMBase::DoCommand(const char* command, int32_t& result) {
  const auto started = std::chrono::steady_clock::now();
  IntfPtr<IWindow> window;
  GetWindow(window);
  try {
    std::string prepared;
    PrepareCommand(command ? command : "", prepared);
    // The prepared text is kept, not the raw command; GetParams and GetState hand out this form.
    params_ = prepared;
    if (!parser_) parser_ = std::make_unique<TcmdListParser>();
    parser_->Parse(prepared);
    LogWrite(kDebugLogLevel, "Start DoCommand " + ClassName(), "debug");
    if (window) window->SetBusy(1, kBusyText);
    result = ExecuteCommand();
    if (window) window->SetBusy(0, nullptr);
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    LogWrite(kDebugLogLevel, "DoCommand " + ClassName() + ":" + std::to_string(elapsed.count()), "debug");
  } catch (const std::exception& error) {
    // The busy state ends before the message box opens. The error goes no further than the box,
    // and result keeps the caller's value.
    if (window) window->SetBusy(0, nullptr);
    MessageBox(error.what(), ApplicationTitle(), MB_OK);
  }
}

void TDMBase::CanClose(bool& canClose) {
  bool framesCanClose = true;
  // After the first refusal the remaining frames are not asked, and CloseQuery runs only when no
  // frame refused.
  ForEachFrame([&](IFrame& frame) { framesCanClose = framesCanClose && frame.CanClose(); });
  canClose = framesCanClose && CloseQuery();
}

void TDMBase::Close() {
  if (ComponentState() & csDestroying) return;
  ForEachFrame([](IFrame& frame) { frame.Close(); });
  Destroying();
  // The handler is moved out before the call, so it runs once and stays intact even if it assigns
  // OnDestroy or ends the form.
  TNotifyEvent onDestroy = std::move(OnDestroy);
  OnDestroy = nullptr;
  if (onDestroy) onDestroy(this);
}

void TDMBase::HandleHostMessage(const TMsg& message, int32_t& result) {
  handlingHostMessage_ = true;
  // The guard lowers the flag even when a control's handler throws; left up, it would stop later
  // shortcuts from reaching the window.
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{handlingHostMessage_};
  if (message.Message == kShortcutKeyMessage) {
    result = IsShortCut(*this, ShortCut(uint16_t(message.WParam), TShiftState(message.LParam))) ? 1 : 0;
  } else if (message.Message == kDialogCharMessage) {
    TMessage dialogChar{CM_DIALOGCHAR, message.WParam, message.LParam, 0};
    result = BroadcastToTree(*this, dialogChar) ? int32_t(dialogChar.Result) : 0;
  }
}

void TDMBase::GetID(IntfPtr<IString>& id) { id = StrToIString(moduleName_ + "." + ClassName()); }

void TDMBase::GetWindow(IntfPtr<IWindow>& window) {
  window.reset();
  if (holder_) holder_->GetWindow(window);
}

void TDMBase::GetHolder(IntfPtr<IFrame>& holder) { holder = holder_; }

void TDMBase::PaintTo(TDeviceContext* dc) {
  if (!dc) return;
  paintingTo_ = true;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{paintingTo_};
  PaintControlTo(*this, *dc, false, false);
}

void TDMBase::ForEachFrame(const std::function<void(IFrame&)>& visit) {
  for (size_t i = 0; i < frames_.size(); ++i) {  // a visit may change the list
    IntfPtr<IFrame> frame;
    GetFrame(int32_t(i), frame);
    visit(*frame);
  }
}

// Either throws or returns a frame that is set, which lets ForEachFrame dereference the result
// without a test.
void TDMBase::GetFrame(int32_t index, IntfPtr<IFrame>& frame) {
  if (index < 0 || index >= GetFrameCount()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  frame.reset();
  if (!frames_[size_t(index)]->GetInterface(IIDOf<IFrame>(), reinterpret_cast<void**>(frame.Receive())))
    throw Exception("Invalid Frame");
}

void TDMBase::GetState(IString* state) {
  if (!state) return;
  TLocation location;
  if (holder_) {
    IntfPtr<IString> key, name;
    holder_->GetKey(key);
    holder_->GetName(name);
    location.Key = IStringToStr(key.get());
    location.Name = IStringToStr(name.get());
  }
  IntfPtr<IString> id;
  GetID(id);
  // The class id comes first, then "&" and the last command if there was one, as in
  // "orders.TOrderForm&id=7".
  location.Address = IStringToStr(id.get()) + (params_.empty() ? "" : "&" + params_);
  std::string text = FormatLocation(location);
  state->Append((text + "(").c_str());
  ForEachFrame([state](IFrame& frame) { frame.GetState(state); });
  state->Append(")");
}

void TDMBase::SetState(IString* state) {
  const std::string text = IStringToStr(state);
  // The document's own location before the first parenthesis is passed over; only frames are
  // restored. "[A]([x](1)[y](2))" gives RestoreFrame "[x]" with "(1)", then "[y]" with "(2)".
  size_t at = text.find('(');
  if (at == std::string::npos) return;
  // An unclosed outer group yields npos, the largest size_t, which min turns into the text's
  // length, so complete groups inside it are still restored.
  const size_t outerEnd = std::min(FindGroupEnd(text, at, '(', ')'), text.size());
  // Each group of the first level: a bracket part, then its parenthesised part.
  for (size_t i = at + 1; i < outerEnd;) {
    if (text[i] != '[') {
      ++i;
      continue;
    }
    size_t bracketEnd = FindGroupEnd(text, i, '[', ']');
    // A bracket part without its parenthesised part ends the loop; frames handled before it stay
    // restored.
    if (bracketEnd == std::string::npos || bracketEnd + 1 >= outerEnd || text[bracketEnd + 1] != '(') break;
    size_t parenEnd = FindGroupEnd(text, bracketEnd + 1, '(', ')');
    if (parenEnd == std::string::npos || parenEnd > outerEnd) break;
    RestoreFrame(text.substr(i, bracketEnd + 1 - i), text.substr(bracketEnd + 1, parenEnd - bracketEnd));
    i = parenEnd + 1;
  }
}

void TDMBase::RestoreFrame(const std::string& group, const std::string& state) {
  TLocation location;
  ParseLocation(group, location);
  ForEachFrame([&](IFrame& frame) {
    IntfPtr<IString> name;
    frame.GetName(name);
    if (!AnsiSameText(IStringToStr(name.get()), location.Name)) return;
    // Navigation comes before the state, because the state describes the document at that address.
    // A name that matches no frame has no effect.
    frame.NavigateEx(location.Address.c_str(), location.Key.c_str());
    frame.SetState(StrToIString(state).get());
  });
}

void TDMBase::AppendSummary(IString* summary) {
  if (!summary) return;
  std::string own;
  GetSummaryText(own);
  summary->Append(own.c_str());
  ForEachFrame([summary](IFrame& frame) {
    IntfPtr<IDocument> document;
    frame.GetDocument(document);
    if (document) document->AppendSummary(summary);
  });
}

void TDMBase::GetCaption(IntfPtr<IString>& caption) { caption = StrToIString(Caption()); }

void TDMBase::GetParams(IntfPtr<IString>& params) { params = StrToIString(params_); }

void TDMBase::SetActiveControl(TWinControl* control) {
  bool wasActive = Active();
  TCustomForm::SetActiveControl(control);
  // The holder hears of it only when the form was inactive before and the control really became
  // the active one, so moving between controls of an active form does not activate the frame
  // again.
  if (!wasActive && Parent() && holder_ && ActiveControl() == control) holder_->ActivateFrame(this);
}

bool TDMBase::OfferToWindow(uint32_t messageNumber, uintptr_t key, intptr_t keyData) {
  if (handlingHostMessage_) return false;
  IntfPtr<IWindow> window;
  GetWindow(window);
  if (!window) return false;
  TMsg record{Handle(), messageNumber, key, keyData, 0, {0, 0}};
  // Starts at 0, so a window that leaves it untouched counts as not having taken the key.
  int32_t result = 0;
  window->TranslateAccelerator(record, result);
  return result == 1;
}

bool TDMBase::LeaveThroughHolder(bool forward) {
  if (!holder_) return false;
  std::vector<TWinControl*> stops;
  TabStops(stops);
  // Focus leaves only from the last stop going forward or the first going back; a form with a
  // single stop is left either way. Otherwise the false answer lets WndProc pass the message to
  // the base class.
  if (stops.empty() || FocusedControl() != (forward ? stops.back() : stops.front())) return false;
  TCustomForm::SetActiveControl(nullptr);
  if (forward) holder_->SelectNextControl();
  else holder_->SelectPrevControl();
  return true;
}

void TDMBase::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_NEXTDLGCTL:
      if (LeaveThroughHolder(message.WParam == 0)) return;
      break;
    case WM_SETTEXT:
      if (!quiet_ && holder_) holder_->TitleChanged(this, 0);
      break;
    case WM_ERASEBKGND: message.Result = 1; return;
    case CM_CHILDKEY:
      if (IsShortCutKey(uint16_t(message.WParam), TShiftState(message.LParam)) &&
          OfferToWindow(kShortcutKeyMessage, message.WParam, message.LParam))
        message.Result = 1;
      return;
    case CM_DIALOGCHAR:
      if (handlingHostMessage_) break;
      // The form's own controls are asked first, and the window gets only a character that none of
      // them claimed.
      if (!BroadcastToTree(*this, message) && OfferToWindow(kDialogCharMessage, message.WParam, message.LParam))
        message.Result = 1;
      return;
    default: break;
  }
  // Messages the back buffer does not deal with fall through to the base class.
  if (PaintThroughBackBuffer(*this, *buffer_, true, message, [this](TDeviceContext& dc) { PaintHandler(dc); })) return;
  TCustomCOMForm::WndProc(message);
}

}  // namespace kuv
