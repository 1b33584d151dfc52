/*
 * Places a cube's dimensions on axes and answers the cell where a column member meets a row
 * member. Cell brings the axes up to date, joins the field names and values of both members, takes
 * the slice's level for those fields and looks up the row in it. Level pointers are cached per
 * pair of member depths, and the cache is dropped when an axis reports a change or the slice is
 * replaced. Updates and refreshes nest by counters, and only the outermost end does the work.
 */
#include "reports/dashboards/cube/view.h"

#include "platform/text/ansi_case.h"
#include "server/common/recordops/recordset_group.h"
#include "server/common/recordops/recordset_locate.h"

namespace kuv {

TkuvView::TkuvView(TkuvCube& cube, TkuvSlice* slice) : cube_(&cube) {
  SetSlice(slice);
  AddAxis();
  AddAxis();
}

TkuvView::~TkuvView() {
  axes_.clear();
  if (owns_slice_) delete slice_;
  cube_->ForgetView(*this);
}

void TkuvView::SetSlice(TkuvSlice* slice) {
  // The held slice passed in again must return here: an owned one would otherwise be deleted and
  // then stored again.
  if (slice && slice == slice_) return;
  if (owns_slice_) delete slice_;
  owns_slice_ = slice == nullptr;
  slice_ = slice ? slice : new TkuvSlice(*cube_);
  if (owns_slice_ && filter_) slice_->SetFilter(filter_.get());
  ResetLevelCache();
}

TkuvAxis& TkuvView::AddAxis() {
  axes_.push_back(std::make_unique<TkuvAxis>(*this));
  axes_.back()->OnChange().Add(&TkuvView::AxisChanged, this);
  // Its one member, the grand total, until it gets fields.
  axes_.back()->Rebuild();
  return *axes_.back();
}

int32_t TkuvView::IndexOf(const TkuvAxis& axis) const {
  for (size_t i = 0; i < axes_.size(); ++i) {
    if (axes_[i].get() == &axis) return static_cast<int32_t>(i);
  }
  return -1;
}

void TkuvView::AxisChanged(void* view, void*, int32_t) { static_cast<TkuvView*>(view)->ResetLevelCache(); }

// The selection is created on the first request and kept by the view. Pointers handed out stay
// valid as the vector grows, since it holds unique_ptrs.
TkuvDiscreteSelection* TkuvView::Selection(const std::string& field) {
  for (const auto& selection : selections_) {
    if (SameTextAscii(selection->FieldName(), field)) return selection.get();
  }
  if (cube_->Schema().IndexOf(field) < 0) return nullptr;
  selections_.push_back(std::make_unique<TkuvDiscreteSelection>(field));
  return selections_.back().get();
}

std::string TkuvView::DimText(int64_t key) const {
  try {
    return slice_->DimText(key);
  } catch (const std::exception&) {
    return "Erro";
  }
}

void TkuvView::EndUpdate() {
  // An end without a begin does nothing. After two begins the first end leaves the count at 1 and
  // returns, the second reaches 0 and goes on.
  if (update_count_ == 0 || --update_count_ > 0) return;
  if (!members_on_demand_) EnsureMembers();
  on_change_.Fire(this, 0);
}

void TkuvView::EnsureMembers() {
  if (Updating()) return;
  for (const auto& axis : axes_) {
    if (axis->RebuildPending()) axis->Rebuild();
    else if (axis->RefreshPending()) axis->Refresh();
  }
}

void TkuvView::EndRefresh() {
  if (refresh_count_ == 0 || --refresh_count_ > 0) return;
  for (const auto& axis : axes_) axis->Refresh();
  on_change_.Fire(this, 0);
}

namespace {
bool SameFilters(const TkuvCubeFilter* a, const TkuvCubeFilter* b) {
  // No filter and an empty filter count as the same.
  return a && b ? a->SameAs(*b) : (!a || a->Empty()) && (!b || b->Empty());
}
}  // namespace

bool TkuvView::FiltersAs(const TkuvView& other) const { return SameFilters(filter_.get(), other.filter_.get()); }

void TkuvView::SetFilter(std::unique_ptr<TkuvCubeFilter> filter) {
  if (filter.get() == filter_.get() || SameFilters(filter.get(), filter_.get())) return;
  filter_ = std::move(filter);
  // The slice gets a plain pointer to the filter the view owns, and needs it before the axes are
  // rebuilt.
  slice_->SetFilter(filter_.get());
  BeginUpdate();
  for (const auto& axis : axes_) axis->Rebuild();
  EndUpdate();
}

void TkuvView::ResetLevelCache() {
  auto fields = [&](size_t axis) { return axis < axes_.size() ? axes_[axis]->AxisFieldCount() : 0; };
  // Indexed [column level + 1][row level + 1], since the grand total has level -1. The constructor
  // gets here before any axis exists and counts no fields.
  level_cache_.assign(static_cast<size_t>(fields(1) + 2), std::vector<TkuvLevel*>(static_cast<size_t>(fields(0) + 2)));
}

TkuvLevel* TkuvView::CellLevel(int32_t columnLevel, int32_t rowLevel, const std::vector<std::string>& keys) {
  auto c = static_cast<size_t>(columnLevel + 1);
  auto r = static_cast<size_t>(rowLevel + 1);
  if (c >= level_cache_.size() || r >= level_cache_[c].size()) ResetLevelCache();
  TkuvLevel*& cached = level_cache_.at(c).at(r);
  // A null level is not remembered, so the next call asks the slice again.
  if (!cached) cached = slice_->Level(keys, true);
  return cached;
}

TkuvCell& TkuvView::Cell(int32_t column, int32_t row) {
  EnsureMembers();
  TkuvAxis& columns = ColumnAxis();
  TkuvAxis& rows = RowAxis();
  if (column < 0 || column >= columns.MemberCount()) throw Exception("Invalid horizontal cell coordinate");
  if (row < 0 || row >= rows.MemberCount()) throw Exception("Invalid vertical cell coordinate");
  cell_.Column = column;
  cell_.Row = row;
  std::vector<std::string> keys;
  std::vector<Variant> values;
  auto collect = [&](TkuvAxis& axis, int32_t member) {
    TkuvSection& section = axis.Section(member);
    // A grand total has no levels, so level is -1 and it adds no keys.
    int32_t level = section.LevelCount() - 1;
    for (int32_t i = 0; i <= level; ++i) {
      keys.push_back(axis.FieldNames()[static_cast<size_t>(i)]);
      values.push_back(section.Value(i));
    }
    return level;
  };
  int32_t columnLevel = collect(columns, column);
  int32_t rowLevel = collect(rows, row);
  TkuvLevel* level = CellLevel(columnLevel, rowLevel, keys);
  cell_.Found = level && Locate(*level, keys, values);
  // Cleared before the test, as cell_ is reused and must not show the previous cell's values when
  // no row is found.
  cell_.Values.clear();
  cell_.ExtraValues.clear();
  if (!cell_.Found) return cell_;
  for (const std::string& fact : cube_->FactNames()) cell_.Values.push_back(level->GetValue(fact));
  for (const std::string& name : slice_->BaseLevel().FieldNames()) cell_.ExtraValues.push_back(level->GetValue(name));
  return cell_;
}

std::unique_ptr<TkuvDimValues> TkuvView::DimValues(const std::string& field) {
  TGroupOptions options;
  options.Columns = {field};
  std::unique_ptr<TkuvRecordset> values = Group(slice_->BaseLevel(), options);
  // A text dimension holds map keys, so a second recordset pairs each key with its text in a
  // column named after the field plus _display.
  if (cube_->IsTextDimension(field)) {
    auto texts = std::make_unique<TkuvRecordset>();
    auto defs = std::make_unique<TKUVSymbolDefs>();
    defs->AddSymbol(field).AssignFrom(values->FieldDef(0), false);
    const TKUVSymbolDefs& schema = cube_->Schema();
    defs->AddSymbol(field + "_display").AssignFrom(schema.GetItem(schema.IndexOf(field)), false);
    texts->SetFieldDefs(std::move(defs));
    for (values->First(); !values->Eof(); values->Next()) {
      Variant key = values->GetValueByIndex(0);
      texts->AppendValues(std::vector<Variant>{key, Variant(DimText(static_cast<int64_t>(key.ToDouble())))});
    }
    values = std::move(texts);
  }
  values->First();
  return std::make_unique<TkuvDimValues>(std::move(values), cube_->HasOrderingPrefix(field), Selection(field));
}

}  // namespace kuv
