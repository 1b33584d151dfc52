#pragma once
// TCustomHLGrid: the data-aware grid the data grid and the master grid
// descend from. One row per record the data link buffers, one column per
// showing TColumn, an indicator column with the record's state, title rows,
// a footer band with the record count, multiple selection by bookmarks and
// in-place editing through the link. The current grid row is the link's
// active record; moving the grid moves the dataset and the other way round.
//
// Layout happens under a counted layout lock (BeginLayout/EndLayout): the
// last EndLayout maps the fields, brings the columns in line with them and
// sizes columns, titles and rows. A layout asked for while the dataset's
// controls are off is deferred as message 1124.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/grids/bookmark_list.h"
#include "client/grids/grid_data_link.h"
#include "client/grids/hl_grid_columns.h"
#include "platform/controls/custom_grid.h"
#include "platform/core/exception.h"

namespace kuv {

class TDataSource;
class TFloatingSubGrid;
class THLGridInplaceEdit;

class EInvalidGridOperation : public Exception {
 public:
  using Exception::Exception;
};
[[noreturn]] void RaiseGridError(const std::string& message);

using THLGridOptions = uint32_t;
constexpr THLGridOptions dgEditing = 1 << 0;
constexpr THLGridOptions dgAlwaysShowEditor = 1 << 1;
constexpr THLGridOptions dgTitles = 1 << 2;
constexpr THLGridOptions dgIndicator = 1 << 3;
constexpr THLGridOptions dgColumnResize = 1 << 4;
constexpr THLGridOptions dgColLines = 1 << 5;
constexpr THLGridOptions dgRowLines = 1 << 6;
constexpr THLGridOptions dgTabs = 1 << 7;
constexpr THLGridOptions dgRowSelect = 1 << 8;
constexpr THLGridOptions dgAlwaysShowSelection = 1 << 9;
constexpr THLGridOptions dgConfirmDelete = 1 << 10;
constexpr THLGridOptions dgCancelOnExit = 1 << 11;
constexpr THLGridOptions dgMultiSelect = 1 << 12;
constexpr THLGridOptions dgFooter = 1 << 13;

// The deferred layout.
constexpr uint32_t kMsgDeferredLayout = 1124;
constexpr int32_t kIndicatorWidth = 20;

// The indicator images, in the order of their names.
enum class TIndicatorImage : uint8_t { Arrow, Edit, Insert, MultiDot, MultiArrow };
extern const char* const kIndicatorImageNames[5];

// The primary language of the system (Korean, 18, turns dgAlwaysShowEditor on).
uint16_t& SystemPrimaryLanguage();

// Raised edges around the filled rectangle r: light on its top and left
// edges, shadow on the row below and the column right of it.
void HlGridRaisedEdges(TCanvas& canvas, const TRect& r);
// The rectangle a raised cell fills: one pixel in from its bottom and right.
TRect HlGridRaisedFill(const TRect& r);

class TCustomHLGrid : public TCustomGrid {
 public:
  using TNotifyEvent = std::function<void(TCustomHLGrid& sender)>;
  using TColumnEvent = std::function<void(TCustomHLGrid& sender, TColumn& column)>;
  using TDrawColumnCellEvent =
      std::function<void(TCustomHLGrid& sender, const TRect& rect, int32_t dataCol, TColumn& column, TGridDrawState)>;
  using TEditLookupValueEvent =
      std::function<void(TCustomHLGrid& sender, const std::string& text, std::vector<std::string>& values)>;

  TCustomHLGrid();
  ~TCustomHLGrid() override;

