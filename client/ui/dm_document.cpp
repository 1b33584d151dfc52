/*
 * Implements a frame: a control that loads a document module into itself and passes calls between
 * that document, the parent frame and the window. NavigateEx either sends a command to the
 * document already loaded or starts a loader, which answers through Loaded or Failed; these paths
 * finish in EndNavigation, which announces the title, tells the window and hands saved child
 * states to the document. Frames nest through documents, so titles and access checks climb from
 * parent to parent. A top-level frame fades its document in, using two pictures shared by the
 * process. Close only posts a message, and WndProc does the unloading.
 */
#include "client/ui/dm_document.h"

#include <algorithm>
#include <cmath>

#include "client/ui/module_address.h"
#include "client/ui/paint_manager.h"
#include "client/ui/panel_painter.h"
#include "client/ui/parent_background.h"
#include "client/ui/simple_painter.h"
#include "platform/controls/form.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/data/application_exceptions.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/com_string.h"
#include "server/common/objects/control_adapter.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {

namespace {

// The control notifications of the keyboard messages (key down up to the
// last keyboard message), reflected to the frame.
constexpr uint32_t kReflectOffset = 48128;
// 48384 is 48128 + 256 and 48393 is 48128 + 265, so subtracting the offset gives back the plain
// keyboard message.
constexpr uint32_t kFirstReflectedKey = 48384;
constexpr uint32_t kLastReflectedKey = 48393;

// The two pictures of the fade-in, shared by every frame of the process.
struct TFadeBitmaps {
  std::unique_ptr<TCairoDC> Document, Composed;
  // Keeps both pictures at one size and remakes them only when the size changes; otherwise the old
  // pixels remain and must be painted over.
  void Fit(int width, int height) {
    for (auto* bitmap : {&Document, &Composed})
      if (!*bitmap || (*bitmap)->Width() != width || (*bitmap)->Height() != height)
        *bitmap = std::make_unique<TCairoDC>(width, height);
  }
};

TFadeBitmaps& FadeBitmaps() {
  static TFadeBitmaps bitmaps;
  return bitmaps;
}

bool LoadSyncRequested() {
  std::vector<std::string> args = ProcessArguments();
  // The search skips the first argument, the program itself; the min keeps the start within range
  // when the list is empty.
  return std::find(args.begin() + std::min<size_t>(1, args.size()), args.end(), "-loadsync") != args.end();
}

}  // namespace

uint8_t TdmDocument::FadeAlpha(double progress) {
  // easeInOutCubic(t, 0, 255, 100)
  double x = 2 * progress / 100;
  double eased = x < 1 ? 255.0 / 2 * x * x * x : 255.0 / 2 * ((x - 2) * (x - 2) * (x - 2) + 2);
  return uint8_t(std::clamp(std::ceil(eased), 0.0, 255.0));
}

TdmDocument::TdmDocument() : adapter_(new TControlAdapter(this)) { SetTabStop(true); }

TdmDocument::~TdmDocument() {
  Destroying();
  Unload(true);
}

// The frame answers for itself, its adapter answers IControl, and IFieldEditor is passed to the
// loaded document, so that answer changes with what is loaded. Of the pointers set here, only the
// adapter's gets an AddRef.
int32_t TdmDocument::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  if (iid == IIDOf<IFrame>() || iid == IIDOf<IContentHolder>() || iid == IID_IInterface)
    *obj = static_cast<IFrame*>(this);
  else if (iid == IIDOf<INotifier>())
    *obj = static_cast<INotifier*>(this);
  else if (iid == IIDOf<IControl>())
    *obj = adapter_.get();
  else if (iid == IIDOf<IFieldEditor>()) {
    // The loaded object need not be a document (an editor module's handler is not).
    IntfPtr<IDocument> document = Document();
    return document ? document->QueryInterface(iid, obj) : E_NOINTERFACE;
  }
  if (!*obj) return E_NOINTERFACE;
  if (iid == IIDOf<IControl>()) adapter_->AddRef();
  return S_OK;
}

bool TdmDocument::GetInterface(const TGUID& iid, void** obj) { return QueryInterface(iid, obj) == S_OK; }

