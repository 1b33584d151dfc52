#pragma once
// TMDTableLayout: the table item of a report page ("base.table"): a list
// table or a cross table whose columns, row headers and measures are data
// items dropped into four areas (cols, rows, data, datacols), with a
// title, breaks between the header and the data rows, nine text styles,
// three band border styles, totals and conditions. It is a grid control in
// a body-table cell: the designer grid shows the table's structure with
// sample values; the page dataset and the renderer read the definition.
//
// The table counts references: whoever creates it takes the first one,
// and releasing the last one frees it.
//
// XML (the element is the body-table cell's "table"), in this order:
//   title                 TMDTableTitle
//   autowidth, headervisible, HorizontalPaging   "0"/"1"
//   MeasuresAxe, ShowTotals   ordinals
//   DistinctValues        "0"/"1"
//   margins               left, top, right, bottom
//   styles                ColsCap, Cols, Rows, OddRows, RowsCap, DataCap, Data, TotalCap, Total
//   border-styles         Header, Data, Footer (TMDBorderTableStyle)
//   breaks                one "break" per break (the column flow's form)
//   cols, rows, data, datacols   the areas' items
//   conditions            the filter conditions
// Reading: "autowidth", "MeasuresAxe" and "ShowTotals" read 0 when absent,
// "headervisible", "HorizontalPaging" and "DistinctValues" 1; absent
// styles, margins and title stay; absent lists read empty. StylesMode is
// not stored.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dimmod/md_condition.h"
#include "platform/controls/custom_grid.h"
#include "platform/values/variant.h"
#include "reports/items/tables/md_border_table_style.h"
#include "reports/items/tables/md_table_grid.h"
#include "reports/items/tables/md_table_layout_list.h"
#include "reports/items/tables/md_table_title.h"
#include "reports/model/md_custom_flow_layout.h"
#include "reports/model/md_drag_bridge.h"
#include "reports/model/md_interfaces.h"
#include "reports/model/md_page_item_control.h"
#include "reports/model/md_page_layout.h"
#include "reports/model/md_rect.h"

namespace kuv::Reports {

class TMDTableBreak;
class TMDSparklineDropArea;

// The nine text styles, by index.
enum TMDTableStyle : uint8_t {
  tsColsCap, tsCols, tsRowsCap, tsRows, tsDataCap, tsData, tsTotalCap, tsTotal, tsOddRows
};
inline constexpr int kTableStyleCount = 9;
// The bands of the border styles (and row kinds).
enum TMDTableBand : uint8_t { tbHeader, tbData, tbFooter };

// Where a dragged item goes: an area, the item it lies by (-1: none) and the side of it.
enum TMDDropSide : uint8_t { dsBefore, dsAfter, dsAbove, dsBelow };
struct TMDTableDropTarget {
  int32_t Area = acCols;
  int32_t Index = -1;
  TMDDropSide Side = dsAfter;
  // The position in the area's list.
  int32_t DropIndex() const { return (Side == dsBefore || Side == dsAbove) && Index != -1 ? Index : Index + 1; }
  friend bool operator==(const TMDTableDropTarget&, const TMDTableDropTarget&) = default;
};

// A column or row edge under the pointer: the column (row) it resizes.
struct TMDTableSizing {
  bool Column = true;
  int32_t Index = -1;
};

// The window message a table posts itself when a cell is selected.
inline constexpr uint32_t MD_TABLE_CELL_SELECTED = 1124;
// Kinds of dragged items that a table takes as measures.
inline bool IsTableMeasureKind(uint8_t kind) { return kind == 2 || kind == 7; }

class TMDTableLayout : public TMDPageItemControl<TMDTableLayout, TCustomGrid>,
                       public IMDSerializable,
                       public IMDDataItemDragSource,
                       public IMDDragable,
                       public IMDSelectionStyles,
                       public IMDLayoutStyles,
                       public IMDConditionalStyles,
                       public IMDDataAreaList {
 public:
  static constexpr int32_t kDefaultColWidth = 120;
  static constexpr int32_t kDefaultRowHeight = 18;
  static constexpr int32_t kMinRowHeight = 20;

  TMDTableLayout();
  ~TMDTableLayout() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return ++refCount_; }
  int32_t Release() override;
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  // Areas by code 2 to 5; other codes raise "Area not supported".
  TMDTableLayoutListEx& GetAreaList(int32_t code) const;
  TMDTableTitle& Title() const { return *title_; }
  TMDTextStyle& Style(TMDTableStyle index) const { return *styles_[index]; }
  TMDBorderTableStyle& GetBandBorderStyle(int32_t band) const;
  int32_t GetBreakCount() const { return static_cast<int32_t>(breaks_.size()); }
  TMDTableBreak& GetBreak(int32_t index) const;
  // A new break, a child of the table, placed after the others.
  TMDTableBreak& AddBreak();
  // Takes the break out of the list and lets it go; the layout follows.
  void DeleteBreak(TMDTableBreak& tableBreak);
  // Lists a break parented to the table (once).
  void AttachBreak(TMDTableBreak& tableBreak);
  TMDTableBreak* SelectedBreak() const { return selectedBreak_; }
  // The break that takes the focus is the selected one; the table's page
  // hears of it.
  void SelectBreak(TMDTableBreak* tableBreak);

