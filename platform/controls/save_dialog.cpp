#include "platform/controls/save_dialog.h"

#include <utility>

#include "platform/os/file_names.h"

namespace kuv {

TSaveDialogAnswer SetSaveDialogAnswer(TSaveDialogAnswer answer) {
  return TDialogAnswer<TSaveDialog>::Set(std::move(answer));
}

bool TSaveDialog::Execute() {
  std::optional<std::string> chosen = TDialogAnswer<TSaveDialog>::Ask(*this);
  if (!chosen) return false;
  FileName = *chosen;
  if (!DefaultExt.empty() && ExtractFileExt(FileName).empty()) FileName += "." + DefaultExt;
  return true;
}

}  // namespace kuv