// Goes through the weak reference on each call, so a document that has freed itself gives null
// instead of a dangling pointer. Callers must test the result.
IntfPtr<IDocument> TdmDocument::Document() {
  if (!IsLoaded()) return {};
  return WeakRefGet<IDocument>(*weak_);
}

IntfPtr<IDocument> TdmDocument::EnclosingDocument() {
  for (TWinControl* p = Parent(); p; p = p->Parent()) {
    IntfPtr<IDocument> document;
    if (p->GetInterface(IIDOf<IDocument>(), reinterpret_cast<void**>(document.Receive()))) return document;
  }
  return {};
}

// Asks the direct parent first and then the enclosing document, so a nested frame reaches the
// window by climbing. The result is null when neither leads to one.
void TdmDocument::GetWindow(IntfPtr<IWindow>& window) {
  window.reset();
  if (Parent() && Parent()->GetInterface(IIDOf<IWindow>(), reinterpret_cast<void**>(window.Receive()))) return;
  window.reset();
  if (IntfPtr<IDocument> enclosing = EnclosingDocument()) enclosing->GetWindow(window);
}

void TdmDocument::GetParentFrame(IntfPtr<IFrame>& frame) {
  frame.reset();
  if (IntfPtr<IDocument> enclosing = EnclosingDocument()) enclosing->GetHolder(frame);
}

// True when no document encloses the frame, or when the enclosing one has no holder.
bool TdmDocument::IsTopLevel() {
  IntfPtr<IFrame> parent;
  GetParentFrame(parent);
  return !parent;
}

void TdmDocument::GetParentControl(IntfPtr<IControl>& control) { control = ControlInterface(Parent()); }

void TdmDocument::GetName(IntfPtr<IString>& name) { name = StrToIString(Name()); }

void TdmDocument::GetKey(IntfPtr<IString>& key) { key = StrToIString(key_); }

void TdmDocument::GetDocument(IntfPtr<IDocument>& document) { document = Document(); }

void TdmDocument::GetFrame(int32_t index, IntfPtr<IFrame>& frame) {
  IntfPtr<IDocument> document = Document();
  if (!document) throw Exception("Frame is empty");
  document->GetFrame(index, frame);
}

int32_t TdmDocument::GetFrameCount() {
  IntfPtr<IDocument> document = Document();
  return document ? document->GetFrameCount() : 0;
}

bool TdmDocument::CanClose() {
  IntfPtr<IDocument> document = Document();
  // Starting with true lets an empty frame close; a document must write false to object.
  bool canClose = true;
  if (document) document->CanClose(canClose);
  return canClose;
}

// The loader stops at once, but the unload waits for the posted message, so a document can ask for
// its own closing and still return from that call.
void TdmDocument::Close() {
  CancelLoader();
  if (IsLoaded()) PostMessage(Handle(), kCloseMessage, 0, 0);
}

void TdmDocument::CancelLoader() {
  // Moving the pointer out first means that code called back from Cancel finds loader_ empty,
  // while the local reference keeps the loader alive until Cancel returns.
  if (IntfPtr<ILoader> loader = std::move(loader_)) loader->Cancel();
}

// Destroys the document's window before closing it and drops whatever these calls throw, so the
// references below are let go in any case. With cancelLoader false the loader is released without
// being cancelled, as Loaded needs when the loader itself is the caller.
void TdmDocument::Unload(bool cancelLoader) {
  if (cancelLoader) CancelLoader();
  loader_.reset();
  if (IntfPtr<IDocument> document = Document()) {
    try {
      document->DestroyHandle();
      document->Close();
    } catch (...) {
    }
  }
  // A document that freed itself leaves a reference that must not be released.
  if (IsLoaded()) counted_.reset();
  else (void)counted_.Detach();
  // Cleared last because Document() above reads through it.
  weak_.reset();
}

// Also swallows what cancelling the loader throws, which the try block inside Unload does not
// cover.
void TdmDocument::Clear() {
  try {
    Unload(true);
  } catch (...) {
  }
}

