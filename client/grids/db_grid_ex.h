#pragma once
// TDBGridEx: the system's data grid. Over the grid base it maps its own
// options onto the base's, draws memo texts, has the selection and
// alternating-row effects of the toolkit's grid, a popup menu of column and
// layout commands, an optional grouping panel, and over a method view a
// multi-column sort cycled by title clicks, totals of the numeric fields in
// the footers, check marks in the indicator column and an edit condition
// per field. Every cell is painted by the control's painter (parts "cell",
// "group", "dropbutton", "border") from the state it reads through
// IGridCellData, into the thread's back buffer and copied onto the grid
// (db_grid_ex_paint.cpp). Blob fields whose definition names a record type
// show pictures that the process-wide lookup resolver finds for the row's
// link parameters (db_grid_ex_images.cpp).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/grids/custom_hl_grid.h"
#include "client/grids/filter_item.h"
#include "client/grids/group_item.h"
#include "client/ui/drag_manager.h"
#include "platform/values/display_locale.h"
#include "client/ui/pal_grid.h"

namespace kuv {

class TAsyncLookupResolver;
class TColumnEx;
class TColumnMenu;
class TMethodViewCustomizer;
struct IDocument;
struct IRegistry;
class TGridImageCache;
class TKUVSymbolDefs;
struct IImage;
struct IImageManager;
class TkuvCustomMethodView;
class TkuvRecordset;
class TDBGridGrouppingPanel;
class TDBGridSelectionPanel;
struct TDBGridPanelItem;
class TMenuItem;
class TPopupMenu;

enum class TDBGridExOption : uint8_t {
  dgeTitles,
  dgeRowSizing,
  dgeColSizing,
  dgeEditing,
  dgeRowSelect,
  dgeProportionalColResize,
  dgeColClick,
  dgeAlwaysShowEditor,
  dgeMultiSelect,
  dgeFooter,
  dgeShowFocus,
  dgeHideSelection,
};
using TDBGridExOptions = uint32_t;
constexpr TDBGridExOptions Opt(TDBGridExOption option) { return 1u << static_cast<uint8_t>(option); }

// Titles, columns filling the width in proportion, the footer and the focused cell's frame.
constexpr TDBGridExOptions kDBGridExDefaultOptions =
    Opt(TDBGridExOption::dgeTitles) | Opt(TDBGridExOption::dgeProportionalColResize) |
    Opt(TDBGridExOption::dgeFooter) | Opt(TDBGridExOption::dgeShowFocus);

enum class TgedmMemo : uint8_t { gedmNo, gedmYes };
enum class TgedgGraphic : uint8_t { gedgNo, gedgAdjust };

// The footer colour of a new data grid.
TColor DBGridExFooterColor();

// Private messages of the grid: the current column, or row, changed (WParam:
// the new one in the high and the old one in the low 16 bits).
constexpr uint32_t kMsgGridColChanged = 0xB22B;
constexpr uint32_t kMsgGridRowChanged = 0xB22C;
// Above this many records totals wait for "Calcular Totais".
constexpr int32_t kTotalsRecordLimit = 1500;

// Where a column dragged from source lands when dropped on target's left or
// right half (data column indexes).
int32_t DroppedColumnIndex(int32_t source, int32_t target, bool rightHalf);
// The footer text of a sum of a numeric field of type letter "N" or "M",
// in the column's display format when it has one, in the reader's separators.
std::string TotalText(char type, double sum, TNumberSeparators separators, const std::string& displayFormat = {});

class TDBGridEx : public TCustomHLGrid {
 public:
  // The timer that turns the progress picture and looks again at pending pictures.
  static constexpr uintptr_t kProgressTimer = 1;
  static constexpr uint32_t kProgressMs = 100;
  // While a title is hot, the timer that notices the cursor has left the grid.
  static constexpr uintptr_t kHotTitleTimer = 2;
  static constexpr uint32_t kHotTitleMs = 50;
  // While a dragged title is near the left or right edge, the timer that scrolls the columns.
  static constexpr uintptr_t kAutoScrollTimer = 3;
  static constexpr uint32_t kAutoScrollMs = 400;

