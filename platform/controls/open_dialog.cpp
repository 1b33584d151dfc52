#include "platform/controls/open_dialog.h"

#include <utility>

namespace kuv {

namespace {
TOpenDialogAnswer& OpenDialogAnswer() {
  static TOpenDialogAnswer answer;
  return answer;
}
}  // namespace

TOpenDialogAnswer SetOpenDialogAnswer(TOpenDialogAnswer answer) {
  return std::exchange(OpenDialogAnswer(), std::move(answer));
}

bool TOpenDialog::Execute() {
  if (!OpenDialogAnswer()) return false;
  std::optional<std::string> chosen = OpenDialogAnswer()(*this);
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

}  // namespace kuv