// Activates from the outside in: parents go first and get null, so they take the activation
// without activating a document themselves. The qualified SetActiveControl call bypasses overrides
// such as the one in TDMBase, which can ask the holder to activate and would lead back here.
void TdmDocument::ActivateFrame(IDocument* document) {
  IntfPtr<IFrame> parent;
  GetParentFrame(parent);
  if (parent) parent->ActivateFrame(nullptr);
  if (auto* form = dynamic_cast<TCustomForm*>(DialogRoot()); form && CanFocus())
    form->TCustomForm::SetActiveControl(this);
  if (OnEnter) OnEnter(this);
  if (document) document->Activate();
}

void TdmDocument::SelectNextControl() { DialogRoot()->Perform(WM_NEXTDLGCTL, 0); }

void TdmDocument::SelectPrevControl() { DialogRoot()->Perform(WM_NEXTDLGCTL, 1); }

// Builds a path of keys on the way up and lets the top frame ask the window. With key "A" inside a
// frame with key "B", the name "x" becomes "AK_A\x" and then "AK_B\AK_A\x". A frame without a key
// adds nothing, and without a window the answer is false.
bool TdmDocument::QueryAccess(const char* name, const char* argument) {
  std::string n = name ? name : "";
  std::string text = key_.empty() ? n : n.empty() ? "AK_" + key_ : "AK_" + key_ + "\\" + n;
  IntfPtr<IFrame> parent;
  GetParentFrame(parent);
  if (parent) return parent->QueryAccess(text.c_str(), argument);
  IntfPtr<IWindow> window;
  GetWindow(window);
  return window && window->QueryAccess(text.c_str(), argument);
}

void TdmDocument::UpdateTitle() {
  IntfPtr<IDocument> document = Document();
  if (!OnTitle || !document) return;
  IntfPtr<IString> caption;
  document->GetCaption(caption);
  OnTitle(this, IStringToStr(caption.get()));
}

void TdmDocument::TitleChanged(IDocument* document, int32_t) { AnnounceTitle(document); }

// Only a top-level frame raises OnTitle; a nested one passes its own document to its parent. With
// three levels, a change in the innermost frame therefore reaches the top as the caption of the
// second-level document. Field editors and empty captions leave the title as it was.
void TdmDocument::AnnounceTitle(IDocument* document) {
  IntfPtr<IFrame> parent;
  GetParentFrame(parent);
  if (!parent && OnTitle && document && !Supports<IFieldEditor>(document)) {
    IntfPtr<IString> caption;
    document->GetCaption(caption);
    std::string title = IStringToStr(caption.get());
    if (!title.empty()) OnTitle(this, title);
  }
  if (parent) parent->TitleChanged(Document().get(), 0);
}

// Appends the frame's location and then, in parentheses, the states of the document's frames,
// recursively. Parameters follow the address after "&", as in "sales.TSalesDocument&a=1". An empty
// frame still writes its parentheses, which keeps the text balanced.
void TdmDocument::GetState(IString* state) {
  if (!state) return;
  IntfPtr<IDocument> document = Document();
  std::string address;
  if (document) {
    IntfPtr<IString> params;
    document->GetParams(params);
    std::string p = IStringToStr(params.get());
    address = address_ + (p.empty() ? "" : "&" + p);
  }
  state->Append((FormatLocation({key_, Name(), address}) + "(").c_str());
  for (int32_t i = 0; document && i < document->GetFrameCount(); ++i) {
    IntfPtr<IFrame> frame;
    document->GetFrame(i, frame);
    frame->GetState(state);
  }
  state->Append(")");
}

// Restores in two steps: the frame's own location is navigated to now, and the whole text is kept
// for EndNavigation, because the child frames exist only once the document is loaded. The
// restoring_ flag must be set before NavigateEx, which would otherwise clear the kept text.
void TdmDocument::SetState(IString* state) {
  std::string text = IStringToStr(state);
  if (text.empty() || text[0] == '(') return;
  restoring_ = true;
  TLocation location;
  ParseLocation(text, location);
  savedState_ = text;
  std::string address = location.Address;
  if (AnsiLowerCase(address).rfind("_blank", 0) != 0) address = "_blank," + address;
  NavigateEx(address.c_str(), location.Key.c_str());
}