  explicit TDBGridEx(TAsyncLookupResolver* resolver = nullptr);
  ~TDBGridEx() override;

  TDBGridExOptions Options() const { return exOptions_; }
  void SetOptions(TDBGridExOptions options);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  bool CanSaveColumnsOrder() const { return canSaveColumnsOrder_; }
  void SetCanSaveColumnsOrder(bool value);
  TgedmMemo DrawMemo = TgedmMemo::gedmYes;
  TgedgGraphic DrawGraphic = TgedgGraphic::gedgAdjust;
  palgrid::TSelectionEffect& SelectionEffect() { return selectionEffect_; }
  void SetSelectionEffect(const palgrid::TSelectionEffect& effect);
  palgrid::TRowsEffect& RowsEffect() { return rowsEffect_; }
  void SetRowsEffect(const palgrid::TRowsEffect& effect);
  TPopupMenu& PopupMenu() { return *popupMenu_; }
  TMenuItem& SaveColumnsItem() { return *saveItem_; }
  TMenuItem& RevertColumnsItem() { return *revertItem_; }
  bool AdvancedConfig() const { return advancedConfig_; }
  void SetAdvancedConfig(bool value);
  TMenuItem& MenuItem(int32_t index);
  // Setting a panel unbinds the previous one and binds the new one.
  TDBGridGrouppingPanel* GrouppingPanel() const { return grouppingPanel_; }
  void SetGrouppingPanel(TDBGridGrouppingPanel* panel);
  // Refilled whenever a row's check mark changes.
  TDBGridSelectionPanel* SelectionPanel() const { return selectionPanel_; }
  void SetSelectionPanel(TDBGridSelectionPanel* panel);
  void VirtualHook() override;
  bool GetInterface(const TGUID& iid, void** obj) override;

  // ---- over a method view --------------------------------------------------------------------
  // The method view shown, or nullptr.
  TkuvCustomMethodView* View() const;
  // Sort entries in key order: a field name, followed by " desc" when descending.
  std::vector<std::string> SortFields;
  // Group fields, the outermost first; they lead the sort keys.
  std::vector<std::string> GroupFields;
  // The grouping state of a group field (nullptr when it has none).
  TGroupItem* GroupItem(const std::string& name);
  void SortBy(const std::vector<std::string>& entries);
  void SetColumnSort(const std::string& name, bool descending);
  // The title click: none, ascending (the last key), descending (in place), none.
  void CycleColumnSort(const std::string& name);
  // The sort entries in the order of the visible columns, when they differ.
  void SortByVisibleOrder();
  // The last sums, one per result field.
  std::vector<double> Totals;
  // Sums the "N" and "M" fields over the view's current records, unless
  // there are more than kTotalsRecordLimit of them and force is off: then
  // the sums stay 0 and the footers empty until forced.
  void CalcTotals(bool force);
  void UpdateFooters();
  // Asked per record while summing; include comes preset true.
  std::function<void(TDBGridEx& sender, TkuvRecordset& data, bool& include)> OnCalcTotals;
  std::function<void(TDBGridEx& sender)> OnChangedRowCheck, OnBeforeExport, OnAfterExport;
  std::function<void(TDBGridEx& sender, int32_t col, int32_t row, bool& canSelect)> OnSelectCell;
  // The user moves a column by its title onto another's left or right half.
  void DropColumn(int32_t source, int32_t target, bool rightHalf);
  // Groups the view's rows by fields, the outermost first (none: no
  // grouping); the grouped fields' columns and "_level" are hidden. Fields
  // still grouped keep their collapsed groups.
  void SetGroupFields(std::vector<std::string> fields);
  void GroupBy(const std::vector<std::string>& fields) { SetGroupFields(fields); }
  // Adds the field as the innermost group when it is not grouped yet, and regroups.
  void AddGroupField(const std::string& name);
  // Collapses the current group row's group, or expands it.
  void ToggleGroup();
  bool IsGrouped();
  bool IsGroupRow();
  int32_t GroupLevel();
  // Hides the details of the collapsed groups.
  void ApplyCollapseFilter();
  // ---- column filters (db_grid_ex_filters.cpp) -------------------------------------------------
  // By field, in the order their filters were last set.
  std::vector<std::unique_ptr<TFilterItem>> ColumnFilters;
  // Stores the field's values (none: inactive), moves its item last and
  // re-applies the filters; answers the item's index.
  int32_t SetColumnFilter(const std::string& name, const std::string& values);
  void ClearColumnFilter(const std::string& name);
  bool HasColumnFilter(const std::string& name);
  // The field's item (made inactive when missing) with its distinct values built.
  TFilterItem& GetFilterItem(const std::string& name);
  void ClearFilterItems();
  // Mode 0 filters the ungrouped rows by the column filters and regroups;
  // mode 1 applies only the collapse filter.
  void ApplyFilters(bool clearCaches, int32_t mode);
  // The open column menu, or nullptr.
  TColumnMenu* ColumnMenu() const { return columnMenu_; }
  // The data column whose menu is open, or -1.
  int32_t MenuColumn() const { return menuColumn_; }
  // Frees the open menu.
  void CloseColumnMenu();
  // The menu tells its end: the grid forgets it and repaints its title.
  void ColumnMenuDestroyed(TColumnMenu* menu);

