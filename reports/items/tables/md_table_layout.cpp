/*
 * Ties a report table's areas, title, breaks and settings to the designer grid that shows them.
 * Changes in the areas and the title arrive through callbacks and, like most setters, end in
 * Relayout, which does nothing while the table is loading. The counting rules work from the areas'
 * current contents, and Shape gathers their results as the description of a grid. Selection is
 * either the current cell's item or a break; the page is told when it moves to another item, and
 * again when an edit may have changed what the selected table shows.
 */
#include "reports/items/tables/md_table_layout.h"

#include <algorithm>

#include "dimmod/md_measure_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "reports/items/tables/md_sparkline_drop_area.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_object_info.h"
#include "reports/model/md_sample_text.h"

namespace kuv::Reports {

TMDTableLayout::TMDTableLayout()
    : title_(std::make_unique<TMDTableTitle>()),
      mergedStyle_(std::make_unique<TMDTextStyle>()) {
  for (int32_t code = acCols; code <= acDataCols; ++code) {
    auto& area = areas_[code - acCols];
    area = std::make_unique<TMDTableLayoutListEx>(code);
    // A change of the list carries no item, a change within an item does; AreaChanged reselects on
    // the page only for the second kind.
    area->OnChange = [this](TMDDataItemList& list) { AreaChanged(list, nullptr); };
    area->OnItemChanged = [this](TMDCustomDataItem& item) { AreaChanged(*item.Owner(), &item); };
  }
  TCanvasFont font = Font();
  font.Name = "Tahoma";
  SetFont(font);
  SetScrollBars(TScrollStyle::ssNone);
  SetBorderWidth(0);
  SetFixedCols(0);
  SetFixedRows(0);
  SetColCount(1);
  SetRowCount(1);
  SetDefaultColWidth(kDefaultColWidth);
  SetDefaultRowHeight(kDefaultRowHeight);
  TControl::SetBounds(Left(), Top(), Width(), 20);
  // The styles have to exist before the title can take its style from tsColsCap.
  CreateStyles();
  title_->SetStyle(*styles_[tsColsCap]);
  title_->SetAlignment(taCenter);
  title_->Height = 24;
  // Hooked up after the title has its style, alignment and height, so that this setup does not
  // start a layout.
  title_->OnChange = [this](TMDTableTitle&) { TitleChanged(); };
  margins_->OnChange = [this](TMDRect&) {
    if (TMDPageLayout* page = GetPage()) page->RelayoutPageChain(*page);
  };
}

TMDTableLayout::~TMDTableLayout() {
  Destroying();
  page_.Leave(*this);
  // These callbacks capture the table, so they are cut before anything is released; a late change
  // would otherwise call into a half-destroyed table.
  title_->OnChange = nullptr;
  margins_->OnChange = nullptr;
  for (auto& area : areas_) area->OnChange = nullptr, area->OnItemChanged = nullptr;
  for (auto& style : styles_) style->OnChange = nullptr;
  for (auto& style : borderStyles_) style->OnChange = nullptr;
  ClearBreaks();
  containerItem_.reset();
  renderContext_.reset();
}

int32_t TMDTableLayout::QueryInterface(const TGUID& iid, void** obj) {
  return QueryFor<TMDTableLayout, IMDDataArea, IMDPageItem, IMDSerializable, IMDDataItemDragSource, IMDDragable,
                  IMDSelectionStyles, IMDLayoutStyles, IMDConditionalStyles, IMDDataAreaList>(this, iid, obj);
}

int32_t TMDTableLayout::Release() {
  const int32_t count = --refCount_;
  // The csDestroying test keeps references taken and dropped during destruction from deleting the
  // table a second time.
  if (count == 0 && (ComponentState() & csDestroying) == 0) delete this;
  return count;
}

TMDTableLayoutListEx& TMDTableLayout::GetAreaList(int32_t code) const {
  if (code < acCols || code > acDataCols) throw Exception("Area not supported");
  return *areas_[code - acCols];
}

TMDBorderTableStyle& TMDTableLayout::GetBandBorderStyle(int32_t band) const {
  if (band < tbHeader || band > tbFooter) RaiseListIndexError(band);
  return *borderStyles_[band];
}

// Page.

void TMDTableLayout::ParentChanged() {
  TMDPageLayout* page = dynamic_cast<TMDPageLayout*>(Parent());
  // Follow is called with null too when the new parent is not a page; the steps after it need a
  // page.
  page_.Follow(*this, page);
  if (!page) return;
  page->AddItem(this);
  // The universe comes from the page, so items that were added without one are checked against it
  // now.
  for (const auto& area : areas_) CheckDataItemExpressions(area.get(), page->GetUniverse());
}

void TMDTableLayout::Notification(TComponent* component, TOperation operation) {
  TCustomGrid::Notification(component, operation);
  page_.Notified(component, operation);
}

MDModel::TMDUniverse* TMDTableLayout::GetUniverse() const {
  TMDPageLayout* page = GetPage();
  return page ? page->GetUniverse() : nullptr;
}

void TMDTableLayout::AnnounceToPage(int32_t flag) {
  if (TMDPageLayout* page = GetPage()) page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(this), flag);
}

