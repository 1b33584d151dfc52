#pragma once
// TPalGrid: the toolkit's editable string grid. Draw and edit styles come
// per cell from events; the in-place editor has an ellipsis button, a
// pick list or a check glyph; Enter walks the editable cells and may append
// rows; each cell's change is noticed; widths can follow the client width
// in proportion; a footer band may close the grid. Cells are painted by the
// grid's painter as the part "cell", reading the cell through IGridCellData.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/ui/grid_cell_data.h"
#include "client/ui/pal_grid_cells.h"
#include "platform/controls/scroll_box.h"
#include "platform/controls/string_grid.h"
#include "platform/graphics/palette.h"

namespace kuv {

class TListBox;
class TPalInplaceEdit;

// This grid's own effects (the data grid has classes of the same names).
namespace palgrid {

// What both effects share: each change tells the grid, which repaints.
class TGridEffect {
 public:
  std::function<void()> OnChange;

 protected:
  template <class T>
  void Set(T& field, T value) {
    field = value;
    if (OnChange) OnChange();
  }
};

class TRowsEffect : public TGridEffect {
 public:
  bool Active() const { return active_; }
  void SetActive(bool on) { Set(active_, on); }
  TColor OddColor() const { return odd_; }
  void SetOddColor(TColor color) { Set(odd_, color); }
  TColor EvenColor() const { return even_; }
  void SetEvenColor(TColor color) { Set(even_, color); }

 private:
  bool active_ = false;
  TColor odd_ = clWhite, even_ = clWhite;
};

class TSelectionEffect : public TGridEffect {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor color) { Set(color_, color); }
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor color) { Set(fontColor_, color); }
  bool Beveled() const { return beveled_; }
  void SetBeveled(bool on) { Set(beveled_, on); }

 private:
  TColor color_ = clHighlight, fontColor_ = clHighlightText;
  bool beveled_ = false;
};

}  // namespace palgrid

using TPalGridOptions = uint32_t;
constexpr TPalGridOptions dgeRowSizing = 1 << 0;
constexpr TPalGridOptions dgeColSizing = 1 << 1;
constexpr TPalGridOptions dgeEditing = 1 << 2;
constexpr TPalGridOptions dgeRowSelect = 1 << 3;
constexpr TPalGridOptions dgeProportionalColResize = 1 << 4;
constexpr TPalGridOptions dgeRangeSelect = 1 << 5;
constexpr TPalGridOptions dgeHideSelection = 1 << 6;
constexpr TPalGridOptions dgeAlwaysShowEditor = 1 << 7;
constexpr TPalGridOptions dgeAutoAppendRows = 1 << 8;
constexpr TPalGridOptions dgeArrowKeyActive = 1 << 9;
constexpr TPalGridOptions dgeShowFooter = 1 << 10;

enum class TGridStyle : uint8_t { gsNormal, gsMoney, gsWeb };

struct TFooterValue {
  int32_t Col = 0;
  std::string Text;
  int32_t Alignment = 0;  // 0 left, 1 right, other centre
};

// The grid's messages to itself: repaint the old and new column (WParam: new
// in the high word, old in the low word) or row.
constexpr uint32_t kMsgRepaintCols = 45611;
constexpr uint32_t kMsgRepaintRows = 45612;
// The border of a single-bordered grid on colour screens.
constexpr TColor kPalGridBorderColor = 12164479;

class TPalGrid : public TStringGrid {
 public:
  using TCellEvent = std::function<void(TPalGrid&, int32_t col, int32_t row)>;
  TPalGrid();
  ~TPalGrid() override;