  // Paints a grouping-panel item as the painter's "group" part, with state's flags.
  void DrawGroupPanelItem(TCanvas& canvas, const TDBGridPanelItem& item, int32_t state);

  // ---- column drags ------------------------------------------------------------------------------
  // The grid column whose title was pressed, or -1.
  int32_t MouseDownColumn() const { return mouseDownColumn_; }
  // The field of the pressed title, or nullptr.
  TField* MouseDownField();
  // The title a drag would drop on (grid column, -1 none), and on which half.
  int32_t DropTarget() const { return dropTarget_; }
  bool DropOnRight() const { return dropRight_; }
  // -1 or 1 while the columns scroll under a dragged title, else 0.
  int32_t AutoScrollDirection() const { return autoScroll_; }
  bool Dragging() const { return drag_.Dragging(); }

  // Counted: while held the window is not painted; the last end repaints it whole.
  void BeginRedraw();
  void EndRedraw();
  // Runs fn inside the redraw lock, released also when fn fails.
  template <class Fn>
  void WithRedrawLock(Fn fn);
  // Runs fn inside the layout lock, released also when fn fails.
  template <class Fn>
  void WithLayoutLock(Fn fn);
  bool RedrawLocked() const { return redrawLock_ > 0; }
  bool AllChecked() const { return allChecked_; }

  // The view finished an execution.
  void ViewRefreshDone() override;

  // ---- painting --------------------------------------------------------------------------------
  // The cell being painted, as the painter reads it; its colours are reset after each cell.
  struct TCellPaint {
    int32_t Col = -1;  // the data column
    int32_t Row = -1;  // the grid row of a fixed cell; -1 for data cells
    TRect Rect;        // in back-buffer coordinates
    int32_t State = 0;
    int32_t GroupLevel = -1;
    std::string PanelText;  // a grouping-panel item's caption
    bool Outside = false;   // painting the blank areas beyond the cells
    bool Highlighted = false;
    TColor ForeColor = clNone, BackColor = clNone;
  };
  const TCellPaint& CellPaint() const { return paint_; }
  // What IGridCellData answers for the painted cell.
  TCanvasFont PaintedFont();
  int32_t PaintedCellKind();
  int32_t PaintedAlignment();
  std::string PaintedText();
  // A title's menu button: its right 15 pixels without the last row and column.
  static TRect DropButtonRect(const TRect& title);
  std::function<void(TDBGridEx& sender, int32_t dataCol, int32_t dataRow, int32_t state, bool& highlighted,
                     TColor& foreColor, TColor& backColor)>
      OnChangeDrawing;
  // The column's own drawing; clearing doDefault tells the grid it drew the cell.
  std::function<void(TDBGridEx& sender, const TRect& rect, int32_t dataCol, TColumn& column, TGridDrawState state,
                     bool& doDefault)>
      OnCustomDrawCell;
  // Asks OnCustomDrawCell for the painted cell; true when it drew it.
  bool CustomDrawCell();
  // The value of a field in the current row, or in the current record of
  // the view's result while row heights are measured.
  Variant GetFieldValue(const std::string& name);
  // Sizes the shown rows to the HTML-subset text of their columns.
  void UpdateRowHeights() override;

