#pragma once
// What a painter reads of a grid cell it paints (the parts "cell", "group",
// "dropbutton" and "border"), in slot order.
#include <cstdint>

#include "client/ui/painter_interfaces.h"

namespace kuv {

// State flags of a painted cell. The first are every grid's; the data
// grid's titles, indicator and drop buttons add the rest.
constexpr int32_t kCellSelected = 1;  // the current row (a fixed cell: the current column)
constexpr int32_t kCellFocused = 2;
constexpr int32_t kCellFixed = 4;
constexpr int32_t kCellFirstVisibleRow = 8;
constexpr int32_t kCellPressed = 0x10;  // a pressed title; a drop button whose menu is open
constexpr int32_t kCellFirstColumn = 32;
constexpr int32_t kCellLastColumn = 64;
constexpr int32_t kCellDropLeft = 0x80;
constexpr int32_t kCellDropRight = 0x100;
constexpr int32_t kCellChecked = 0x200;  // a selected or checked row; on the indicator title: all checked
constexpr int32_t kCellIndicator = 0x400;
constexpr int32_t kCellSortAscending = 0x800;
constexpr int32_t kCellSortDescending = 0x1000;
constexpr int32_t kCellHot = 0x2000;
constexpr int32_t kCellFiltered = 0x4000;  // a drop button whose column is filtered

struct IGridCellData : IInterface {
  static constexpr TGUID IID{0x909B0378, 0xB567, 0x413E, {0xAC, 0x71, 0xEE, 0xB3, 0x67, 0x5B, 0x48, 0x49}};
  virtual void GetFont(IntfPtr<IFontData>& font) = 0;
  virtual bool GetHideSelection() = 0;
  // 2 a check cell; the data grid: 3 lookup, 5 blob, 6 memo; the toolkit's grid: 1 cleared; 0 other.
  virtual int32_t GetCellKind() = 0;
  virtual int32_t GetAlignment() = 0;  // 0 left, 1 right, 2 centre
  virtual int32_t GetState() = 0;
  virtual int32_t GetCol() = 0;
  virtual int32_t GetRow() = 0;
  virtual void GetRect(TRect& rect) = 0;
  virtual void GetText(IntfPtr<IString>& text) = 0;
  virtual TColor GetBackgroundOverride() = 0;  // clNone: none
  virtual TColor GetFontOverride() = 0;
  // The level of a painted group row; -1 for other cells.
  virtual int32_t GetGroupLevel() = 0;
  // Whether the application drew the cell itself.
  virtual bool CustomDraw() = 0;
};

}  // namespace kuv
