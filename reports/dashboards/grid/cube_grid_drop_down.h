#pragma once
// ICubeGridDropDown: a form that drops down under a field button to work on
// that column's field (the member filter).
#include "platform/core/interface.h"

namespace kuv {

class TCubeGridAxisColumn;

struct ICubeGridDropDown : IInterface {
  static constexpr TGUID IID{0xB6C15DEA, 0x885E, 0x4E46, {0x92, 0xBA, 0x57, 0x5F, 0xBC, 0x5E, 0xC2, 0xB5}};
  // Fills the form for the column and shows it at (x, y) on the screen.
  virtual void DropDown(int x, int y, const TCubeGridAxisColumn& column) = 0;
};

}  // namespace kuv