  // ---- pictures ----------------------------------------------------------------------------------
  // The transaction that names a field's values, or "" (a fixed list names none).
  static std::string LookupTransaction(TField& field);
  bool IsImageField(TField& field);
  // The record type's name and one value per definition of the type (the
  // link parameters filled from the current row); false without definitions.
  bool GetImageKey(TField& field, std::string& typeName, std::vector<Variant>& values);
  size_t CachedImageCount() const;
  // Pictures decoded so far.
  size_t ImageLoadCount() const { return imageLoads_; }
  int32_t ProgressCounter() const { return progressCounter_; }
  void ImageProgressTick();

  // ---- column layouts (db_grid_ex_layouts.cpp) ------------------------------------------------
  // Per transaction the grid keeps a layout of its fields (visible, order,
  // width, captions, flags) in the settings registry of the document that
  // holds it, merged over three levels (application, group, user); on top
  // of it the columns as the user arranged them while the grid lives.
  bool NoCustomCFG = false;
  // The layout also keeps the result structure.
  bool StoreStructure = false;
  std::function<void(TDBGridEx& sender)> OnCustomizationApplied;
  struct TAvFieldInfo {
    std::string Name, Label;
  };
  // The fields the layout lists as visible by definition, in layout order.
  std::vector<TAvFieldInfo> FieldList;
  struct TConfigFieldsGrid {
    std::string FieldName;
    int32_t Index = 0;
    int32_t Width = 0;
  };
  // The columns as the user last arranged them (empty: not taken).
  std::vector<TConfigFieldsGrid> ColumnSnapshot;
  // The first field definitions the grid saw.
  const TKUVSymbolDefs* SavedStructure() const { return savedStructure_.get(); }
  virtual void ApplyCustomization();
  virtual void SaveUserLayout();
  virtual void ShowAdvancedSettings();
  virtual void GetLayoutKeySuffix(std::string& suffix);
  virtual void RevertLayout();
  virtual void ConfigureScreen();
  virtual void RememberColumns();
  // The registry of the enclosing document's container, else of the
  // nearest holder of one; nullptr when none.
  IntfPtr<IRegistry> GetLayoutRegistry();
  // Drops the column menu down under the title's drop button (a data column).
  virtual void OpenColumnMenu(int32_t column);
  // Writes the view's rows to a spreadsheet the user names.
  virtual void ExportToExcel();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDBGridEx");
    TCustomHLGrid::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  // Every cell is copied whole from the cell buffer.
  bool CellsCoverTheirRects() const override { return true; }
  void DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state) override;
  void DrawFooterCell(const TRect& rect, TColumn* column) override;
  void PaintBorder() override;
  std::unique_ptr<THLGridColumns> CreateColumns() override;
  void DataChanged() override;
  void RecordChanged(TField* field) override;
  // The footers follow a committed cell before its row is posted.
  void UpdateFieldText() override;
  void LayoutChanged() override;
  void LinkActive(bool active) override;
  // With dgeProportionalColResize the columns fill the client width in the proportions of their widths.
  void SetColumnAttributes() override;
  void BoundsChanged() override;
  bool CanEditShow() const override;
  bool SelectCell(int32_t col, int32_t row) override;
  // The selection effect colours highlighted cells (raised when beveled); the
  // rows effect gives odd and even records their colours where the column has none of its own.
  void DataCellLook(TColumn& column, int32_t dataRow, bool highlighted, TCellLook& look) override;
  void CurrentRowMoved(int32_t from, int32_t to) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  // Column drags, told by the drag manager (CM_DRAG): the grid is their
  // source, and the target of its own titles and of its grouping panel's items.
  void DoStartDrag();
  std::unique_ptr<TCustomImageList> GetDragImages();
  void DragOver(TControl* source, TPoint at, TDragState state, bool& accept);
  void DragDrop(TControl* source);
  std::unique_ptr<TCustomHLGrid> CreateSubGrid() override { return std::make_unique<TDBGridEx>(&resolver_); }

