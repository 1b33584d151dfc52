#pragma once
// TdmDocument: a windowed control that acts as a frame of the document
// model. It loads a document module by address through the hosting
// program's loader, shows it inside itself, forwards focus, visibility, keys
// and painting to it, keeps the key (security context) it was opened with,
// records and restores navigation state, and fades a newly loaded top-level
// document in over 30 ms of the window clock.
#include <functional>
#include <memory>
#include <string>

#include "client/ui/document_interfaces.h"
#include "platform/controls/custom_control.h"
#include "platform/graphics/cairo_dc.h"
#include "server/common/objects/registry.h"
#include "server/common/objects/weak_ref.h"

namespace kuv {

struct IMethodFrameHost;

// The field-editor interface of editor document modules, passed on to the
// loaded document. A method frame streams a field's data (a record type's
// rows) into the editor and back.
struct IFieldEditor : IInterface {
  static constexpr TGUID IID{0xF36C4488, 0x6FCB, 0x444E, {0xB0, 0x90, 0x19, 0x8C, 0xF5, 0x40, 0x67, 0xFC}};
  virtual void LoadData(const char* recordTypeName, IStream* stream) = 0;
  virtual void SaveData(const char* recordTypeName, IStream* stream) = 0;
  // The method frame the editor works in.
  virtual void SetFrame(IMethodFrameHost* frame) = 0;
  virtual void PrepareSave() = 0;
  virtual void ClearData() = 0;
};

using TOnNavigate = std::function<void(TControl* sender, const std::string& place, const std::string& sContext)>;
using TOnTitle = std::function<void(TControl* sender, const std::string& title)>;

class TdmDocument : public TCustomControl, public IFrame, public INotifier {
 public:
  static constexpr uint32_t kCloseMessage = 49056;
  static constexpr uint32_t kFadeMilliseconds = 30;

  TdmDocument();
  ~TdmDocument() override;

  // Not counted: the frame lives as long as its owner keeps it.
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  // IContentHolder
  void Holder1() override {}
  void Holder2() override {}
  void Navigate(const char* address) override { NavigateEx(address, ""); }
  void NavigateEx(const char* address, const char* key) override;
  void GetFrame(int32_t index, IntfPtr<IFrame>& frame) override;
  int32_t GetFrameCount() override;
  void GetBounds(TRect& bounds) override { bounds = documentBounds_; }
  void Holder8() override {}
  void GetName(IntfPtr<IString>& name) override;
  void GetState(IString* state) override;
  void SetState(IString* state) override;
  bool CanClose() override;
  void Close() override;
  void TitleChanged(IDocument* document, int32_t reserved) override;
  // IFrame
  void ActivateFrame(IDocument* document) override;
  void Frame2(int32_t, int32_t, int32_t) override {}
  void GetWindow(IntfPtr<IWindow>& window) override;
  void GetParentFrame(IntfPtr<IFrame>& frame) override;
  HWND GetHandle() override { return Handle(); }
  void SelectNextControl() override;
  void SelectPrevControl() override;
  void GetDocument(IntfPtr<IDocument>& document) override;
  void GetKey(IntfPtr<IString>& key) override;
  bool QueryDocumentAccess(const char* argument) override { return QueryAccess("", argument); }
  bool QueryAccess(const char* name, const char* argument) override;
  bool IsRestoring() override { return restoring_; }
  void GetParentControl(IntfPtr<IControl>& control) override;
  void UpdateTitle() override;
  void Clear() override;
  bool IsLoading() override { return bool(loader_); }
  bool Frame17() override { return false; }
  void GetRegistry(IntfPtr<IRegistry>& registry) override { registry = Registry; }
  // The registry the held documents keep their settings in (on a client, the server's store).
  IntfPtr<IRegistry> Registry;
  // INotifier
  void Reserved1() override {}
  void Loaded(IInterface* object) override;
  void Failed(IString* message, int32_t code) override;
  void GetLoadHandle(IntfPtr<IInterface>& handle) override { handle.reset(); }
  void SetLoadHandle(IInterface*) override {}
  void Progress(int32_t done, int32_t total) override;

  // The document and whether it is loaded (its weak reference alive).
  IntfPtr<IDocument> Document();
  bool IsLoaded() const { return weak_ && weak_->IsAlive(); }
  const std::string& Key() const { return key_; }
  const std::string& Address() const { return address_; }
  bool Navigating() const { return navigating_; }
  // The fade's progress, 0 to 100 (0 outside a fade).
  double TransitionProgress() const { return progress_; }
  // The fade's alpha at a progress: ceil(easeInOutCubic(progress, 0, 255, 100)).
  static uint8_t FadeAlpha(double progress);

  TOnNavigate OnNavigate;
  TOnTitle OnTitle;
  TOnNavigate OnHint;  // not fired by the frame
  TNotifyEvent OnClose;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TdmDocument");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void DoEnter() override;
  void DoExit() override;

 private:
  // The document form this frame lies in, or empty.
  IntfPtr<IDocument> EnclosingDocument();
  bool IsTopLevel();
  void BeginNavigation();
  void EndNavigation();
  void Unload(bool cancelLoader);
  void CancelLoader();
  void AnnounceTitle(IDocument* document);
  void StartLoad(const std::string& address);
  bool TransitionApplies();
  void PrepareTransition();
  void RunTransition(int mode);
  void ShowDocument();
  bool FormActive();
  void ReflectKey(TMessage& message);
  void UpdateEnabled();

  IntfPtr<IWeakRef> weak_;
  IntfPtr<IInterface> counted_;
  IntfPtr<ILoader> loader_;
  std::string key_, address_, savedState_, place_;
  bool restoring_ = false;
  bool navigating_ = false;
  bool transitionRunning_ = false;
  TRect documentBounds_;  // left, top, width, height
  uint64_t navigationStart_ = 0;
  double progress_ = 0;
  IntfPtr<IControl> adapter_;
};

}  // namespace kuv
