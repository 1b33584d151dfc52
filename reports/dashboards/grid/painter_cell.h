#pragma once
// IPainterCell: what a painter reads back of the one grid cell a windowless
// grid part asks it to paint (through the same object as the IControl it is
// handed), in slot order. The data grid reads the same interface through
// its own names (client/ui/grid_cell_data.h).
#include <cstdint>

#include "client/ui/painter_interfaces.h"

namespace kuv {

struct IPainterCell : IInterface {
  static constexpr TGUID IID{0x909B0378, 0xB567, 0x413E, {0xAC, 0x71, 0xEE, 0xB3, 0x67, 0x5B, 0x48, 0x49}};
  virtual void GetFont(IntfPtr<IFontData>& font) = 0;
  virtual int32_t GetCellStyle() = 0;
  virtual bool GetNoText() = 0;
  virtual int32_t GetKind() = 0;
  virtual int32_t GetState() = 0;
  virtual int32_t GetLevel() = 0;
  virtual int32_t GetIndex() = 0;
  virtual void GetRect(TRect& rect) = 0;
  virtual void GetText(IntfPtr<IString>& text) = 0;
  virtual TColor GetColour() = 0;
  virtual TColor GetNoneColour() = 0;
  virtual TColor GetColour2() = 0;
  virtual int32_t GetReserved() = 0;
};

// State bits of a grid cell the painter reads.
constexpr int32_t kGridCellSelected = 1;
constexpr int32_t kGridCellHot = 2;
constexpr int32_t kGridCellFixed = 4;
constexpr int32_t kGridCellFirstRow = 8;
constexpr int32_t kGridCellFirstColumn = 0x20;
constexpr int32_t kGridCellLastColumn = 0x40;
constexpr int32_t kGridCellGroupRight = 0x80;
constexpr int32_t kGridCellGroupLeft = 0x100;
constexpr int32_t kGridCellChecked = 0x200;
constexpr int32_t kGridCellCheckBox = 0x400;
// The cell holds a number: its text is right-aligned.
constexpr int32_t kGridCellNumber = 0x800;
// A drop button stands at the cell's right: the caption ends before it.
constexpr int32_t kGridCellDropButton = 0x1000;
constexpr int32_t kGridCellHotButton = 0x2000;
constexpr int32_t kGridCellFiltered = 0x4000;
constexpr int32_t kGridCellMarked = 0x8000;

}  // namespace kuv
