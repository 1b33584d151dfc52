#pragma once
// ICubeGridDragSource: what a pane of the cube grid offers while one of its
// field buttons is dragged: the dragged field's name, taking the column out
// of its area, and hearing where it was dropped. Panes accept drags only from
// sources that offer it.
#include <string>

#include "platform/core/interface.h"

namespace kuv {

class TControl;

struct ICubeGridDragSource : IInterface {
  static constexpr TGUID IID{0x6F06CE1C, 0x8372, 0x4BC1, {0x9E, 0xAE, 0x7C, 0x5F, 0x60, 0x7F, 0xEF, 0x41}};
  // Empty when no column is dragged.
  virtual void GetDraggedFieldName(std::string& name) = 0;
  // Takes the dragged column's field out of its area (a move with no target).
  virtual void RemoveDraggedColumn() = 0;
  virtual void DroppedOn(TControl* target) = 0;
};

}  // namespace kuv
