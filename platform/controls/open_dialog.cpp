#include "platform/controls/open_dialog.h"

namespace kuv {

namespace {
TOpenDialogAnswer& OpenDialogAnswer() {
  static TOpenDialogAnswer answer;
  return answer;
}
}  // namespace

TOpenDialogAnswer SetOpenDialogAnswer(TOpenDialogAnswer answer) {
  TOpenDialogAnswer old = std::move(OpenDialogAnswer());
  OpenDialogAnswer() = std::move(answer);
  return old;
}

bool TOpenDialog::Execute() {
  if (!OpenDialogAnswer()) return false;
  std::optional<std::string> chosen = OpenDialogAnswer()(*this);
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

}  // namespace kuv
