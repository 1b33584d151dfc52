#pragma once
// TOpenDialog: asks the user for a file to open. There is no desktop: the
// process's open-file answer stands for the user and gives the chosen path,
// or nothing to cancel (the default).
#include <functional>
#include <optional>
#include <string>

namespace kuv {

class TOpenDialog {
 public:
  std::string Title;
  std::string Filter;  // "description|patterns|..."
  std::string FileName;
  // Answers whether a file was chosen; FileName then holds it.
  bool Execute();
};

using TOpenDialogAnswer = std::function<std::optional<std::string>(const TOpenDialog& dialog)>;
// Answers the slot it replaces.
TOpenDialogAnswer SetOpenDialogAnswer(TOpenDialogAnswer answer);

}  // namespace kuv