void TMDTableLayout::Deselect() {
  selectedBreak_ = nullptr;
  Invalidate();
}

void TMDTableLayout::DoEnter() {
  selectedBreak_ = nullptr;
  // Forgets the item last shown, so the current cell's item counts as new after the focus returns.
  selectedObject_.reset();
  AnnounceToPage(1);
}

bool TMDTableLayout::SelectCell(int32_t col, int32_t row) {
  if (sparklineArea_) sparklineArea_->SetHasSelection(false);
  const bool titleBefore = HasTitle() && Row() == 0, titleAfter = HasTitle() && row == 0;
  // Col and Row still give the old cell here. Only Area and Index are compared, so moving from the
  // caption of a column to its data cell, which is the same item, does not announce the table to
  // the page again.
  const TMDCellInfo before = GetCellInfo(Col(), Row(), 0), after = GetCellInfo(col, row, 0);
  selectedBreak_ = nullptr;
  if (titleBefore != titleAfter) InvalidateRow(0);
  const bool changed = before.Area != after.Area || before.Index != after.Index;
  if (TMDPageLayout* page = GetPage(); page && changed) page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(this), 1);
  CellSelected();
  return true;
}

// Breaks.

TMDTableBreak& TMDTableLayout::GetBreak(int32_t index) const {
  if (index < 0 || index >= GetBreakCount()) RaiseListIndexError(index);
  return *breaks_[static_cast<size_t>(index)];
}

TMDTableBreak& TMDTableLayout::AddBreak() {
  auto* tableBreak = new TMDTableBreak;
  // Keeps the break alive during the setup; afterwards the reference taken by AttachBreak does.
  const IntfPtr<IMDDataArea> hold(static_cast<IMDDataArea*>(tableBreak));
  tableBreak->SetEmptyText("Arraste e solte aqui para criar uma quebra na tabela");
  tableBreak->OnResize = [this](TControl*) {
    // Resizes that the table causes while placing its breaks must not start another round of row
    // heights.
    if (!layingOut_) UpdateRowHeights();
  };
  tableBreak->SetParent(this);  // the table lists it and holds it (AttachBreak)
  Relayout(false);
  return *tableBreak;
}

void TMDTableLayout::AttachBreak(TMDTableBreak& tableBreak) {
  // One entry and one reference per break, however often it is attached, so that a single Release
  // balances it.
  if (std::find(breaks_.begin(), breaks_.end(), &tableBreak) != breaks_.end()) return;
  breaks_.push_back(&tableBreak);
  tableBreak.AddRef();
}

