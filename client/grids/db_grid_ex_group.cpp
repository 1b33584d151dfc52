// Grouping the data grid's rows: the method view builds a grouped recordset
// in which each group starts with a group row ("_level" set to its depth);
// the grid hides the group fields' columns and "_level", keeps the collapsed
// groups of each group field, and hides their details with a filter over
// the grouped recordset that looks each detail row's key up among them.
#include <algorithm>

#include "client/grids/collapsed_groups.h"
#include "client/grids/db_grid_ex.h"
#include "client/grids/db_grid_panels.h"
#include "client/methodviews/method_view.h"
#include "client/ui/back_buffer.h"
#include "client/ui/grid_cell_painter.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// The cross-table role of a field the rows are grouped by when they come.
constexpr uint8_t kGroupFieldRole = 4;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return AnsiSameText(n, name); });
}

}  // namespace

TGroupItem* TDBGridEx::GroupItem(const std::string& name) {
  auto found = groupItems_.find(AnsiUpperCase(name));
  return found == groupItems_.end() ? nullptr : &found->second;
}

bool TDBGridEx::IsGrouped() {
  TDataSet* dataSet = DataLink().DataSet();
  return dataSet && dataSet->FindField(kTreeLevelField) != nullptr;
}

bool TDBGridEx::IsGroupRow() {
  if (!IsGrouped()) return false;
  TField* level = DataLink().DataSet()->FindField(kTreeLevelField);
  return DataLink().DataSet()->Active() && !level->IsNull();
}

int32_t TDBGridEx::GroupLevel() { return IsGroupRow() ? DataLink().DataSet()->FieldByName(kTreeLevelField).AsInteger() : -1; }

// The view is closed before the first grouping, so that it reopens with its
// "_level" field. It reopens outside the layout lock: the lock would keep
// the grid's columns on the fields that closing freed.
void TDBGridEx::SetGroupFields(std::vector<std::string> fields) {
  TkuvCustomMethodView* view = View();
  if (!view || !view->Active()) return;
  const bool wasGrouping = std::exchange(grouping_, true);
  RunThen(
      [&] {
        if (fields.empty() == IsGrouped()) view->Close();
        view->GroupTree(fields, static_cast<int32_t>(fields.size()) - 1);
        std::map<std::string, TGroupItem> items;
        for (const std::string& name : fields) {
          auto kept = groupItems_.find(AnsiUpperCase(name));
          items[AnsiUpperCase(name)] = kept == groupItems_.end() ? TGroupItem{} : std::move(kept->second);
        }
        groupItems_ = std::move(items);
        GroupFields = std::move(fields);
        WithLayoutLock([&] {
          for (const std::string& name : GroupFields) ShowFieldColumn(name, false);
          if (IsGrouped()) ShowFieldColumn(kTreeLevelField, false);
        });
      },
      [&] { grouping_ = wasGrouping; });
  if (grouppingPanel_) grouppingPanel_->FillItems();
}

void TDBGridEx::AddGroupField(const std::string& name) {
  if (!Contains(GroupFields, name)) GroupFields.push_back(name);
  GroupBy(GroupFields);
}

void TDBGridEx::AutomaticGrouping() {
  auto* view = dynamic_cast<TkuvMethodView*>(View());
  if (grouping_ || !view || !view->GetResultRecordset()) return;
  TkuvRecordset& result = *view->GetResultRecordset();
  for (int32_t i = 0; i < result.FieldCount(); ++i) {
    const TKUVSymbolDef& def = result.FieldDef(i);
    if (def.CubeRole == kGroupFieldRole && !Contains(GroupFields, def.Name())) GroupFields.push_back(def.Name());
  }
  GroupBy(GroupFields);
}

void TDBGridEx::ToggleGroup() {
  const int32_t level = GroupLevel();
  if (level < 0 || level >= static_cast<int32_t>(GroupFields.size())) return;
  TDataSet& dataSet = *DataLink().DataSet();
  std::vector<std::string> keyNames(GroupFields.begin(), GroupFields.begin() + level + 1);
  std::vector<Variant> values;
  for (const std::string& name : keyNames) values.push_back(dataSet.FieldByName(name).AsVariant());
  groupItems_[AnsiUpperCase(GroupFields[static_cast<size_t>(level)])].Toggle(std::move(keyNames), values);
  ApplyCollapseFilter();
}

// Left of the group row's indentation, measured from the first data column.
bool TDBGridEx::PressTogglesGroup(int32_t x) {
  const int32_t level = GroupLevel();
  if (level < 0) return false;
  const int32_t firstData = CellRect(std::max(LeftCol(), IndicatorOffset()), Row()).Left;
  return x >= firstData && x < firstData + (level + 1) * kGroupIndent;
}

void TDBGridEx::ApplyCollapseFilter() {
  TkuvCustomMethodView* view = View();
  if (!view) return;
  std::vector<const TGroupItem*> items;
  for (const std::string& name : GroupFields)
    if (const TGroupItem* item = GroupItem(name)) items.push_back(item);
  const TCollapsedGroups collapsed(items);
  TkuvRecordset* rows = view->GetRecordset();
  WithLayoutLock([&] {
    if (collapsed.Empty() || !rows)
      view->FilterRows("", true);
    else
      view->FilterRows(collapsed.Test(*rows), true);
  });
}

void TDBGridEx::DrawGroupPanelItem(TCanvas& canvas, const TDBGridPanelItem& item, int32_t state) {
  const TRect rect{0, 0, item.Bounds.Width(), item.Bounds.Height()};
  if (rect.Right <= 0 || rect.Bottom <= 0) return;
  const TCellPaint saved = paint_;
  paint_.PanelText = item.Caption;
  paint_.GroupLevel = 0;
  paint_.Col = paint_.Row = -1;
  paint_.State = state;
  paint_.Rect = rect;
  TCairoDC& buffer = GrowBackBuffer(rect.Right, rect.Bottom);
  RunThen([&] { PaintPart(buffer, "group", rect); }, [&] { paint_ = saved; });
  canvas.Handle()->CopyRect(buffer, rect, {item.Bounds.Left, item.Bounds.Top});
}

}  // namespace kuv
