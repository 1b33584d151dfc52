#pragma once
// There is no desktop: for each kind of file dialog a process-wide answer
// stands for the user and gives the chosen path, or nothing to cancel (the
// default, also when no answer is set).
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace kuv {

template <class TDialog>
class TDialogAnswer {
 public:
  using TAnswer = std::function<std::optional<std::string>(const TDialog& dialog)>;
  // Answers the slot it replaces.
  static TAnswer Set(TAnswer answer) { return std::exchange(Slot(), std::move(answer)); }
  static std::optional<std::string> Ask(const TDialog& dialog) {
    return Slot() ? Slot()(dialog) : std::nullopt;
  }

 private:
  static TAnswer& Slot() {
    static TAnswer answer;
    return answer;
  }
};

}  // namespace kuv