  bool AutoWidth() const { return autoWidth_; }
  void SetAutoWidth(bool value);
  bool HeaderVisible() const { return headerVisible_; }
  void SetHeaderVisible(bool value);
  bool HorizontalPaging = true;
  TMeasuresAxe MeasuresAxe() const { return measuresAxe_; }
  void SetMeasuresAxe(TMeasuresAxe value);
  TShowTotals ShowTotals() const { return showTotals_; }
  void SetShowTotals(TShowTotals value);
  TMDTableStyleMode StylesMode() const { return stylesMode_; }
  void SetStylesMode(TMDTableStyleMode value);

  // The rules.
  bool HasTitle() const { return !title_->Text().empty(); }
  bool IsCrossTable() const { return GetAreaList(acRows).Count() > 0; }
  bool ShowsTotal(int32_t code, int32_t index) const;
  // ShowsTotal, but never for the last cols item.
  bool ShowsTotalAt(int32_t code, int32_t index) const;
  int32_t GetTotalRowCount() const;
  int32_t GetRowHeaderCount() const;
  int32_t GetMeasureRowCount() const;
  TMDTableShape Shape() const;

  // The designer grid.
  virtual void UpdateLayout();
  virtual TMDCellInfo GetCellInfo(int32_t col, int32_t row, int32_t sizing) const;
  // The sample text of an area's item.
  virtual std::string GetCellText(int32_t index, int32_t area) const;
  const TMDTableGrid& Grid() const { return grid_; }
  // The item of a cell of the last layout; none when the cell has none or
  // the area changed since.
  TMDTableLayoutItem* CellItem(const TMDCellInfo& info) const;
  const std::vector<int32_t>& TotalIndexes() const { return totalIndexes_; }
  // The natural width of a column and the height of a row (stored sizes).
  int32_t NaturalColWidth(int32_t col) const;
  int32_t NaturalRowHeight(int32_t row) const;
  void UpdateColWidths();
  void UpdateRowHeights();
  // The designer's resizes.
  void ResizeColumn(int32_t col, int32_t width);
  void ResizeRow(int32_t row, int32_t height);

  // Styles.
  TMDTextStyle* GetStyleFor(int32_t area, int32_t kind, bool odd, int32_t part) const;
  // The merged style of a cell; the same object every call.
  TMDTextStyle& GetCellStyle(const TMDConditionEvaluator* evaluator, int32_t area, bool odd, int32_t index,
                             int32_t part, int32_t kind);
  // The area style of an item: the style of its reference cell.
  TMDTextStyle* GetItemAreaStyle(const TMDTableLayoutListEx& area, int32_t index) const;
  TPoint GetItemReferenceCell(int32_t code, int32_t index) const;