// The list's reference is the last one: letting it go frees the break.
void TMDTableLayout::DeleteBreak(TMDTableBreak& tableBreak) {
  // A break that is not listed is left alone, since the list holds no reference to give up.
  if (std::find(breaks_.begin(), breaks_.end(), &tableBreak) == breaks_.end()) return;
  std::erase(breaks_, &tableBreak);
  if (selectedBreak_ == &tableBreak) selectedBreak_ = nullptr;
  // The list and the selection have dropped the pointer by now; the break may be gone after this
  // call.
  tableBreak.Release();
  Relayout(false);
}

void TMDTableLayout::ClearBreaks() {
  selectedBreak_ = nullptr;
  // The list is emptied before the first Release, so whatever a release sets off finds no break
  // that is about to go.
  const std::vector<TMDTableBreak*> breaks = std::move(breaks_);
  breaks_.clear();
  for (TMDTableBreak* tableBreak : breaks) tableBreak->Release();
}

void TMDTableLayout::SelectBreak(TMDTableBreak* tableBreak) {
  selectedBreak_ = tableBreak;
  // Null only clears the selection; the page hears nothing.
  if (TMDPageLayout* page = GetPage(); page && tableBreak)
    page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(tableBreak), 1);
}

IntfPtr<IMDDataArea> TMDTableLayout::GetArea(int32_t index) {
  return IntfPtr<IMDDataArea>(static_cast<IMDDataArea*>(&GetBreak(index)));
}

// Settings.

void TMDTableLayout::SetAutoWidth(bool value) {
  autoWidth_ = value;
  // Switching it off keeps the widths as they are.
  if (value) UpdateColWidths();
}

void TMDTableLayout::SetHeaderVisible(bool value) {
  headerVisible_ = value;
  Invalidate();
}

void TMDTableLayout::SetStylesMode(TMDTableStyleMode value) {
  // Neither this mode nor the header's visibility is part of Shape, so a repaint is enough.
  stylesMode_ = value;
  Invalidate();
}

void TMDTableLayout::SetMeasuresAxe(TMeasuresAxe value) {
  if (value == measuresAxe_) return;
  measuresAxe_ = value;
  Relayout(false);
}

void TMDTableLayout::SetShowTotals(TShowTotals value) {
  if (value == showTotals_) return;
  showTotals_ = value;
  // Total columns can come or go with this setting, so the column widths are worked out again.
  Relayout(true);
}

// Rules.

bool TMDTableLayout::ShowsTotal(int32_t code, int32_t index) const {
  if (code == acRows) return index == 0;
  if (code != acCols) return false;
  const TMDTableLayoutListEx& cols = GetAreaList(acCols);
  if (index < 0 || index >= cols.Count()) return false;
  const TMDShowTotalType type = cols.Item(index)->GetShowTotals();
  if (IsCrossTable()) return type == sttAuto || type == sttShow;
  // In a list table an automatic total belongs to the first cols item alone. Three automatic cols
  // items give one total here, but three in a cross table.
  return type == sttShow || (index == 0 && type == sttAuto);
}

bool TMDTableLayout::ShowsTotalAt(int32_t code, int32_t index) const {
  // GetTotalRowCount asks ShowsTotal instead, so a single automatic cols item still gets its total
  // row although this returns false for it.
  if (code == acCols && index == GetAreaList(acCols).Count() - 1) return false;
  return ShowsTotal(code, index);
}

int32_t TMDTableLayout::GetTotalRowCount() const {
  if (showTotals_ != stBoth && showTotals_ != stRows) return 0;
  const int32_t data = GetAreaList(acData).Count();
  if (data + GetAreaList(acDataCols).Count() == 0) return 0;
  // With measures down, each total takes a row per measure: 3 totals of 2 measures make 6 rows,
  // but 3 with measures across. The minimum of 1 serves a cross table that has datacols items and
  // no data item.
  const int32_t perTotal = IsCrossTable() && measuresAxe_ == maRows ? std::max(1, data) : 1;
  int32_t rows = 0;
  for (int32_t i = 0; i < GetAreaList(acCols).Count(); ++i)
    if (ShowsTotal(acCols, i)) rows += perTotal;
  return rows;
}

