#pragma once
// TCustomGrid: the class library's grid of cells. Columns and rows each have
// a width or height; the first FixedCols columns and FixedRows rows stay in
// place while the rest scroll (LeftCol, TopRow). One cell is current (Col,
// Row); with goRangeSelect a drag selects a range from an anchor. Cells are
// drawn by DrawCell, edited by an in-place editor the grid makes on first
// need (CreateEditor) and fed through GetEditText and SetEditText. The cell
// area lies inside a border of BorderWidth pixels and, when the rows or
// columns do not fit, leaves room for the scroll bars ScrollBars allows,
// drawn with their thumbs at TopRow and LeftCol. With goColSizing (or
// goRowSizing) a drag on a column's right line within the fixed rows (a
// row's bottom line within the fixed columns) sizes it, never below
// MinSizingExtent. DoubleBuffered paints through an off-screen bitmap.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/controls/custom_control.h"
#include "platform/controls/scroll_bar_face.h"

namespace kuv {

class TInplaceEdit;

struct TGridCoord {
  int32_t X = -1;
  int32_t Y = -1;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

using TGridOptions = uint32_t;
constexpr TGridOptions goRangeSelect = 0x01;
constexpr TGridOptions goRowSizing = 0x02;
constexpr TGridOptions goColSizing = 0x04;
constexpr TGridOptions goEditing = 0x08;
constexpr TGridOptions goRowSelect = 0x10;
constexpr TGridOptions goAlwaysShowEditor = 0x20;
constexpr TGridOptions goTabs = 0x40;

using TGridDrawState = uint8_t;
constexpr TGridDrawState gdSelected = 1;
constexpr TGridDrawState gdFocused = 2;
constexpr TGridDrawState gdFixed = 4;

enum class TGridState : uint8_t { gsNormal, gsSelecting };
enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomGrid : public TCustomControl {
 public:
  TCustomGrid();
  ~TCustomGrid() override;

  int32_t ColCount() const { return static_cast<int32_t>(colWidths_.size()); }
  int32_t RowCount() const { return static_cast<int32_t>(rowHeights_.size()); }
  virtual void SetColCount(int32_t count);
  virtual void SetRowCount(int32_t count);
  int32_t FixedCols() const { return fixedCols_; }
  int32_t FixedRows() const { return fixedRows_; }
  void SetFixedCols(int32_t count);
  void SetFixedRows(int32_t count);
  int32_t DefaultColWidth() const { return defaultColWidth_; }
  int32_t DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultColWidth(int32_t width);
  // Every row takes the new height.
  virtual void SetDefaultRowHeight(int32_t height);
  int32_t ColWidths(int32_t col) const { return colWidths_.at(static_cast<size_t>(col)); }
  int32_t RowHeights(int32_t row) const { return rowHeights_.at(static_cast<size_t>(row)); }
  void SetColWidths(int32_t col, int32_t width);
  void SetRowHeights(int32_t row, int32_t height);

  TGridOptions GridOptions() const { return options_; }
  void SetGridOptions(TGridOptions options);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle bars);
  int32_t BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int32_t width);
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }
  // The bars' places in the control (empty when a bar is not shown) and what they show.
  TRect VertScrollBarRect() const;
  TRect HorzScrollBarRect() const;
  TScrollBarFace VertScrollFace() const;
  TScrollBarFace HorzScrollFace() const;
  // A column (row) line is being dragged.
  bool Sizing() const { return sizing_.Index >= 0; }

  int32_t Col() const { return current_.X; }
  int32_t Row() const { return current_.Y; }
  void SetCol(int32_t col) { FocusCell(col, Row(), true); }
  void SetRow(int32_t row) { FocusCell(Col(), row, true); }
  // Makes the cell current when SelectCell allows it, scrolling it into view.
  void FocusCell(int32_t col, int32_t row, bool moveAnchor);
  TGridRect Selection() const;
  TGridState GridState() const { return gridState_; }
  void SetGridState(TGridState state) { gridState_ = state; }

  int32_t TopRow() const { return topLeft_.Y; }
  int32_t LeftCol() const { return topLeft_.X; }
  void SetTopRow(int32_t row);
  void SetLeftCol(int32_t col);
  // Scrollable rows or columns that fit wholly after TopRow or LeftCol.
  int32_t VisibleRowCount() const;
  int32_t VisibleColCount() const;

  // Where the cells are drawn, in the control's coordinates.
  TRect GridClientRect() const;
  // The cell's rectangle in the control; empty when it is scrolled away.
  TRect CellRect(int32_t col, int32_t row) const;
  // The cell under a point of the control ({-1, -1}: none).
  TGridCoord MouseCoord(int32_t x, int32_t y) const;

  // Removes the row; rows below move up.
  virtual void DeleteRow(int32_t row);
  void InvalidateCell(int32_t col, int32_t row);
  void InvalidateRow(int32_t row);
  void InvalidateCol(int32_t col);
  void InvalidateGridRect(const TGridRect& cells);

  bool EditorMode() const;
  void SetEditorMode(bool on);
  TInplaceEdit* InplaceEditor() const { return editor_.get(); }
  void ShowEditor();
  void HideEditor();
  // The current cell's text goes into the shown editor.
  void InvalidateEditor();

  // The editor hands keys it does not keep to the grid.
  void EditorKeyDown(uint16_t& key, TShiftState shift) { KeyDown(key, shift); }
  void EditorKeyPress(char& key) { KeyPress(key); }

  virtual std::string GetEditText(int32_t col, int32_t row);
  virtual void SetEditText(int32_t col, int32_t row, const std::string& value);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomGrid");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void BoundsChanged() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

  virtual bool SelectCell(int32_t, int32_t) { return true; }
  virtual void DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state);
  // True when DrawCell leaves no pixel of its rectangle as it was: the
  // background is then filled only where no cell shows.
  virtual bool CellsCoverTheirRects() const { return false; }
  virtual std::unique_ptr<TInplaceEdit> CreateEditor();
  virtual bool CanEditShow() const;
  virtual bool CanEditModify() { return true; }
  // Where the editor goes over the cell's rectangle.
  virtual void PlaceEditor(TInplaceEdit& editor, const TRect& cell);
  virtual void ColWidthsChanged() {}
  virtual void RowHeightsChanged() {}
  virtual void TopLeftChanged() {}
  // Paints the frame inside the control's edge; a plain black line by default.
  virtual void PaintBorder();
  // Paints the scroll bars that are shown, and the corner between two.
  virtual void PaintScrollBars();
  // The smallest width (height) a drag leaves a column (row).
  virtual int32_t MinSizingExtent() const { return 4; }
  // The current cell moves (SelectCell allowed it).
  void MoveCurrent(int32_t col, int32_t row, bool moveAnchor);
  // Whether a press at the point starts sizing a column or a row.
  bool OnSizingLine(int32_t x, int32_t y) const;

 private:
  bool NeedsVertBar() const;
  bool NeedsHorzBar() const;
  void ScrollInView(int32_t col, int32_t row);
  void ClampCurrent();
  void UpdateEditor();
  int32_t ColLeft(int32_t col) const;
  int32_t RowTop(int32_t row) const;
  // The column (row) whose right (bottom) line lies at the point within the
  // fixed rows (columns), when the options allow sizing it; Index -1: none.
  struct TSizing {
    int32_t Index = -1;
    bool Rows = false;
    int32_t Start = 0;  // the column's left (row's top) edge
  };
  TSizing SizingAt(int32_t x, int32_t y) const;
  void SizeTo(int32_t x, int32_t y);

  std::vector<int32_t> colWidths_, rowHeights_;
  int32_t fixedCols_ = 1, fixedRows_ = 1;
  int32_t defaultColWidth_ = 64, defaultRowHeight_ = 24;
  TGridOptions options_ = 0;
  TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
  int32_t borderWidth_ = 0;
  TGridCoord current_{1, 1}, anchor_{1, 1}, topLeft_{1, 1};
  TGridState gridState_ = TGridState::gsNormal;
  std::unique_ptr<TInplaceEdit> editor_;
  bool editorShown_ = false;
  bool doubleBuffered_ = false;
  TSizing sizing_;
};

}  // namespace kuv