void TdmDocument::BeginNavigation() {
  IntfPtr<IWindow> window;
  GetWindow(window);
  if (!window) return;
  // Ends a navigation still running, so the window hears FrameNavigated for it before the next
  // FrameNavigating.
  if (navigating_) EndNavigation();
  navigating_ = true;
  window->FrameNavigating(this);
}

void TdmDocument::EndNavigation() {
  navigating_ = false;
  AnnounceTitle(Document().get());
  IntfPtr<IWindow> window;
  GetWindow(window);
  if (window) window->FrameNavigated(this);
  IntfPtr<IDocument> document = Document();
  if (!savedState_.empty() && document) {
    // The part from the first parenthesis holds the child frames: "[{K1}{left}{a.B}]([{}{x}{}]())"
    // passes on "([{}{x}{}]())".
    size_t at = savedState_.find('(');
    if (at != std::string::npos) document->SetState(StrToIString(savedState_.substr(at)).get());
  }
  savedState_.clear();
  restoring_ = false;
  if (OnNavigate) OnNavigate(this, place_, key_);
}

// Takes one of four ways: an empty address closes the frame, a foreign target goes to the window,
// the module already loaded gets the parameters as a command, and anything else is loaded. A
// failing command is rethrown to the caller, while a failing load start goes to the application's
// exception handler.
void TdmDocument::NavigateEx(const char* addressText, const char* keyText) {
  const std::string address = addressText ? addressText : "", key = keyText ? keyText : "";
  navigationStart_ = WindowClock().Now();
  // A navigation that does not come from SetState must not hand old child states to the new
  // document.
  if (!restoring_) savedState_.clear();
  if (address.empty()) return Close();
  TModuleAddress parts = ParseModuleAddress(address);
  // In a frame named "main", no target, "_self" or "main" stays here, while "left" goes to the
  // window. The comparison respects case.
  if (parts.Document == "pointer" ||
      (!parts.Target.empty() && parts.Target != "_self" && parts.Target != Name())) {
    IntfPtr<IWindow> window;
    GetWindow(window);
    if (!window) return;
    if (key.empty()) window->Navigate(address.c_str());
    else window->NavigateEx(address.c_str(), key.c_str());
    return;
  }
  if (IntfPtr<IDocument> document = Document()) {
    IntfPtr<IString> id;
    document->GetID(id);
    if (AnsiSameText(IStringToStr(id.get()), parts.Document)) {
      BeginNavigation();
      key_ = key;
      try {
        if (!parts.Params.empty()) {
          if (TransitionApplies()) PrepareTransition();
          int32_t result = 0;
          document->DoCommand(parts.Params.c_str(), result);
          RunTransition(0);
        }
      } catch (...) {
        // Ends the navigation before passing the error on, so the frame does not stay marked as
        // navigating.
        EndNavigation();
        throw;
      }
      EndNavigation();
      return;
    }
  }
  try {
    IntfPtr<IWindow> window;
    GetWindow(window);
    // Checked before key_, address_ and the running loader are touched, so a denied navigation
    // leaves them as they were. Without a key there is no check.
    if (!key.empty() && window && window->IsDenied(key.c_str())) throw Exception(std::string("Permissão Negada"_w));
    BeginNavigation();
    key_ = key;
    address_ = parts.Document;
    CancelLoader();
    StartLoad(address);
  } catch (...) {
    EndNavigation();
    ApplicationHandleException(std::current_exception());
  }
}

void TdmDocument::StartLoad(const std::string& address) {
  IntfPtr<IWindow> window;
  GetWindow(window);
  if (!window) throw Exception("Frame has no window");
  IntfPtr<IApplication> application;
  window->GetApplication(application);
  if (!application) throw Exception("Frame has no application");
  IntfPtr<ILoader> loader;
  application->CreateLoader(address_.c_str(), loader);
  if (!loader) throw Exception("No loader for " + address_);
  // Stored before Start, because a loader may answer from within it; Loaded or Failed then clears
  // the member, and a later assignment would bring back a finished loader.
  loader_ = loader;
  loader->Start(this, address.c_str(), this);
  // Waits while still handling messages, until Loaded, Failed or a cancel empties loader_.
  if (LoadSyncRequested())
    while (loader_) ProcessMessages();
}