namespace {

// Leaves out the rows area, whose items are counted separately as header rows.
bool AnyPlainItem(const TMDTableLayout& table) {
  return table.GetAreaList(acCols).Count() + table.GetAreaList(acDataCols).Count() +
             table.GetAreaList(acData).Count() > 0;
}

}  // namespace

int32_t TMDTableLayout::GetRowHeaderCount() const {
  const int32_t rows = GetAreaList(acRows).Count();
  // Measures across need one more header row for their captions, so 1 rows item gives 2. A list
  // table has a single header row, an empty table none.
  if (rows > 0) return rows + (measuresAxe_ == maCols ? 1 : 0);
  return AnyPlainItem(*this) ? 1 : 0;
}

int32_t TMDTableLayout::GetMeasureRowCount() const {
  // This is 0 for a cross table with measures down and no data item.
  if (IsCrossTable() && measuresAxe_ == maRows) return GetAreaList(acData).Count();
  return AnyPlainItem(*this) ? 1 : 0;
}

// A copy by value: a grid laid out from it can still be read with the counts it was made from
// after the areas change.
TMDTableShape TMDTableLayout::Shape() const {
  TMDTableShape shape;
  shape.Cols = GetAreaList(acCols).Count();
  shape.DataCols = GetAreaList(acDataCols).Count();
  shape.Rows = GetAreaList(acRows).Count();
  shape.Data = GetAreaList(acData).Count();
  shape.HeaderRows = GetRowHeaderCount();
  shape.MeasureRows = GetMeasureRowCount();
  shape.TotalRows = GetTotalRowCount();
  shape.Title = HasTitle();
  shape.Breaks = GetBreakCount();
  shape.Axe = measuresAxe_;
  shape.ShowTotals = showTotals_;
  return shape;
}

bool TMDTableLayout::IsEmpty() {
  // Title and breaks do not count; a table with only those is empty.
  for (const auto& area : areas_)
    if (area->Count() > 0) return false;
  return true;
}

// Items.

TMDTableLayoutItem& TMDTableLayout::AddItem(const std::string& expression, const std::string& caption, int32_t code,
                                            int32_t position) {
  // An unsupported code raises here, before an update is open that would have to be closed.
  TMDTableLayoutListEx& area = GetAreaList(code);
  area.BeginUpdate();
  TMDTableLayoutItem* item;
  try {
    // A negative position appends.
    item = static_cast<TMDTableLayoutItem*>(area.InsertNew(position < 0 ? area.Count() : position));
    item->SetAllSizes(kDefaultColWidth, kDefaultRowHeight);
    item->SetExpression(expression);
    MDModel::TMDUniverse* universe = GetUniverse();
    // Cols and rows items are always looked up; a data or datacols item only when its expression
    // is a known measure. Without a page there is no universe, so such an item takes the other
    // branch.
    const bool described = code == acCols || code == acRows || (universe && universe->Measures->FindMeasure(expression));
    if (described) {
      CheckDataItemExpression(static_cast<IMDDataItem*>(item), universe);
    } else {
      TExprInfo info = item->GetExprInfo();
      // Marks the unknown expression as an 8-byte float of kind 2, one of the kinds
      // IsTableMeasureKind accepts.
      info.Kind = 2;
      info.DataType = ftFloat;
      info.Size = 8;
      item->SetExprInfo(info);
    }
    // Set last, so a given caption replaces one that the check may have filled in, and an empty
    // one leaves it alone.
    if (!caption.empty()) item->SetCaption(caption);
  } catch (...) {
    // BeginUpdate must be matched on the failing path as well, or the area would stay in its
    // update.
    area.EndUpdate();
    throw;
  }
  area.EndUpdate();
  Relayout(false);
  return *item;
}

void TMDTableLayout::DeleteItemsByExpression(const std::string& expression) {
  for (int32_t code : {acRows, acCols, acDataCols, acData}) GetAreaList(code).RemoveByExpression(expression);
  Relayout(true);
  // The selected item may be among those removed, so a selected table is announced again.
  if (TMDPageLayout* page = GetPage(); page && page->GetSelectedItem().get() == static_cast<IMDPageItem*>(this))
    AnnounceToPage(1);
}

