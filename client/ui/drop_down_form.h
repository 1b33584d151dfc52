#pragma once
// TDropDownForm: a form that drops down from a rectangle or a point of
// another form, framed by its own shadow, staying on top and never taking
// the activation itself. The window it drops from keeps its caption active;
// the drop-down closes on Escape while it looks active, on a press outside
// it and the windows above its owner, and when the application is
// deactivated. Only one drop-down per parent form is open at a time.
#include "client/ui/drop_shadow.h"
#include "platform/controls/form.h"
#include "platform/controls/get_message_hook.h"

namespace kuv {

class TDropDownForm : public TForm {
 public:
  TDropDownForm();
  ~TDropDownForm() override;

  // Drops down from anchor (screen coordinates) of parentForm; a width or
  // height below 0 keeps the body's. Raises "DropDownForm must have a parent
  // form." without one; does nothing while dropped down. A modal drop-down
  // returns once it is closed, the application terminates, or no input is
  // left (then it closes).
  void Popup(TCustomForm* parentForm, const TRect& anchor, int width, int height, bool modal, bool noActivation);
  // Popup with the anchor (x, y, x + 2, y + 2).
  void PopupAt(TCustomForm* parentForm, int x, int y, int width, int height, bool modal, bool noActivation);

  bool Dropping() const { return dropping_; }
  bool DroppedDown() const { return dropped_; }
  TCustomForm* ParentForm() const { return parentForm_; }
  TDropShadow& Shadow() { return *shadow_; }
  bool Sizable() const { return sizable_; }
  void SetSizable(bool sizable) { sizable_ = sizable; }
  bool AnimateDropDown() const { return animateDropDown_; }
  void SetAnimateDropDown(bool animate) { animateDropDown_ = animate; }

  // The subclassed owner window was told to look inactive: the first open
  // drop-down whose parent form is embedded in it closes at the second time.
  static void OwnerDeactivated(TWinControl& owner);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDropDownForm");
    TForm::AddClassNames(names);
  }
  // After the fade-in has ended; nothing in the base.
  virtual void DropDownShown() {}
  void WndProc(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void BoundsChanged() override;

 private:
  void ShadowProgress(int percent);
  void ShadowShown();
  void EndDropDown();
  void MessageHook(TMsg& msg);
  // Whether a press on window leaves the drop-down open: it lies in the
  // drop-down or in a top-level window above the owner window.
  bool KeepsOpen(TWinControl* window);
  void Activate(TMessage& message);
  void MouseActivate(TMessage& message);
  TWinControl* OwnerWindow() const;

  TDropShadow* shadow_;
  TCustomForm* parentForm_ = nullptr;
  HWND ownerWindow_ = 0;
  HHOOK messageHook_ = 0;
  bool dropping_ = false;
  bool dropped_ = false;
  bool noActivation_ = false;
  bool deactivationMarker_ = false;
  bool sizable_ = true;
  bool animateDropDown_ = false;
};

}  // namespace kuv