bool TdmDocument::FormActive() {
  auto* form = dynamic_cast<TCustomForm*>(DialogRoot());
  return form && form->Active();
}

void TdmDocument::ShowDocument() {
  IntfPtr<IDocument> document = Document();
  if (!document) return;
  documentBounds_ = {0, 0, Width(), Height()};
  document->Show();
  if (FormActive()) document->Activate();
}

// Takes over the loader's object, replacing the old document first. A null object, or one that
// arrives while the frame is being destroyed, is not kept, and UpdateEnabled then settles the
// enabled state. The navigation ends in either case.
void TdmDocument::Loaded(IInterface* object) {
  loader_.reset();
  const bool replaced = IsLoaded();
  if (replaced) Unload(false);
  if (!(ComponentState() & csDestroying) && object) {
    SetEnabled(true);
    // The counted reference keeps the object alive; the weak one tells whether it still exists.
    counted_ = IntfPtr<IInterface>(object);
    weak_ = MakeWeakRef(object);
    if (IntfPtr<IDocument> document = Document()) {
      if (TransitionApplies()) PrepareTransition();
      else ShowDocument();
      document->AfterLoad();
      RunTransition(replaced ? 1 : 2);
    }
  }
  UpdateEnabled();
  EndNavigation();
}

void TdmDocument::Failed(IString* message, int32_t) {
  // Cleared before the message box, which handles messages while it is open. The document loaded
  // before stays in place.
  loader_.reset();
  MessageBox(IStringToStr(message), std::string("Erro carregando módulo"_w), MB_OK | MB_ICONERROR);
  EndNavigation();
}

void TdmDocument::Progress(int32_t done, int32_t total) {
  IntfPtr<IWindow> window;
  GetWindow(window);
  if (window) window->Progress(done, total);
}

void TdmDocument::UpdateEnabled() { SetEnabled(IsLoaded()); }

bool TdmDocument::TransitionApplies() {
  IntfPtr<IDocument> document = Document();
  return document && IsTopLevel() && Supports<IControl>(document.get()) && document->AllowsTransition();
}

// Parks the document one width to the left and shifts the window content by the same width: at
// width 800 the bounds start at -800 and the shift is 800. RunTransition must follow, since it
// shifts the content back.
void TdmDocument::PrepareTransition() {
  documentBounds_ = {-Width(), 0, Width(), Height()};
  IntfPtr<IWindow> window;
  GetWindow(window);
  if (window) window->ShiftContent(Width(), 0);
  if (IntfPtr<IDocument> document = Document()) document->Show();
}

// Paints the document once into the shared picture, then fades that picture in for modes 1 and 2;
// mode 0 shows the document at once. While transitionRunning_ is set, Paint draws the blend and
// WM_SIZE does not show the document.
void TdmDocument::RunTransition(int mode) {
  if (!TransitionApplies() || Width() <= 0 || Height() <= 0) return;
  transitionRunning_ = true;
  FadeBitmaps().Fit(Width(), Height());
  TCairoDC& picture = *FadeBitmaps().Document;
  Document()->PaintTo(&picture);
  IntfPtr<IWindow> window;
  GetWindow(window);
  if (window) window->ShiftContent(-Width(), 0);
  if (mode == 1 || mode == 2) {
    const uint64_t start = WindowClock().Now();
    for (;;) {
      // Progress comes from the clock, not from a step count, so slow painting gives fewer steps
      // rather than a longer fade. Half the time gives 50, an opacity of 128.
      progress_ = double(WindowClock().Now() - start) * 100 / kFadeMilliseconds;
      if (progress_ > 100) break;
      Repaint();
    }
  }
  progress_ = 0;
  transitionRunning_ = false;
  ShowDocument();
}