TMDTableLayoutItem* TMDTableLayout::GetSelectedLayoutItem() const {
  return CellItem(GetCellInfo(Col(), Row(), 0));
}

IntfPtr<IMDDataItem> TMDTableLayout::GetSelectedDataItem() {
  // A selected break takes precedence over the grid's current cell.
  if (selectedBreak_) return selectedBreak_->GetSelectedDataItem();
  return IntfPtr<IMDDataItem>(GetSelectedLayoutItem());
}

void TMDTableLayout::DeleteSelected() {
  TMDTableLayoutItem* item = GetSelectedLayoutItem();
  if (!item) return;
  // Removal may drop the list's reference; this one keeps the item alive until the function ends.
  const IntfPtr<IMDDataItem> keep(item);
  item->Owner()->Remove(item);
  Relayout(true);
  if (TMDPageLayout* page = GetPage(); page && page->GetSelectedItem().get() == static_cast<IMDPageItem*>(this))
    AnnounceToPage(1);
}

IntfPtr<IMDDataItemList> TMDTableLayout::GetDataItemList(int32_t index) {
  return IntfPtr<IMDDataItemList>(&GetAreaList(index + acCols));
}

IntfPtr<IMDDataItemList> TMDTableLayout::GetDataContext() {
  auto* context = new TMDDataItemList(false, true);
  // Owned before anything is copied, so a copy that throws does not leak the list.
  const IntfPtr<IMDDataItemList> result(context);
  CopyHeaderItems(GetPage(), *context);
  for (TMDTableBreak* tableBreak : breaks_) CopyItems(*context, tableBreak->Items());
  for (const auto& area : areas_) CopyItems(*context, *area);
  return result;
}

std::string TMDTableLayout::GetCellText(int32_t index, int32_t area) const {
  TMDTableLayoutListEx& list = GetAreaList(area);
  // The -1 of a cell without an item gives an empty text, while an unsupported area raises in the
  // line above.
  if (index < 0 || index >= list.Count()) return {};
  return SampleDataItemText(*list.GetTableItem(index));
}

IntfPtr<IMDOInfo> TMDTableLayout::GetDragInfo(int32_t) {
  TMDTableLayoutItem* item = GetSelectedLayoutItem();
  if (!item) return {};
  return NewMDOInfo(item->GetExprInfo().Kind, item->GetExpression(), item->GetCaption());
}

void TMDTableLayout::EndDrag(const std::string& expression, bool moved) {
  // A drag that only copied leaves the source items in place.
  if (moved) DeleteItemsByExpression(expression);
}

// Changes.

void TMDTableLayout::AreaChanged(TMDDataItemList&, TMDCustomDataItem* item) {
  if (loading_) return;
  // The item is null for additions and removals, which lay the table out without reselecting.
  if (TMDPageLayout* page = GetPage(); page && item && page->GetSelectedItem().get() == static_cast<IMDPageItem*>(this))
    page->ReselectItem(*page);
  Relayout(false);
}

void TMDTableLayout::TitleChanged() {
  if (!loading_) Relayout(false);
}

void TMDTableLayout::StyleChanged() {
  if (loading_) return;
  // Styles do not enter Shape, so the grid stays and is only repainted; a selected table is
  // announced again so that its page sees the new style.
  Invalidate();
  if (TMDPageLayout* page = GetPage(); page && page->GetSelectedItem().get() == static_cast<IMDPageItem*>(this))
    AnnounceToPage(1);
}

void TMDTableLayout::Relayout(bool widths) {
  // Content that is half read must not be laid out at each change.
  if (loading_) return;
  UpdateLayout();
  // Widths come after the layout because they belong to the columns it has just set up.
  if (widths) UpdateColWidths();
}

}  // namespace kuv::Reports
