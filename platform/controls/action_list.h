#pragma once
// Actions and action lists: a command with a shortcut. The shortcut of an
// action in any action list on a form works wherever the focus lies on it:
// the key goes to the action before the focused control sees it.
#include <cstdint>
#include <functional>

#include "platform/controls/component.h"
#include "platform/controls/messages.h"

namespace kuv {

class TWinControl;

// A key with its shift keys, as the platform packs it (0: none).
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut ShortCut(uint16_t key, TShiftState shift) {
  return TShortCut((key & 0xFF) | (shift & ssShift ? scShift : 0) | (shift & ssCtrl ? scCtrl : 0) |
                   (shift & ssAlt ? scAlt : 0));
}

class TAction : public TComponent {
 public:
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut shortCut) { shortCut_ = shortCut; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  std::function<void(TAction*)> OnExecute;
  // Runs OnExecute when enabled; answers whether it ran.
  bool Execute();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TAction");
    TComponent::AddClassNames(names);
  }

 private:
  TShortCut shortCut_ = 0;
  bool enabled_ = true;
};

// Owns its actions.
class TActionList : public TComponent {
 public:
  TAction* AddAction();
  // Removes and frees the action.
  void RemoveAction(TAction* action);
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TAction* Actions(int index) const { return actions_.at(size_t(index)); }
  // Runs the first enabled action with that shortcut; answers whether one ran.
  bool IsShortCut(TShortCut shortCut);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TActionList");
    TComponent::AddClassNames(names);
  }
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::vector<TAction*> actions_;
};

// The action lists owned by the form or by any control on it are asked in
// tree order; answers whether an action ran.
bool IsShortCut(TWinControl& form, TShortCut shortCut);

}  // namespace kuv
