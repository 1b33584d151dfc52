#pragma once
// TDMBase: the base form of every document module. It lives as a child
// window inside a frame (its holder), answers IDocument, runs the commands
// sent to it through the command-list parser, takes part in focus and tab
// order across frames, hands shortcut keys it does not handle to the hosting
// window, and saves and restores the navigation state of its frames.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/back_buffer.h"
#include "client/ui/custom_com_form.h"
#include "client/ui/document_interfaces.h"

namespace kuv {

class TcmdListParser;

class TDMBase : public TCustomCOMForm, public IDocument {
 public:
  static constexpr const char* kBusyText = "Processando comando...";

  // The first form of the process sets the century window of two-digit
  // years to 50 and registers the class for streaming.
  TDMBase();
  ~TDMBase() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override { return TCustomCOMForm::QueryInterface(iid, obj); }
  int32_t AddRef() override { return TCustomCOMForm::AddRef(); }
  int32_t Release() override { return TCustomCOMForm::Release(); }

  void Activate() override;
  void Deactivate(int32_t reason) override;
  void Show() override;
  void SetVisible(bool visible) override;
  void DestroyHandle() override;
  void AttachToHolder() override;
  void DoCommand(const char* command, int32_t& result) override;
  void PaletteChanged(bool) override {}
  void AfterLoad() override { quiet_ = false; }
  void CanClose(bool& canClose) override;
  void Close() override;
  void HandleHostMessage(const TMsg& message, int32_t& result) override;
  void GetID(IntfPtr<IString>& id) override;
  void GetWindow(IntfPtr<IWindow>& window) override;
  void GetHolder(IntfPtr<IFrame>& holder) override;
  void Document16() override {}
  void Document17() override {}
  void PaintTo(TDeviceContext* dc) override;
  int32_t GetFrameCount() override { return int32_t(frames_.size()); }
  void GetFrame(int32_t index, IntfPtr<IFrame>& frame) override;
  void GetState(IString* state) override;
  void SetState(IString* state) override;
  void AppendSummary(IString* summary) override;
  void GetCaption(IntfPtr<IString>& caption) override;
  void GetParams(IntfPtr<IString>& params) override;
  bool AllowsTransition() override { return true; }

  // Asks the holder to activate this document when the form is not active.
  void SetActiveControl(TWinControl* control) override;

  const std::string& ModuleName() const { return moduleName_; }
  void SetModuleName(const std::string& name) { moduleName_ = name; }
  bool PaintingTo() const { return paintingTo_; }
  // The parser of the last command (made by the first).
  TcmdListParser* Parser() const { return parser_.get(); }
  // Runs once, when the document closes.
  TNotifyEvent OnDestroy;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDMBase");
    TCustomCOMForm::AddClassNames(names);
  }
  int32_t DoQueryInterface(const TGUID& iid, void** obj) override;
  // The first interface of CreateCOMForm is the holder frame: the form
  // becomes a child window of the holder's window.
  void COMFormCreated() override;
  void BeforeRelease() override { holder_.reset(); }
  void Notification(TComponent* component, TOperation operation) override;
  void WndProc(TMessage& message) override;

  // The command text to parse (unchanged in the base).
  virtual void PrepareCommand(const std::string& command, std::string& prepared) { prepared = command; }
  virtual void GetSummaryText(std::string&) {}
  // Runs the parsed command; the answer becomes DoCommand's result.
  virtual int32_t ExecuteCommand() { return 0; }
  virtual void FirstActivate() {}

 private:
  // Leaves the document through the holder when the focus stands on the last
  // (first, backward) tab stop; answers whether it did.
  bool LeaveThroughHolder(bool forward);
  // A shortcut (2024) or dialog character (2025) the form left, offered to
  // the window; answers whether the window took it.
  bool OfferToWindow(uint32_t messageNumber, uintptr_t key, intptr_t keyData);
  // Every frame of the form in order; raises "Invalid Frame" as GetFrame does.
  void ForEachFrame(const std::function<void(IFrame&)>& visit);
  void RestoreFrame(const std::string& group, const std::string& state);

  IntfPtr<IControl> adapter_;
  IntfPtr<IFrame> holder_;
  std::vector<TComponent*> frames_;
  std::unique_ptr<TcmdListParser> parser_;
  std::string params_;
  std::string moduleName_;
  TCairoDC* buffer_ = nullptr;
  bool quiet_ = true;
  bool paintingTo_ = false;
  bool firstActivation_ = true;
  bool handlingHostMessage_ = false;
};

// Registers TDMBase with the streaming registry (once per process).
void RegisterDMBaseClass();

}  // namespace kuv