  THLGridOptions Options() const { return options_; }
  void SetOptions(THLGridOptions options);
  THLGridColumns& Columns() { return *columns_; }
  TGridDataLink& DataLink() { return link_; }
  TBookmarkList& SelectedRows() { return bookmarks_; }
  TDataSource* DataSource() const { return link_.DataSource(); }
  virtual void SetDataSource(TDataSource* source);
  const TCanvasFont& Font() const { return font_; }
  void SetFont(const TCanvasFont& font);
  const TCanvasFont& TitleFont() const { return titleFont_; }
  void SetTitleFont(const TCanvasFont& font);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor color);
  // The face of title cells whose column sets none: the fixed colour unless set.
  TColor TitleColor() const { return titleColor_ == clNone ? fixedColor_ : titleColor_; }
  void SetTitleColor(TColor color);
  TColor FooterColor() const { return footerColor_; }
  void SetFooterColor(TColor color);
  int32_t FooterRows() const { return footerRows_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool DefaultDrawing = true;
  int32_t TitleOffset() const { return titleOffset_; }
  int32_t IndicatorOffset() const { return indicatorOffset_; }
  const std::vector<TColumn*>& VisibleColumns() const { return visibleColumns_; }
  // The field and data index of the current grid column.
  TField* SelectedField();
  int32_t SelectedIndex() const { return RawToDataColumn(Col()); }
  void SetSelectedIndex(int32_t index);
  TColumn* SelectedColumn();
  int32_t RawToDataColumn(int32_t column) const { return column - indicatorOffset_; }
  int32_t DataToRawColumn(int32_t index) const { return index + indicatorOffset_; }
  // The text measures of the grid's device (a cairo one unless set).
  void SetMeasureContext(std::unique_ptr<TDeviceContext> dc);
  // Kept per font and text: every layout measures each column's digit and
  // title again, every new grid the same texts, and shaping text is the
  // layout's cost. A context set here keeps its own; the grids' own cairo
  // contexts share theirs within a thread.
  int32_t TextWidth(const TCanvasFont& font, const std::string& text);
  // The device text is measured on.
  TDeviceContext& MeasureContext();
  int32_t TextHeight(const TCanvasFont& font, const std::string& text);

  void BeginLayout();
  void EndLayout();
  // Takes the layout lock when neither lock is held; false otherwise.
  bool AcquireLayoutLock();
  void BeginUpdate() { ++updateLock_; }
  void EndUpdate();
  bool LayoutFromDataset() const { return layoutFromDataset_; }
  // The vertical scroll bar, kept as state.
  int32_t VertScrollMin() const { return scrollMin_; }
  int32_t VertScrollMax() const { return scrollMax_; }
  int32_t VertScrollPage() const { return scrollPage_; }
  int32_t VertScrollPos() const { return scrollPos_; }

  // ---- reached from the columns, the link and the bookmarks -------------------------------
  void ColumnChanged(TColumn* column);
  void InvalidateFooter();
  void InvalidateIndicator();
  void SelectShowingColumn();
  void LayoutChangedFromDataset();
  // The link writes the editor's text into the selected field; the grid's
  // own link hears of no change it writes itself.
  virtual void UpdateFieldText();
  void FocusField(TField& field);

  // ---- virtual operations, in slot order -----------------------------------------------------
  // After the selection state of the current row changed.
  virtual void VirtualHook() {}
  // Before and after the link's buffer count is set.
  virtual void RowCountUpdating() {}
  // The row-height pass, after the rows were counted: rows keep the default height here.
  virtual void UpdateRowHeights() {}
  // Completes typed text: the lookup's search field, else OnEditLookupValue.
  virtual void EditLookupValue(const std::string& text, std::vector<std::string>& values);
  virtual void RecordChanged(TField* field);
  // The current row followed the dataset's record (arrow keys, clicks, code).
  virtual void CurrentRowMoved(int32_t /*from*/, int32_t /*to*/) {}
  virtual void DrawFooterCell(const TRect& rect, TColumn* column);
  virtual void DataChanged();
  virtual void DefineFieldMap();
  virtual bool HighlightCell(int32_t dataCol, int32_t dataRow, TGridDrawState state, const std::string& text);
  virtual void LayoutChanged();
  virtual void LinkActive(bool active);
  virtual void ViewRefreshDone() {}
  virtual void Scroll(int32_t distance);
  virtual void SetColumnAttributes();

  // ---- dynamic operations ---------------------------------------------------------------------
  virtual void CellClick(TColumn& column);
  virtual void ColEnter();
  virtual void ColExit();
  virtual void EditButtonClick();
  virtual void TitleClick(TColumn& column);
  // For a nested dataset field: shows its floating sub-grid, made on first
  // need, at screen point at (else at the current cell's bottom right).
  virtual void ShowPopupEditor(TColumn& column, std::optional<TPoint> at = std::nullopt);
  const std::vector<std::unique_ptr<TFloatingSubGrid>>& FloatingSubGrids() const { return floating_; }

  std::string GetEditText(int32_t col, int32_t row) override;
  void SetEditText(int32_t col, int32_t row, const std::string& value) override;
  // The record at a buffered data row (0-based) becomes active while fn runs.
  template <class Fn>
  void AtBufferRow(int32_t dataRow, Fn fn);

  TNotifyEvent OnColEnter, OnColExit, OnColumnsRebuilt, OnEditButtonClick;
  // The focus left the grid and its in-place editor.
  TNotifyEvent OnExit;
  TColumnEvent OnCellClick, OnTitleClick, OnColumnMoved;
  TDrawColumnCellEvent OnDrawColumnCell;
  TEditLookupValueEvent OnEditLookupValue;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomHLGrid");
    TCustomGrid::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state) override;
  void BoundsChanged() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  bool SelectCell(int32_t col, int32_t row) override;
  std::unique_ptr<TInplaceEdit> CreateEditor() override;
  bool CanEditShow() const override;
  bool CanEditModify() override;
  void PlaceEditor(TInplaceEdit& editor, const TRect& cell) override;
  void FocusLeft() override {
    if (OnExit) OnExit(*this);
  }
  virtual std::unique_ptr<THLGridColumns> CreateColumns() { return std::make_unique<THLGridColumns>(this); }
  // A descendant's constructor takes its own column collection (the base's
  // constructor cannot reach the descendant's CreateColumns).
  void RecreateColumns() { columns_ = CreateColumns(); }
  // A new grid of this grid's class, for a floating sub-grid.
  virtual std::unique_ptr<TCustomHLGrid> CreateSubGrid() { return std::make_unique<TCustomHLGrid>(); }
  void DblClick() override;
  // Writes text clipped to rect at dx from the aligned edge, dy from the top.
  void WriteText(TCanvas& canvas, const TRect& rect, int32_t dx, int32_t dy, const std::string& text,
                 TAlignment alignment);
  // Asks the message-dialog routine; true for OK.
  virtual bool ConfirmDelete(const std::string& question);
  // The text a data cell shows for the active record: the field's display text.
  virtual std::string CellText(TColumn& column, TField* field);
  // How a data cell of the active record looks: it comes with the column's
  // colours, and here a highlighted cell takes the highlight colours.
  struct TCellLook {
    TColor Back, Fore;
    bool Raised = false;  // framed with raised edges, as fixed cells are
  };
  virtual void DataCellLook(TColumn& column, int32_t dataRow, bool highlighted, TCellLook& look);

