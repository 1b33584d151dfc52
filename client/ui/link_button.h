#pragma once
// TLinkButton: a link bar with one link that acts as a button. Its click
// runs OnClick and then gives the parent form its ModalResult; Enter (when
// focused or Default) and Escape (when Cancel) click it from anywhere on the
// form. Resizing makes the link as high as the button.
#include "client/ui/link_list.h"

namespace kuv {

class TLinkButton : public TCustomLinkList {
 public:
  TLinkButton();

  const std::string& Caption() const { return link_->Caption(); }
  void SetCaption(const std::string& caption) { link_->SetCaption(caption); }
  TNotifyEvent OnClick;
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  bool Default() const { return default_; }
  void SetDefault(bool on) { default_ = on; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }
  TLink& Link() { return *link_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TLinkButton");
    TCustomLinkList::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void BoundsChanged() override;

 private:
  void LinkClicked();

  TLink* link_;
  int modalResult_ = 0;
  bool default_ = false, cancel_ = false;
};

}  // namespace kuv