  // Items.
  TMDTableLayoutItem& AddItem(const std::string& expression, const std::string& caption, int32_t code,
                              int32_t position);
  void DeleteItemsByExpression(const std::string& expression);
  // The layout item of the current cell (none for the title or an empty cell).
  TMDTableLayoutItem* GetSelectedLayoutItem() const;
  MDModel::TMDUniverse* GetUniverse() const;
  TMDPageLayout* GetPage() const { return page_.Page(); }
  bool Loading() const { return loading_; }

  // IMDPageItem (the rest is TMDPageItemControl's)
  // A table's parent item is its container item alone.
  IntfPtr<IMDPageItem> GetParentItem() override { return containerItem_; }
  std::string GetTypeCaption() override { return "tabela"; }
  std::string GetTypeName() override { return "table"; }
  uint8_t GetItemKind() override { return ikTable; }
  void Deselect() override;

  // IMDDataArea (the rest is TMDPageItemControl's)
  bool IsEmpty() override;
  // Copies of the items of the page's headers, then of the breaks, then
  // of the four areas.
  IntfPtr<IMDDataItemList> GetDataContext() override;
  int32_t GetDataItemListCount() override { return kTableAreaCount; }
  // The area of code index + 2.
  IntfPtr<IMDDataItemList> GetDataItemList(int32_t index) override;
  IntfPtr<IMDDataItem> GetSelectedDataItem() override;
  void DeleteSelected() override;

  // IMDDataAreaList: the breaks.
  IntfPtr<IMDDataArea> GetArea(int32_t index) override;
  int32_t GetAreaCount() override { return GetBreakCount(); }

  // IMDDataItemDragSource: the current cell's item.
  IntfPtr<IMDOInfo> GetDragInfo(int32_t index) override;
  void EndDrag(const std::string& expression, bool moved) override;