  TPalGridOptions Options() const { return options_; }
  void SetOptions(TPalGridOptions options);
  TGridStyle Style() const { return style_; }
  void SetStyle(TGridStyle style);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  // The face of the fixed cells; at clBtnFace the painter keeps its own.
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor color);
  bool AutoRowHeight() const { return autoRowHeight_; }
  void SetAutoRowHeight(bool on);
  void SetDefaultRowHeight(int32_t height) override;
  bool DefaultDrawing = false;
  int32_t FixedRowAlignment = 2;  // centre
  int32_t KeyCol = -1;
  bool TruncateDecimals = false;
  palgrid::TRowsEffect RowsEffect;
  palgrid::TSelectionEffect SelectionEffect;
  std::vector<TFooterValue> FooterValues;
  const std::vector<int32_t>& ColumnPercents() const { return percents_; }
  TGridCoord EnteredCell() const { return entered_; }
  const std::string& EnteredText() const { return enteredText_; }
  TGridCoord MouseDownCell() const { return mouseDownCell_; }
  // The halftone palette on screens of 8 bits or fewer, else none.
  const TLogPalette* GetPalette() const;

  std::function<void(TPalGrid&, int32_t col, int32_t row, TDrawStyle&)> OnGetDrawStyle;
  std::function<void(TPalGrid&, int32_t col, int32_t row, bool& readOnly, TEditStyle&)> OnGetEditStyle;
  std::function<void(TPalGrid&, int32_t col, int32_t row, int32_t& limit)> OnGetEditLimit;
  std::function<void(TPalGrid&, int32_t col, int32_t row, TListBox& list)> OnGetListItems;
  std::function<void(TPalGrid&, const std::string& text, void* object)> OnListClick;
  std::function<void(TPalGrid&)> OnEditButtonClick;
  std::function<void(TPalGrid&)> OnEditDropDown;
  std::function<void(TPalGrid&, int32_t col, int32_t row, bool& allowed)> OnCanEditCell;
  std::function<void(TPalGrid&, int32_t row)> OnDeleteRow;
  TCellEvent OnCellEnter, OnCellExit, OnCellChanged;
  std::function<void(TPalGrid&, int32_t row)> OnRowExit;
  std::function<void(TPalGrid&, int32_t col, int32_t row, const TRect&, TGridDrawState)> OnDrawCell;
  std::function<void(TPalGrid&, int32_t col, int32_t row, const TRect&, TGridDrawState)> OnDrawFixedCell;
  std::function<void(TPalGrid&)> OnColWidthsChanged;
  std::function<void(TPalGrid&, int32_t col, int32_t row, TColor& background, TColor& font)> OnChangeDrawing;
  TCellEvent OnTitleClick;
  // The first scrollable row or column moved; the focus left the grid and its editor.
  TNotifyEvent OnTopLeftChanged, OnExit;

  TDrawStyle DrawStyle(int32_t col, int32_t row);
  // The edit style; readOnly as the event leaves it.
  TEditStyle EditStyle(int32_t col, int32_t row, bool& readOnly);
  // The text a cell shows (data cells by their draw style).
  std::string DisplayText(int32_t col, int32_t row);
  bool IsCheckCell(int32_t col, int32_t row);
  // Inside the grid, not fixed, allowed by the class library and OnCanEditCell.
  bool CanSelectCell(int32_t col, int32_t row);
  // Writes the toggled value of a check cell and copies it into the editor.
  void ToggleCheck(int32_t col, int32_t row);
  void SetEditText(int32_t col, int32_t row, const std::string& value) override;
  // Hides the editor, tells OnDeleteRow, deletes, keeps the current row when
  // it still exists, enters the current cell again and shows the editor again.
  void DeletePalRow(int32_t row);
  // OnCellChanged when the current entered cell's text differs from EnteredText.
  void ChangeCheck();
  // Takes the entered cell's present text as unchanged: OnCellChanged then
  // fires only for a change made after it.
  void SaveCurrentCell();
  // The pick list was closed with a choice.
  void ListChosen(const std::string& text, void* object);

  bool GetInterface(const TGUID& iid, void** obj) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPalGrid");
    TStringGrid::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void FontChanged() override;
  void DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state) override;
  void PaintBorder() override;
  bool SelectCell(int32_t col, int32_t row) override;
  std::unique_ptr<TInplaceEdit> CreateEditor() override;
  bool CanEditShow() const override;
  void PlaceEditor(TInplaceEdit& editor, const TRect& cell) override;
  void ColWidthsChanged() override;
  void BoundsChanged() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DoEnter() override;
  void FocusLeft() override {
    if (OnExit) OnExit(this);
  }
  void TopLeftChanged() override {
    if (OnTopLeftChanged) OnTopLeftChanged(this);
  }

 private:
  friend class TPalInplaceEdit;
  friend class TPalGridCellData;
  struct TDrawContext {
    int32_t Col = -1, Row = -1;
    TRect Rect;
    int32_t State = 0;
    TGridDrawState GridState = 0;
    TColor Background = clNone, FontOverride = clNone;
  };
  void ApplyOptions();
  void ApplyAutoRowHeight();
  void ResizeColumns();
  void PaintFooter();
  // Editing allowed in the current cell: dgeEditing on, dgeRowSelect off and OnCanEditCell.
  bool EditAllowed();
  bool RowIsEmpty(int32_t row);
  void EnterCell(int32_t col, int32_t row);
  // The entered cell's exit: the change check and OnCellExit.
  void ExitCell();
  // The empty-last-row rule, then OnRowExit.
  void ExitRow(int32_t row);
  // A release at a point of the grid: inside the glyph of the current
  // check cell, editable and not read-only, it toggles the cell.
  void CheckRelease(TPoint point);
  // Focus leaves the grid and its editor for another control.
  void LeavingGrid();
  void EnterKey();
  void LeaveWithTab();
  void MoveTo(int32_t col, int32_t row);
  bool CustomDrawCell();

  TPalGridOptions options_ = 0;
  TGridStyle style_ = TGridStyle::gsWeb;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  TColor fixedColor_ = clBtnFace;
  bool autoRowHeight_ = true;
  std::vector<int32_t> percents_;
  bool resizing_ = false, settingText_ = false, inSelect_ = false, skipChar_ = false, mouseEditing_ = false;
  TGridCoord entered_, mouseDownCell_;
  std::string enteredText_;
  TDrawContext draw_;
  IntfPtr<IControl> adapter_;
};

}  // namespace kuv
