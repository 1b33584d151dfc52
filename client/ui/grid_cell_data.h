#pragma once
// What a painter reads of a grid cell it paints (the part "cell"), in slot
// order.
#include <cstdint>

#include "client/ui/painter_interfaces.h"

namespace kuv {

// State flags of a painted cell.
constexpr int32_t kCellSelected = 1;
constexpr int32_t kCellFocused = 2;
constexpr int32_t kCellFixed = 4;
constexpr int32_t kCellFirstVisibleRow = 8;
constexpr int32_t kCellFirstColumn = 32;
constexpr int32_t kCellLastColumn = 64;

struct IGridCellData : IInterface {
  static constexpr TGUID IID{0x909B0378, 0xB567, 0x413E, {0xAC, 0x71, 0xEE, 0xB3, 0x67, 0x5B, 0x48, 0x49}};
  virtual void GetFont(IntfPtr<IFontData>& font) = 0;
  virtual bool GetHideSelection() = 0;
  virtual int32_t GetCellKind() = 0;  // 2 check cell, 1 cleared, 0 other
  virtual int32_t GetAlignment() = 0;  // 0 left, 1 right, 2 centre
  virtual int32_t GetState() = 0;
  virtual int32_t GetCol() = 0;
  virtual int32_t GetRow() = 0;
  virtual void GetRect(TRect& rect) = 0;
  virtual void GetText(IntfPtr<IString>& text) = 0;
  virtual TColor GetBackgroundOverride() = 0;  // clNone: none
  virtual TColor GetFontOverride() = 0;
  virtual int32_t Reserved() = 0;
  // Whether the application drew the cell itself.
  virtual bool CustomDraw() = 0;
};

}  // namespace kuv
