#pragma once
// What a painter learns of a control's prior and next page buttons: their
// states and rectangles. Operations are in slot order.
#include "platform/core/interface.h"
#include "platform/controls/rect.h"

namespace kuv {

// The states of a page button.
enum TNavButtonState : int32_t { nbsPressed = 0, nbsHot = 1, nbsDisabled = 2, nbsNormal = 3 };

struct IMDNavButtons : IInterface {
  static constexpr TGUID IID{0xB963D8C0, 0x0D83, 0x4846, {0x9B, 0x39, 0x16, 0xAD, 0xAF, 0x13, 0x56, 0x0F}};
  virtual int32_t PriorButtonState() = 0;
  virtual int32_t NextButtonState() = 0;
  virtual void PriorButtonRect(TRect& rect) = 0;
  virtual void NextButtonRect(TRect& rect) = 0;
};

}  // namespace kuv
