#pragma once
// TOpenDialog: asks the user for a file to open (dialog_answer.h stands for
// the user).
#include <string>

#include "platform/controls/dialog_answer.h"

namespace kuv {

class TOpenDialog {
 public:
  std::string Title;
  std::string Filter;  // "description|patterns|..."
  std::string FileName;
  // Answers whether a file was chosen; FileName then holds it.
  bool Execute();
};

using TOpenDialogAnswer = TDialogAnswer<TOpenDialog>::TAnswer;
// Answers the slot it replaces.
TOpenDialogAnswer SetOpenDialogAnswer(TOpenDialogAnswer answer);

}  // namespace kuv
