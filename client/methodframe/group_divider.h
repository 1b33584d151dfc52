#pragma once
// TGroupDivider: the band over a group of fields in a method frame, showing
// the group's name in bold. An expandable divider (its group has a toggle
// field) collapses and expands its group on a click.
#include <string>

#include "platform/controls/custom_control.h"

namespace kuv {

class TGroupDivider : public TGraphicControl {
 public:
  TGroupDivider();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  std::string Group;
  std::string ToggleField;  // name of the field holding the expanded state
  bool Expandable() const { return expandable_; }
  void SetExpandable(bool expandable);
  bool Expanded() const { return expanded_; }
  // A different value on an expandable divider performs a click.
  void SetExpanded(bool expanded);

  // After a click changed Expanded.
  TNotifyEvent OnToggle;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TGroupDivider");
    TGraphicControl::AddClassNames(names);
  }
  void Click() override;
  void Paint() override;

 private:
  std::string caption_;
  bool expandable_ = false;
  bool expanded_ = true;
};

}  // namespace kuv