// A paint copy is drawn by the document itself, and a nested frame otherwise draws nothing. A
// top-level frame draws the panel background, or the fade while a transition runs.
void TdmDocument::Paint() {
  TDeviceContext& dc = *Canvas().Handle();
  const TRect client = ClientRect();
  IntfPtr<IDocument> document = Document();
  if ((ControlState() & csPaintCopy) && document) return document->PaintTo(&dc);
  if (!IsTopLevel()) return;
  TFadeBitmaps& fade = FadeBitmaps();
  if (!fade.Composed || !transitionRunning_) {
    IntfPtr<IPainter> painter = PaintManager().FindPainterByName("TdmPanel");
    if (!painter || IsBuiltInPainter(painter.get())) painter = IntfPtr<IPainter>(NewCOMObject<TPanelPainter>());
    painter->Paint(ControlInterface(this).get(), &dc, nullptr, client, "psBackground");
    return;
  }
  TCairoDC& composed = *fade.Composed;
  // The background is painted anew for each step, since the picture still holds the previous
  // blend. Composing off screen lets the window receive one finished copy.
  if (!PaintParentBackground(this, &composed)) {
    composed.State().Brush = {Color(), false};
    composed.FillRect(client);
  }
  composed.AlphaBlend(*fade.Document, client, client, FadeAlpha(progress_));
  dc.CopyRect(composed, client, {0, 0});
}

void TdmDocument::DoEnter() {
  if (IntfPtr<IDocument> document = Document()) document->Activate();
  if (OnEnter) OnEnter(this);
}

void TdmDocument::DoExit() {
  if (IntfPtr<IDocument> document = Document()) document->Deactivate(0);
  if (OnExit) OnExit(this);
}

void TdmDocument::ReflectKey(TMessage& message) {
  message.Result = 1;
  TWinControl* focused = FocusedControl();
  // Without the second test the frame would send the message to itself endlessly. The focused
  // control gets the reflected number first and, if it answers 0, the plain one: 48384 becomes
  // 256.
  if (!focused || focused == this) return;
  if (focused->Perform(message.Msg, message.WParam, message.LParam) == 0)
    focused->Perform(message.Msg - kReflectOffset, message.WParam, message.LParam);
}

void TdmDocument::WndProc(TMessage& message) {
  if (message.Msg >= kFirstReflectedKey && message.Msg <= kLastReflectedKey) return ReflectKey(message);
  switch (message.Msg) {
    case kCloseMessage:
      // A second close message, or a document already gone, ends here. OnClose runs while the
      // document is still loaded; the window is told after the unload.
      if (!IsLoaded()) return;
      if (OnClose) OnClose(this);
      Unload(true);
      {
        IntfPtr<IWindow> window;
        GetWindow(window);
        if (window) window->FrameClosed(this);
      }
      return;
    // Reports the background as erased, so it is not cleared before Paint covers it.
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_SETFOCUS:
      if (ComponentState() & csDestroying) {
        message.Result = 1;
        return;
      }
      if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<intptr_t>(this));
      break;
    case CM_VISIBLECHANGED:
      if (IsLoaded()) Document()->SetVisible(message.WParam != 0);
      break;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
      if (IsLoaded()) Document()->PaletteChanged(message.Msg == WM_QUERYNEWPALETTE);
      break;
    case WM_CREATE:
      // When the frame's window is made again, a document already loaded has to attach to the new
      // handle; WM_DESTROY below gives up its old one.
      if (IntfPtr<IDocument> document = Document()) document->AttachToHolder();
      break;
    case WM_DESTROY:
      if (IntfPtr<IDocument> document = Document()) document->DestroyHandle();
      break;
    case WM_SIZE:
      documentBounds_ = {0, 0, Width(), Height()};
      // Skipped during a transition, because RunTransition ends in ShowDocument, which uses the
      // size at that time.
      if (IsLoaded() && !transitionRunning_) Document()->Show();
      else if (!IsLoaded()) Invalidate();
      break;
    case WM_PRINT:
      // WParam carries the device context to draw on; requests with the non-client flag go to the
      // base class.
      if (!(message.LParam & PRF_NONCLIENT) && message.WParam && IsLoaded())
        return Document()->PaintTo(reinterpret_cast<TDeviceContext*>(message.WParam));
      break;
    default: break;
  }
  TCustomControl::WndProc(message);
}

}  // namespace kuv