  // Design-time editing (md_table_layout_edit.cpp). The drop target of a
  // client point: with no cols item cols (a measure: data); otherwise the
  // item of the cell under the point, a dimension over no area, data or
  // datacols going before the last rows item, a measure over cols after
  // the last datacols item and over any other area but data after the last
  // data item.
  TMDTableDropTarget DropTargetAt(int32_t x, int32_t y, bool measure) const;
  // The target shown while a drag is over the table.
  const std::optional<TMDTableDropTarget>& ShownDropTarget() const { return dropTarget_; }
  // IMDDragable (screen coordinates).
  void DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) override;
  void DragDrop(IInterface* source, int32_t x, int32_t y) override;
  // The column or row edge within 4 pixels of a client point.
  std::optional<TMDTableSizing> SizingAt(int32_t x, int32_t y) const;
  // While a resize runs: the edge's position, where the screen's inverted line would be.
  std::optional<int32_t> ResizeLine() const;
  // The sparkline drop area of the current or hovered cell (none while no
  // sparkline cell was shown).
  TMDSparklineDropArea* SparklineArea() const { return sparklineArea_.get(); }
  // Shows the drop area of the cell's sparkline item over the page; hides
  // it for another cell.
  void ShowSparklineArea(int32_t col, int32_t row);
  void HideSparklineArea();

  // IMDSelectionStyles, IMDLayoutStyles
  IntfPtr<IMDStyleList> GetSelectionStyles() override;
  IntfPtr<IMDStyleList> GetLayoutStyles() override;

  // IMDConditionalStyles: of the current cell's layout item.
  void DeleteConditionalStyle(const std::string& name) override;
  IntfPtr<IMDBasicStyle> GetConditionalStyle(const std::string& name) override;
  // Raises "No selected item in AddConditionalStyle()" without one.
  IntfPtr<IMDBasicStyle> AddConditionalStyle(const std::string& name) override;
  IntfPtr<IMDStyleList> GetConditionalStyles() override;

  // IMDSerializable
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDTableLayout");
    TCustomGrid::AddClassNames(names);
  }
  void ParentChanged() override;
  void Notification(TComponent* component, TOperation operation) override;
  void BoundsChanged() override;
  void Paint() override;
  void DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state) override;
  bool SelectCell(int32_t col, int32_t row) override;
  void DoEnter() override;
  void DoExit() override;
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  void CreateStyles();
  void StyleChanged();
  void AreaChanged(TMDDataItemList& list, TMDCustomDataItem* item);
  void TitleChanged();
  // Relayout, row heights and, with widths, column widths; then repaint.
  void Relayout(bool widths);
  void ClearBreaks();
  void PlaceBreaks();
  void StoreColWidth(int32_t col, int32_t width);
  void AnnounceToPage(int32_t flag);
  void ReadContent(TXmlElement element);
  void ReadStyles(TXmlElement element);
  void WriteStyles(TXmlElement element) const;
  // Painting (md_table_layout_paint.cpp).
  void PaintEmpty();
  void PaintCellText(int32_t col, int32_t row, const TRect& rect, const TMDCellInfo& info);
  void PaintCellBorders(int32_t col, int32_t row, const TRect& rect, const TMDCellInfo& info);
  std::string CellDisplayText(int32_t col, int32_t row, const TMDCellInfo& info) const;
  std::string TotalRowText(int32_t col, int32_t row) const;
  bool ShowsDataColsCell(int32_t col, int32_t row, const TGridRect& region) const;
  void PaintDropMark(int32_t col, int32_t row, const TRect& rect);
  // Editing (md_table_layout_edit.cpp).
  void SetDropTarget(const std::optional<TMDTableDropTarget>& target);
  void InvalidateDropTarget();
  void PrepareAreasForDrop(int32_t targetArea, const std::string& expression, std::optional<TPoint>& dragged);
  void MoveAllItems(int32_t fromCode, int32_t toCode, std::optional<TPoint>& dragged);
  void MoveItem(TPoint from, const TMDTableDropTarget& target);
  void CellSelected();
  void SparklineSelected();

  std::unique_ptr<TMDTableLayoutListEx> areas_[kTableAreaCount];
  std::unique_ptr<TMDTableTitle> title_;
  std::vector<TMDTableBreak*> breaks_;  // child controls; the table holds a reference to each
  std::unique_ptr<TMDTextStyle> styles_[kTableStyleCount];
  std::unique_ptr<TMDBorderTableStyle> borderStyles_[3];
  bool autoWidth_ = true;
  bool headerVisible_ = true;
  TMeasuresAxe measuresAxe_ = maRows;
  TShowTotals showTotals_ = stBoth;
  TMDTableStyleMode stylesMode_ = tsmList;
  std::unique_ptr<TMDTextStyle> mergedStyle_;
  TMDTableShape shape_;  // what grid_ was laid out from
  TMDTableGrid grid_;
  std::vector<int32_t> totalIndexes_;
  TMDTableBreak* selectedBreak_ = nullptr;
  // Editing.
  std::optional<TMDTableDropTarget> dropTarget_;
  std::optional<TMDTableSizing> sizing_;  // the resize that runs
  int32_t sizingOffset_ = 0;               // the edge less the pointer at the press
  int32_t sizingPointer_ = 0;              // the pointer's position across the edge
  TMDDragStarter drag_;
  std::unique_ptr<TMDSparklineDropArea> sparklineArea_;  // parented to the page's parent
  IntfPtr<IMDDataItem> sparklineObject_;  // the item the area shows, kept while it does
  IntfPtr<IMDDataItem> selectedObject_;   // the current cell's item when last shown
  bool loading_ = false;
  bool layingOut_ = false;
  int32_t refCount_ = 0;
  TMDPageTracker page_;
};

}  // namespace kuv::Reports
