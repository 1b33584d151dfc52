#pragma once
// TPopupMenu: a list of items shown at a screen point. There is no screen:
// the process's popup chooser stands for the user and answers the index of
// the item clicked (-1, the default, closes the menu without a choice).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/component.h"
#include "platform/controls/rect.h"

namespace kuv {

class TMenuItem : public TComponent {
 public:
  std::string Caption;  // "-" for a separator
  bool Default = false;
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  // What the item stands for, for its click handler.
  void* Tag = nullptr;
  std::function<void(TMenuItem&)> OnClick;
  bool IsLine() const { return Caption == "-"; }
  int32_t MenuIndex() const { return index_; }
  void Click() {
    if (Enabled && OnClick) OnClick(*this);
  }
  // The submenu: the item owns its items.
  TMenuItem* Add(std::unique_ptr<TMenuItem> item);
  void Clear() { items_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TMenuItem* Items(int32_t index) const { return items_.at(static_cast<size_t>(index)).get(); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMenuItem");
    TComponent::AddClassNames(names);
  }

 private:
  friend class TPopupMenu;
  int32_t index_ = -1;
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

class TPopupMenu : public TComponent {
 public:
  // The menu owns the item; answers it.
  TMenuItem* Add(std::unique_ptr<TMenuItem> item);
  // Frees every item.
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TMenuItem* Items(int32_t index) const { return items_.at(static_cast<size_t>(index)); }
  // The default item, or nullptr.
  TMenuItem* DefaultItem() const;
  // Shows the menu at a screen point; the chosen item is clicked.
  void Popup(int32_t x, int32_t y);

  std::function<void(TPopupMenu&)> OnPopup;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPopupMenu");
    TComponent::AddClassNames(names);
  }

 private:
  std::vector<TMenuItem*> items_;
};

using TPopupChooser = std::function<int32_t(TPopupMenu& menu, TPoint point)>;
// Answers the chooser it replaces; an empty one chooses nothing.
TPopupChooser SetPopupChooser(TPopupChooser chooser);

}  // namespace kuv