 private:
  TAsyncLookupResolver& resolver_;
  TDBGridExOptions exOptions_ = kDBGridExDefaultOptions;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  bool canSaveColumnsOrder_ = false;
  palgrid::TSelectionEffect selectionEffect_;
  palgrid::TRowsEffect rowsEffect_;
  std::unique_ptr<TPopupMenu> popupMenu_;
  TMenuItem* saveItem_ = nullptr;
  TMenuItem* revertItem_ = nullptr;
  TMenuItem* advancedItem_ = nullptr;
  bool advancedConfig_ = true;
  void BuildPopupMenu();
  // The fields the "Colunas" submenu lists, in order.
  std::vector<std::string> ColumnMenuFields();
  void TitleSortClick(int32_t dataCol);
  void FollowSizedRow();
  void FitColumns();
  // The drop-down memo editor below the current cell.
  void OpenMemoEditor(TField& field);
  void RepaintChanged(uint32_t msg, uintptr_t change);
  // Posts msg with the new index in the high and the old in the low 16 bits, when they differ.
  void PostCellChange(uint32_t msg, int32_t now, int32_t was);
  void FillColumnsItem();
  bool CanEditField(TField& field) const;
  void ToggleCheck(int32_t row);
  template <class Fn>
  void WithControlsOff(Fn change);
  // Runs fn with the grid's canvas drawing on dc.
  template <class Fn>
  void WithCanvasOn(TDeviceContext& dc, Fn fn);
  void CheckAll(bool checked);
  void CheckGroupDetails(bool checked);
  // A press at x on the current group row falls in its toggle area.
  bool PressTogglesGroup(int32_t x);
  // Appends the fields of the group-field role to the grouping and regroups.
  void AutomaticGrouping();
  void RepaintTitles(const std::string& fieldName);
  // Whether the last sums were taken; they show only then.
  bool totalsTaken_ = false;
  int32_t redrawLock_ = 0;
  bool allChecked_ = false;
  int32_t mouseDownColumn_ = -1;
  bool dropButtonHit_ = false;
  // ---- column drags (db_grid_ex_drag.cpp) ----
  void DragMessage(TDragRec& rec);
  void SetDropTarget(int32_t target, bool right, int32_t direction);
  void AutoScrollTick();
  void InvalidateTitle(int32_t col);
  // Shows or hides the column of a field.
  void ShowFieldColumn(const std::string& name, bool shown);
  // The panel's field goes back to the grid as a column placed against the target's (names copied: relayouts free columns).
  void DropGroupField(std::string name, std::string targetName, bool right);
  TDragManager drag_;
  int32_t dropTarget_ = -1;
  bool dropRight_ = false;
  int32_t autoScroll_ = 0;
  bool rowsFrozen_ = false;
  TDBGridGrouppingPanel* grouppingPanel_ = nullptr;
  TDBGridSelectionPanel* selectionPanel_ = nullptr;
  // By upper-cased field name.
  std::map<std::string, TGroupItem> groupItems_;
  bool grouping_ = false;
  // ---- column filters ----
  TFilterItem* FindFilterItem(const std::string& name);
  // The drop button's own flags: its menu is open, its column is filtered.
  int32_t DropButtonState(TColumn& column);
  // It frees itself when it closes.
  TColumnMenu* columnMenu_ = nullptr;
  int32_t menuColumn_ = -1;
  // ---- column layouts ----
  // The first parent that is a document.
  IntfPtr<IDocument> FindDocument();
  bool IsPassThrough();
  // A store of the view's layout for the level (mode 0 merged, 1 that level alone).
  std::unique_ptr<TMethodViewCustomizer> LayoutStore(IntfPtr<IRegistry> registry, int32_t level, uint8_t mode,
                                                     uint8_t kind);
  // The definitions less the ones invisible by definition, as the store's structure.
  void GiveStructure(TMethodViewCustomizer& store, const TKUVCustomSymbolDefs& defs);
  void ApplyStoredLayout(TMethodViewCustomizer& store);
  void ApplyColumnSnapshot();
  // Runs the outside dialog; true when it answered true.
  bool RunLayoutDialog(const std::string& suffix, bool storeStructure, bool withList);
  std::unique_ptr<TKUVSymbolDefs> savedStructure_;
  bool reverting_ = false;
  // ---- painting (db_grid_ex_paint.cpp) ----
  void DrawFixedCell(int32_t col, int32_t row, const TRect& rect);
  void DrawDataCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state);
  void DrawGroupCell(int32_t col, const TRect& rect);
  void PaintBeyondCells();
  // The cells of a row are painted side by side into the cell buffer, each
  // at (0, 0) under a buffer origin at its x on the grid, and copied onto
  // the grid together: one copy per row instead of one per cell. BufferCell
  // answers the rectangle to paint a cell of rect's place and the given size
  // in, first copying what is held when the cell does not continue it.
  TRect BufferCell(const TRect& rect, int32_t width, int32_t height);
  void CopyBufferedRow();
  void DrawCellContent(TColumn& column);
  // The colours OnChangeDrawing left to the painter come from the column and the effects.
  bool ApplyCellLook(TColumn& column, int32_t dataRow);
  // The looked-up names of the record's fields: the resolved name, else the key while it is asked.
  std::string LookupText(TField& field);
  void PaintPart(TDeviceContext& buffer, const char* part, const TRect& rect);
  void ResetColors();
  TColumn* PaintedColumn();
  bool ShowsSelection();
  bool NeedsRowHeights();
  int32_t ContentHeight(TColumnEx& column, int32_t width);
  IntfPtr<IInterface> cellData_;
  // The painter while Paint runs.
  IntfPtr<IPainter> painter_;
  IntfPtr<IControl> adapter_;
  TCellPaint paint_;
  int32_t lastVisibleRight_ = -1;
  // The grid area whose cells wait in the cell buffer (empty: none), and
  // whether cells wait for the rest of their row (only while Paint runs).
  TRect bufferedRow_;
  bool batchingRows_ = false;
  // The cell buffer while a part or a cell's content is painted into it.
  TDeviceContext* buffer_ = nullptr;
  int32_t hotColumn_ = -1;
  void HotTitleTick();
  bool measuring_ = false;
  bool imagesPending_ = false;
  bool namesPending_ = false;
  // ---- pictures (db_grid_ex_images.cpp) ----
  void DrawImage(TField& field);
  IImageManager* GetImageManager();
  bool VisibleImageColumns();
  std::unique_ptr<TGridImageCache> imageCache_;
  // The definitions of each record type asked for; none for an unknown type.
  std::map<std::string, std::unique_ptr<TKUVSymbolDefs>> recordTypes_;
  IntfPtr<IImageManager> imageManager_;
  int32_t progressCounter_ = 0;
  size_t imageLoads_ = 0;
  bool progressRunning_ = false;
};

// Runs fn, then end, also when fn fails.
template <class Fn, class End>
void RunThen(Fn fn, End end) {
  try {
    fn();
  } catch (...) {
    end();
    throw;
  }
  end();
}

template <class Fn>
void TDBGridEx::WithRedrawLock(Fn fn) {
  BeginRedraw();
  RunThen(fn, [this] { EndRedraw(); });
}

template <class Fn>
void TDBGridEx::WithLayoutLock(Fn fn) {
  BeginLayout();
  RunThen(fn, [this] { EndLayout(); });
}

template <class Fn>
void TDBGridEx::WithCanvasOn(TDeviceContext& dc, Fn fn) {
  TDeviceContext* saved = Canvas().Handle();
  Canvas().SetHandle(&dc);
  RunThen(fn, [&] { Canvas().SetHandle(saved); });
}

}  // namespace kuv