 private:
  friend class THLGridInplaceEdit;
  // Leaving the grid (CMExit): an inserted record left untouched is
  // cancelled with dgCancelOnExit, else the editor's text goes into its
  // field; a failure brings the focus back to the cell and passes on.
  void ExitGrid();
  void InternalLayout();
  void SyncColumnsWithMap();
  void UpdateTitleHeights();
  // Under neither lock: the row count from the rows that fit above the footer band.
  void UpdateRowCount();
  void RecomputeRowCount();
  void UpdateActive();
  void UpdateScrollBar();
  int32_t BufferedRows();
  bool DatasetWritable();
  void DrawIndicatorCell(int32_t dataRow, const TRect& rect);
  void DrawTitleCell(int32_t dataCol, const TRect& rect);
  void DrawDataCell(int32_t dataCol, int32_t dataRow, const TRect& rect, TGridDrawState state);
  void PaintFooter();
  void MoveBy(int32_t distance, TShiftState shift);
  // The record shown in that grid row becomes the current one.
  void MoveToRow(int32_t row);
  void ClearSelection();
  void DeleteSelected();
  void DeferLayout();
  // The sub-grid's look follows this grid's; its window is as wide as its columns.
  void FloatSubGrid(TFloatingSubGrid& floating, TPoint at);

  std::unique_ptr<THLGridColumns> columns_;
  TGridDataLink link_{*this};
  TBookmarkList bookmarks_{*this};
  std::vector<TColumn*> visibleColumns_;
  TCanvasFont font_, titleFont_;
  THLGridOptions options_ = 0;
  int32_t footerRows_ = 1;
  TColor footerColor_ = clBtnFace;
  TColor fixedColor_ = clBtnFace;
  TColor titleColor_ = clNone;
  int32_t titleOffset_ = 0, indicatorOffset_ = 1;
  int32_t layoutLock_ = 0, updateLock_ = 0;
  bool readOnly_ = false;
  bool layoutFromDataset_ = false;
  bool layoutQueued_ = false;
  std::string editText_;
  TBookmark selectionAnchor_;
  bool selecting_ = false;
  int32_t selectedRow_ = -1;
  int32_t scrollMin_ = 0, scrollMax_ = 0, scrollPage_ = 0, scrollPos_ = 0;
  std::unique_ptr<TDeviceContext> measure_;
  bool ownMeasure_ = false;  // measure_ was set by SetMeasureContext
  std::unordered_map<std::string, int32_t> textWidths_;  // by font and text, on a context set here
  std::vector<std::unique_ptr<TFloatingSubGrid>> floating_;
};

template <class Fn>
void TCustomHLGrid::AtBufferRow(int32_t dataRow, Fn fn) {
  int32_t saved = link_.ActiveRecord();
  link_.SetActiveRecord(dataRow);
  try {
    fn();
  } catch (...) {
    link_.SetActiveRecord(saved);
    throw;
  }
  link_.SetActiveRecord(saved);
}

}  // namespace kuv
