#pragma once
// TCustomEditorContainter: the window in which a method frame shows a
// custom editor. It is as high as its control, and at least MinHeight.
#include "platform/controls/win_control.h"

namespace kuv {

class TCustomEditorContainter : public TWinControl {
 public:
  static constexpr int kDefaultMinHeight = 300;

  ~TCustomEditorContainter() override;

  TControl* Control() const { return control_; }
  // Aligns the control to the client area, parents and shows it; the
  // container becomes as high as the control, at least MinHeight.
  void SetControl(TControl* control);
  int MinHeight() const { return minHeight_; }
  void SetMinHeight(int height) { minHeight_ = height; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomEditorContainter");
    TWinControl::AddClassNames(names);
  }
  void Notification(TComponent* component, TOperation operation) override;
  // The editor covers the whole area: no background to erase.
  void EraseBackground(TMessage& message) override { message.Result = 1; }

 private:
  TControl* control_ = nullptr;
  int minHeight_ = kDefaultMinHeight;
};

}  // namespace kuv
