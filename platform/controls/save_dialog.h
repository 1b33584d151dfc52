#pragma once
// TSaveDialog: asks the user for the file to write (dialog_answer.h stands
// for the user).
#include <cstdint>
#include <string>

#include "platform/controls/dialog_answer.h"

namespace kuv {

class TSaveDialog {
 public:
  std::string Title;
  std::string Filter;  // "description|patterns|..."
  int32_t FilterIndex = 1;  // the filter shown first, from 1
  // Added, after a ".", to a chosen name that has no extension.
  std::string DefaultExt;
  std::string FileName;
  // Answers whether a file was chosen; FileName then holds it.
  bool Execute();
};

using TSaveDialogAnswer = TDialogAnswer<TSaveDialog>::TAnswer;
// Answers the slot it replaces.
TSaveDialogAnswer SetSaveDialogAnswer(TSaveDialogAnswer answer);

}  // namespace kuv
