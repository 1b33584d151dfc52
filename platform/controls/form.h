#pragma once
// TCustomForm: a top-level window with a caption and an optional one-pixel
// frame, shown, hidden and closed as the component library's forms are:
// Close asks CloseQuery, then OnClose chooses what happens (hide by default,
// free through Release). A form remembers its active control and gives it
// the focus when it becomes active; it follows the thread's activation
// (WM_ACTIVATE) and stacking order (top_level_windows.h).
#include <functional>
#include <string>

#include "platform/controls/custom_control.h"

namespace kuv {

enum class TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
enum class TFormStyle : uint8_t { fsNormal, fsStayOnTop };
enum class TFormBorderStyle : uint8_t { bsNone, bsSingle };

// Sent (posted) to a form by Release: it frees itself.
constexpr uint32_t CM_RELEASE = 0xB021;
// Sent to a window whose caption changed (LParam: the new text as const std::string*).
constexpr uint32_t WM_SETTEXT = 0x000C;

class TCustomForm : public TCustomControl {
 public:
  TCustomForm();
  ~TCustomForm() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // Visible, on top, and active unless the form refuses activation (WS_EX_NOACTIVATE).
  void Show();
  void Hide();
  // CloseQuery, then OnClose with caHide; caHide hides, caFree releases.
  void Close();
  // Whether the form may close: OnCloseQuery's answer, true without one.
  virtual bool CloseQuery();
  // Frees the form once the thread processes its messages.
  void Release();

  bool Active() const { return active_; }
  // Whether the caption has the active look (WM_NCACTIVATE), which a window
  // may keep while another one is active.
  bool CaptionActive() const { return captionActive_; }
  // The focused control inside the form while it is active, else the one it
  // gives the focus to when it becomes active.
  TWinControl* ActiveControl() const;
  virtual void SetActiveControl(TWinControl* control);

  // What a modal form answers when it ends (0: none yet); buttons set it.
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
  // Whether the form's key handlers see the keys of the controls on it
  // first; a key they clear goes no further.
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool on) { keyPreview_ = on; }

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  std::function<void(TCustomForm*, TCloseAction&)> OnClose;
  std::function<void(TCustomForm*, bool&)> OnCloseQuery;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomForm");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  // WM_ACTIVATE: the flag is set, then these run.
  virtual void Activated();
  virtual void Deactivated();
  // WM_NCPAINT: the frame of bsSingle over the window's edge.
  virtual void PaintFrame(TDeviceContext& dc);

 private:
  bool Contains(const TControl* control) const;

  std::string caption_;
  bool active_ = false;
  bool captionActive_ = false;
  TWinControl* activeControl_ = nullptr;
  TFormStyle formStyle_ = TFormStyle::fsNormal;
  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsNone;
  bool keyPreview_ = false;
  int modalResult_ = 0;
};

// The form a control stands on (the top of its tree when that is a form), or nullptr.
TCustomForm* GetParentForm(TControl* control);

class TForm : public TCustomForm {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TForm");
    TCustomForm::AddClassNames(names);
  }
};

}  // namespace kuv
