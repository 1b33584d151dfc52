/*
 * Shows a query's answer in a grid and lets columns be dragged between tables. When data arrives,
 * the grid rebuilds its columns and calls back into LayoutColumns, which replaces them with one
 * column for each visible field, in the order of the query's members. The data items are the
 * lasting description of the columns: a drop inserts an item, a removal deletes one, and both then
 * prepare the query anew. Fields and items are matched by result field name.
 */
#include "reports/dashboards/items/dash_table_view.h"

#include <algorithm>

#include "client/grids/column_ex.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_universe.h"
#include "platform/data/data_source.h"
#include "platform/text/ansi_case.h"
#include "reports/dashboards/items/dash_grid.h"
#include "reports/dashboards/items/dash_notebook_page.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/model/md_object_info.h"
#include "reports/model/md_page_item_info.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"

namespace kuv::Reports {

namespace {

// The data item that produces the field, ignoring case.
TMDCustomDataItem* ItemOfField(TMDDataItemList& items, const std::string& fieldName) {
  // If two items share a result field name, the first one wins.
  for (int i = 0; i < items.Count(); ++i)
    if (SameTextAscii(items.Item(i)->GetResultFieldName(), fieldName)) return items.Item(i);
  return nullptr;
}

// What a column moved from another table stands for: the expression of the
// data item that produced it there. A field no table item produced stands
// for itself.
std::string MovedExpression(TControl* source, const std::string& fieldName) {
  // The drag source is the grid, so its table is the parent. A null source or a parent of another
  // kind falls through to the field name.
  if (auto* table = dynamic_cast<TMDODashTableView*>(source ? source->Parent() : nullptr))
    if (TMDCustomDataItem* item = ItemOfField(table->Items(), fieldName)) return item->GetExpression();
  return fieldName;
}

// A number reads as its item says, else as the universe formats its
// expression ("15.250,50"), rather than in the view's plain decimals.
void KeepDisplayFormat(TField& field, TMDCustomDataItem* item, MDModel::TMDUniverse* universe) {
  if (!field.IsNumeric() || !item) return;
  std::string format = item->GetDisplayFormat();
  if (format.empty() && universe) {
    MDModel::TExprInfo info;
    universe->CheckExpression(item->GetExpression(), info);
    format = info.DisplayFormat;
  }
  // With no format from either side the field keeps the one it came with.
  if (!format.empty()) field.DisplayFormat = format;
}

}  // namespace

// A blob takes the full width and wraps only when it is a memo. Other columns get 4 more than
// their default: a default of kMaxColumnWidth - 4 just fits without wrapping, and one more is cut
// to the maximum and wraps.
TDashColumnWidth DashColumnWidth(bool blob, bool memo, int32_t defaultWidth) {
  const int32_t max = TMDODashTableView::kMaxColumnWidth;
  if (blob) return {max, memo};
  const int32_t width = defaultWidth + 4;
  return width > max ? TDashColumnWidth{max, true} : TDashColumnWidth{width, false};
}

TMDODashTableView::TMDODashTableView(TComponent* owner)
    : TMDODashDataView(owner), source_(std::make_unique<TDataSource>()) {
  TCanvasFont font = Font();
  font.Name = "Segoe UI";
  SetFont(font);
  source_->SetDataSet(&QueryView());
  grid_ = Own(std::make_unique<TMDODashGrid>());
  grid_->SetParent(this);
  grid_->SetAlign(TAlign::alClient);
  grid_->SetBorderStyle(TBorderStyle::bsNone);
  grid_->SetOptions((grid_->Options() | Opt(TDBGridExOption::dgeColSizing) | Opt(TDBGridExOption::dgeFooter)) &
                    ~Opt(TDBGridExOption::dgeProportionalColResize));
  grid_->SetCanSaveColumnsOrder(true);
  grid_->SetAdvancedConfig(false);
  grid_->SetDataSource(source_.get());
  grid_->OnDblClick = [this](TControl*) { ChooseAction(); };
  grid_->OnEnter = [this](TControl*) { GridEntered(); };
  grid_->OnMouseMove = [this](TControl*, TShiftState, int32_t x, int32_t y) {
    if (TMDODashboard* dashboard = GetDashboard()) dashboard->ForwardMouseMove(*grid_, x, y);
  };
  // Rebuilding discards the grid's own choice of columns, so the table's layout hangs on this
  // callback and not on a single call after loading.
  grid_->OnColumnsRebuilt = [this](TCustomHLGrid&) { LayoutColumns(); };
  grid_->OnColumnDropped = [this](TControl* source, int32_t, int32_t index) { ColumnDropped(source, index); };
  grid_->OnDragDone = [this](TMDODashGrid&, const std::string& fieldName, int32_t) { ColumnRemoved(fieldName); };
}

// Members are destroyed before the base class part, so source_ would be gone while the grid could
// still point at it; the grid is disconnected first.
TMDODashTableView::~TMDODashTableView() {
  Destroying();
  grid_->SetDataSource(nullptr);
}

// Acts only for a table placed directly on a notebook page: entering the grid then selects this
// item in the page's layout.
void TMDODashTableView::GridEntered() {
  auto* page = dynamic_cast<TMDODashNotebookPage*>(Parent());
  TMDPageLayout* holder = page ? page->GetParentPage() : nullptr;
  if (holder) holder->SelectPageItemChain(*holder, ComponentAs<IMDPageItem>(this).get(), 0);
}

// Columns

std::vector<TField*> TMDODashTableView::VisibleFields() {
  std::vector<TField*> fields;
  for (int m = 0; m < Query().GetMemberCount(); ++m)
    if (TField* field = QueryView().FindField(Query().GetMember(m).ColumnName); field && field->Visible)
      fields.push_back(field);
  return fields;
}

bool TMDODashTableView::IsFieldEditable(const std::string& fieldName) {
  const TMDCustomDataItem* item = ItemOfField(Items(), fieldName);
  // A field without a data item counts as editable, so one such visible field is enough for
  // DataArrived to switch editing on.
  return !item || item->Editable;
}

void TMDODashTableView::LayoutColumns() {
  // Without fields the columns stay as they are.
  if (QueryView().FieldCount() == 0) return;
  THLGridColumns& columns = grid_->Columns();
  columns.BeginUpdate();
  try {
    columns.Clear();
    for (TField* field : VisibleFields()) {
      TColumn& column = columns.Add();
      // The format goes onto the field before the column takes the field, and the default width is
      // asked for only after that.
      KeepDisplayFormat(*field, ItemOfField(Items(), field->FieldName()), GetUniverse());
      column.SetField(field);
      column.Title().SetCaption(field->DisplayLabel());
      column.SetReadOnly(!IsFieldEditable(field->FieldName()));
      const TDashColumnWidth width =
          DashColumnWidth(field->IsBlob(), field->DataType() == TFieldType::ftMemo, column.DefaultWidth());
      column.SetWidth(width.Width);
      if (auto* wide = dynamic_cast<TColumnEx*>(&column)) wide->SetAutoHeight(width.Wraps);
    }
  } catch (...) {
    // Every BeginUpdate needs its EndUpdate, also when a column raises halfway.
    columns.EndUpdate();
    throw;
  }
  columns.EndUpdate();
}

// The grid edits when a column will; the option is set before the columns
// are rebuilt, while the grid's own list of columns is still whole.
void TMDODashTableView::DataArrived() {
  TMDODashDataView::DataArrived();
  const std::vector<TField*> fields = VisibleFields();
  if (std::any_of(fields.begin(), fields.end(), [this](TField* f) { return IsFieldEditable(f->FieldName()); }))
    grid_->SetOptions(grid_->Options() | Opt(TDBGridExOption::dgeEditing));
  // RebuildColumns leads to LayoutColumns, which clears the columns, so the customization has to
  // be applied after it or it would be lost.
  grid_->WithLayoutLock([this] {
    grid_->Columns().RebuildColumns();
    grid_->ApplyCustomization();
  });
}

// Columns moved between tables

void TMDODashTableView::ColumnDropped(TControl* source, int32_t index) {
  IntfPtr<IMDPageItemInfo> info;
  if (!GetPageItemInfoIntf(source, info, true)) return;
  const IntfPtr<IMDOInfo> field = info->GetDragInfo(0);
  if (!field) return;
  const std::string fieldName = field->GetName();
  const std::string caption = field->GetCaption();
  // The drop position is forced into the list: with three items, -1 inserts at 0 and 7 appends at
  // 3.
  TMDCustomDataItem& item = *Items().InsertNew(std::clamp(index, 0, Items().Count()));
  item.SetExpression(MovedExpression(source, fieldName));
  item.Visible = true;
  if (MDModel::TMDUniverse* universe = GetUniverse()) {
    TExprInfo exprInfo;
    universe->CheckExpression(item.GetExpression(), exprInfo);
    item.SetExprInfo(exprInfo);
  }
  if (!caption.empty()) item.SetCaption(caption);
  TMDODashPanel::Prepare();
  // The source is told last, because MovedExpression needs the source table's item to be there
  // still when it looks up the expression.
  info->EndDrag(fieldName, true);
}

void TMDODashTableView::ColumnRemoved(const std::string& fieldName) {
  TMDCustomDataItem* item = ItemOfField(Items(), fieldName);
  // A field that no item produced has nothing to delete, so neither the query nor the layout is
  // touched.
  if (!item) return;
  Items().Delete(item->IndexInList());
  TMDODashPanel::Prepare();
  AlignControls();
}

// XML

void TMDODashTableView::SaveToXML(TXmlElement element) {
  TMDODashDataView::SaveToXML(element);
  Items().SaveToXML(element.AppendElement("items"));
}

void TMDODashTableView::LoadFromXML(TXmlElement element) {
  // Items are read before the data view's content, although they are written after it; they are
  // found by name. Without an "items" element the present list is kept.
  if (const TXmlElement items = FindChildElement(element, "items")) Items().LoadFromXML(items);
  TMDODashDataView::LoadFromXML(element);
}

}  // namespace kuv::Reports
