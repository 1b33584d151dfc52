/*
 * Asks the installed answer for a file name and stores it; when none is chosen, FileName keeps its
 * value.
 */
#include "platform/controls/open_dialog.h"

#include <utility>

namespace kuv {

TOpenDialogAnswer SetOpenDialogAnswer(TOpenDialogAnswer answer) {
  return TDialogAnswer<TOpenDialog>::Set(std::move(answer));
}

bool TOpenDialog::Execute() {
  std::optional<std::string> chosen = TDialogAnswer<TOpenDialog>::Ask(*this);
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

}  // namespace kuv
