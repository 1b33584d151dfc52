// Column filters: per field the checked values of its column menu. The
// filters of all columns make one expression over the view's ungrouped
// result; the grouping is then rebuilt from the rows that pass.
#include <algorithm>

#include "client/grids/column_menu.h"
#include "client/grids/db_grid_ex.h"
#include "client/methodviews/custom_method_view.h"
#include "platform/graphics/screen.h"
#include "platform/text/ansi_case.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/recordset_group.h"

namespace kuv {

namespace {

bool IsObjectField(TField& field) {
  return field.IsBlob() || field.DataType() == TFieldType::ftDataSet || field.DataType() == TFieldType::ftReference;
}

}  // namespace

// Null when the field has no item. The list owns the item; the pointer outlives a SetColumnFilter
// on the field, which moves the owning pointer and not the item, but not a ClearColumnFilter on it
// or ClearFilterItems.
TFilterItem* TDBGridEx::FindFilterItem(const std::string& name) {
  auto found = std::find_if(ColumnFilters.begin(), ColumnFilters.end(),
                            [&](const auto& item) { return AnsiSameText(item->FieldName, name); });
  return found == ColumnFilters.end() ? nullptr : found->get();
}

// The item goes to the end of the list even if it existed, since the order tells which filter was
// set last: with A and B filtered, setting A again gives B, A. Empty values keep the item but make
// it inactive. The result is its index, which is the last one.
int32_t TDBGridEx::SetColumnFilter(const std::string& name, const std::string& values) {
  auto found = std::find_if(ColumnFilters.begin(), ColumnFilters.end(),
                            [&](const auto& item) { return AnsiSameText(item->FieldName, name); });
  std::unique_ptr<TFilterItem> item;
  if (found == ColumnFilters.end()) {
    item = std::make_unique<TFilterItem>(name);
  } else {
    item = std::move(*found);
    ColumnFilters.erase(found);
  }
  item->Values = values;
  item->Active = !values.empty();
  ColumnFilters.push_back(std::move(item));
  ApplyFilters(false, 0);
  return static_cast<int32_t>(ColumnFilters.size()) - 1;
}

void TDBGridEx::ClearColumnFilter(const std::string& name) {
  std::erase_if(ColumnFilters, [&](const auto& item) { return AnsiSameText(item->FieldName, name); });
  // All cached value lists go, because removing a filter can make another one the last. With A and
  // B active, A's list was built from the rows passing the filters; once B is cleared, A's list
  // must come from all records.
  ApplyFilters(true, 0);
}

bool TDBGridEx::HasColumnFilter(const std::string& name) {
  const TFilterItem* item = FindFilterItem(name);
  return item && item->Active;
}

// Empties the list and no more: the filter on the view's result is set anew by ApplyFilters, in a
// mode other than 1.
void TDBGridEx::ClearFilterItems() { ColumnFilters.clear(); }

// The distinct values group the ungrouped result by the field alone. The
// field filtered last groups all records, so that its list still offers
// the values its filter hides.
TFilterItem& TDBGridEx::GetFilterItem(const std::string& name) {
  // Adds an inactive item, so that there is a place to cache the list; the lookup after it can
  // then not fail.
  if (!FindFilterItem(name)) SetColumnFilter(name, "");
  TFilterItem& item = *FindFilterItem(name);
  TkuvCustomMethodView* view = View();
  TkuvRecordset* result = view ? view->GetResultRecordset() : nullptr;
  if (!item.DistinctValues && result) {
    auto lastActive = std::find_if(ColumnFilters.rbegin(), ColumnFilters.rend(), [](const auto& i) { return i->Active; });
    TGroupOptions options;
    options.Columns = {item.FieldName};
    // If UF was filtered last, its list is grouped from all records and still offers RJ when just
    // SP is checked. A list for another field holds the values found in the rows that pass.
    options.IgnoreFilter = lastActive != ColumnFilters.rend() && lastActive->get() == &item;
    item.DistinctValues = Group(*result, options);
  }
  return item;
}

// Mode 0 filters and regroups, mode 1 just applies the collapse filter to existing groups, and
// another mode does both. The value list of the last active filter may stay, as it ignores the
// filter; the others depend on it and are dropped. With no active filter all are dropped.
void TDBGridEx::ApplyFilters(bool clearCaches, int32_t mode) {
  const std::string expression = ColumnFilterExpression(ColumnFilters);
  auto lastActive = std::find_if(ColumnFilters.rbegin(), ColumnFilters.rend(), [](const auto& i) { return i->Active; });
  for (const auto& item : ColumnFilters)
    if (clearCaches || lastActive == ColumnFilters.rend() || item.get() != lastActive->get()) item->DistinctValues.reset();
  TkuvCustomMethodView* view = View();
  if (!view) return;
  WithLayoutLock([&] {
    if (mode != 1) {
      // The ungrouped result is filtered; regrouping builds the groups from what passes.
      if (TkuvRecordset* result = view->GetResultRecordset()) SetFilter(*result, expression, true);
      // Without grouping, derived data left from earlier would stand in front of the filtered
      // result.
      if (GroupFields.empty()) view->ClearDerived();
    }
    if (GroupFields.empty()) return;
    if (mode != 1) GroupBy(GroupFields);
    if (mode != 0) ApplyCollapseFilter();
  });
}

// ---- the column menu ------------------------------------------------------------------------------

void TDBGridEx::OpenColumnMenu(int32_t column) {
  if (Options() & Opt(TDBGridExOption::dgeEditing)) return;
  if (column < 0 || column >= static_cast<int32_t>(VisibleColumns().size())) return;
  TField* field = VisibleColumns()[static_cast<size_t>(column)]->Field();
  TkuvCustomMethodView* view = View();
  TkuvRecordset* result = view ? view->GetResultRecordset() : nullptr;
  // The menu needs distinct values grouped from the ungrouped result, so a field that result
  // lacks, or one holding blobs or nested records, gets no menu.
  if (!field || IsObjectField(*field) || !result || result->FieldIndex(field->FieldName()) < 0) return;
  TCustomForm* form = GetParentForm(this);
  if (!form) return;  // nothing to drop down from
  // Must come before the new menu is stored, because the old one's end resets columnMenu_ and
  // menuColumn_.
  CloseColumnMenu();
  auto* menu = new TColumnMenu(*this, *field);
  columnMenu_ = menu;
  menuColumn_ = column;
  // Needs menuColumn_ set already, as DropButtonState reads it to draw the button pressed.
  RepaintTitles(field->FieldName());
  const TRect title = CellRect(DataToRawColumn(column), 0);
  TRect button = DropButtonRect(title);
  const TPoint topLeft = ClientToScreen({button.Left + 2, button.Top});
  const TPoint bottomRight = ClientToScreen({button.Right + 2, button.Bottom});
  menu->Popup(form, {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y},
              std::max(TColumnMenu::kMinWidth, title.Width()), Screen().Height / 2, false, false);
  // Filled once it has its size, so that the list shows as many rows as it can.
  menu->Open();
}

// The pointer is cleared by ColumnMenuDestroyed, not here. Deleting null does nothing, so this may
// be called with no menu open.
void TDBGridEx::CloseColumnMenu() { delete columnMenu_; }

void TDBGridEx::ColumnMenuDestroyed(TColumnMenu* menu) {
  // A menu that is no longer the current one must not reset the state of its successor.
  if (menu != columnMenu_) return;
  const std::string name = menu->FieldName();
  columnMenu_ = nullptr;
  menuColumn_ = -1;
  // A grid being destroyed is not asked to repaint.
  if (!(ComponentState() & csDestroying)) RepaintTitles(name);
}

// Compares positions among the shown columns, which is what menuColumn_ holds. The two bits are
// independent: a filtered column with its menu open has both.
int32_t TDBGridEx::DropButtonState(TColumn& column) {
  int32_t state = 0;
  const int32_t index = static_cast<int32_t>(
      std::find(VisibleColumns().begin(), VisibleColumns().end(), &column) - VisibleColumns().begin());
  if (columnMenu_ && index == menuColumn_) state |= kCellPressed;
  if (HasColumnFilter(column.FieldName())) state |= kCellFiltered;
  return state;
}

}  // namespace kuv
