/*
 * Builds, orders and filters the members of one side of a view. Rebuild groups the slice's level
 * into member records, or copies them from a matching axis, then orders and filters them. Sort
 * compares through CompareRecords and ends in Refresh, whose filter pass asks FilterRecord about
 * the members; a change of expand state or detail level only runs Refresh. While the view is
 * updating, Rebuild and Refresh just set their pending flags. Sections read by moving the axis's
 * current record, a position they share with the axis's own passes, so they call GoTo before
 * reading.
 */
#include "reports/dashboards/cube/axis.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/ansi_case.h"
#include "platform/text/ascii_fold.h"
#include "platform/values/display_locale.h"
#include "reports/dashboards/cube/view.h"
#include "server/common/defs/field_type.h"
#include "server/common/log/log_files.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/recordset_group.h"
#include "server/common/recordops/recordset_index.h"
#include "server/common/recordops/recordset_locate.h"
#include "server/common/recordops/recordset_merge.h"
#include "server/common/recordops/recordset_sort.h"
#include "server/common/recordops/sort_record.h"

namespace kuv {

namespace {
const char kLevel[] = "_LEVEL";
constexpr int32_t kDebugLogLevel = 9;

std::string TextOf(const Variant& value) {
  try {
    return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
  } catch (const std::exception&) {
    // A value that cannot be turned into text counts as empty, so one such value does not abort a
    // filter pass or a path.
    return {};
  }
}

// Letters a to z without case, as the member order compares display texts.
int32_t CompareIgnoringAsciiCase(const std::string& a, const std::string& b) {
  // Bytes compare as unsigned, so those above 127 follow the ASCII letters. When one text is the
  // start of the other, the shorter comes first: "ab" before "ABC".
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(FoldAscii(a[i]));
    auto y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The index of the last field before the first null (field count - 1 with none).
int32_t Depth(const TSortRecord& record) {
  // For two fields, (SP, Doces) gives 1, (SP, null) gives 0 and (null, null) gives -1.
  for (int32_t i = 0; i < record.Count(); ++i) {
    if (record.GetValue(i).IsEmpty()) return i - 1;
  }
  return record.Count() - 1;
}
}  // namespace

// ---- TkuvSection -------------------------------------------------------------

void TkuvSection::SetMember(int32_t member) {
  // The same index may be another member since the last refresh.
  level_count_ = -1;
  // The axis is not moved here; the section's readers do that themselves when they need the
  // record.
  member_ = member;
}

int32_t TkuvSection::LevelCount() {
  if (axis_->MemberCount() == 0) return -1;
  // A negative count means not read yet. The grand total's count is 0, so it is kept like that of
  // other members.
  if (level_count_ < 0) {
    axis_->GoTo(member_);
    level_count_ = axis_->CurrentLevel() + 1;
  }
  return level_count_;
}

Variant TkuvSection::Value(int32_t field) {
  axis_->GoTo(member_);
  return axis_->GetValue(FieldName(field));
}

// A field outside the axis's fields makes at() throw std::out_of_range.
std::string TkuvSection::FieldName(int32_t field) const { return axis_->FieldNames().at(static_cast<size_t>(field)); }

std::string TkuvSection::FieldCaption(int32_t field) const {
  return axis_->FieldDef(axis_->FieldIndex(FieldName(field))).GetCaption();
}

std::string TkuvSection::DisplayValue(int32_t field) {
  Variant value = Value(field);
  std::string name = FieldName(field);
  TkuvCube& cube = axis_->View().Cube();
  // The record holds a numeric key for a text dimension, so the text is looked up through the
  // view. The ordering prefix is then cut off, and a text no longer than the prefix shows as
  // empty.
  if (cube.IsTextDimension(name)) {
    std::string text = value.IsNull() || value.IsEmpty() ? std::string() : axis_->View().DimText(static_cast<int64_t>(value.ToDouble()));
    if (!cube.HasOrderingPrefix(name)) return text;
    return text.size() > kOrderingPrefixLength ? text.substr(kOrderingPrefixLength) : std::string();
  }
  const TKUVSymbolDef& def = axis_->FieldDef(axis_->FieldIndex(name));
  // An empty mask and "*" both mean unformatted, and a mask on a type other than money or number
  // is ignored.
  bool formatted = !def.Mask.empty() && def.Mask != "*" && (def.DataType() == kTypeMoney || def.DataType() == kTypeNumber);
  if (!formatted) return cube.DisplayText(name, value);
  std::string text = TextOf(value);
  return FormatFloat(def.Mask, text.find_first_not_of(' ') == std::string::npos ? 0.0 : value.ToDouble(),
                     DisplaySeparators());
}

void TkuvSection::SetExpandState(int32_t field, int32_t state) {
  axis_->GoTo(member_);
  // The key is the path, not the member, so the state holds for all members that share fields 0 to
  // field. After the refresh the section's index may point at another member.
  axis_->ExpandMap()[axis_->PathText(field)] = state;
  axis_->Refresh();
}

// Walks the path from the outermost field inwards. A collapsed part ends the walk with false;
// otherwise the entry at the field itself decides, and without one the answer is whether the
// member goes deeper than the field. For a detail of two fields that default is true for field 0
// and false for field 1.
bool TkuvSection::IsExpanded(int32_t field) {
  bool expanded = field < LevelCount() - 1;
  axis_->GoTo(member_);
  for (int32_t k = 0; k <= field; ++k) {
    auto found = axis_->ExpandMap().find(axis_->PathText(k));
    if (found == axis_->ExpandMap().end()) expanded = field < LevelCount() - 1;
    else if (found->second == -1) return false;
    else expanded = true;
    axis_->GoTo(member_);
  }
  return expanded;
}

int32_t TkuvSection::Span(int32_t field, bool backward, int32_t limit) {
  // A member has no values below its own level, so there is nothing to span: a subtotal on the
  // first field gives 0 for field 1.
  if (field >= LevelCount()) return 0;
  TkuvAxis& axis = *axis_;
  std::vector<int32_t> positions;
  for (int32_t i = 0; i <= field; ++i) positions.push_back(axis.FieldIndex(FieldName(i)));
  // Null as empty: a null field's buffer may hold another record's bytes.
  auto stored = [&](int32_t position) { return axis.IsNull(position) ? std::string() : axis.FieldData(position); };
  axis.GoTo(member_);
  std::vector<std::string> own;
  for (int32_t position : positions) own.push_back(stored(position));
  int32_t step = backward ? -1 : 1;
  // The edges count as differing rows. Forward past the end gives the offset of the row after the
  // last; backward past the start gives the offset of row -1, so member 2 yields -3.
  for (int32_t row = member_ + step;; row += step) {
    if (row >= axis.MemberCount()) return axis.MemberCount() - member_;
    if (row < 0) return -(member_ + 1);
    int32_t offset = row - member_;
    axis.GoTo(row);
    for (size_t i = 0; i < positions.size(); ++i) {
      if (stored(positions[i]) != own[i]) return offset;
    }
    // Stops the walk although the row still matches: with a limit of 3 the result is at most 4
    // either way.
    if (limit >= 0 && std::abs(offset) > limit) return offset;
  }
}

// ---- TkuvAxis ----------------------------------------------------------------

TkuvAxis::TkuvAxis(TkuvView& view) : TkuvCubeRecordset(view.Cube()), view_(&view), section_(*this) {}

TkuvAxis::~TkuvAxis() = default;

int32_t TkuvAxis::LevelField() {
  // Looked up once per set of members: every filter pass asks for each member.
  if (level_field_ < 0) level_field_ = FieldIndex(kLevel);
  // Rebuild sets the cached index back to -1, since a new set of members may hold the column
  // elsewhere.
  return level_field_;
}

int32_t TkuvAxis::CurrentLevel() {
  Variant level = GetValueByIndex(LevelField());
  return level.IsNull() || level.IsEmpty() ? -1 : static_cast<int32_t>(level.ToDouble());
}

void TkuvAxis::FieldsChanged() {
  for (const std::string& name : FieldNames()) {
    // The checks come before the rebuild, so a refused field leaves the members as they were.
    if (Cube().IsFact(name)) throw Exception("Field " + name + " is not avaliable as a dimension");
    for (int32_t a = 0; a < view_->AxisCount(); ++a) {
      TkuvAxis& other = view_->Axis(a);
      if (&other == this) continue;
      for (const std::string& used : other.FieldNames()) {
        if (AnsiSameText(used, name)) throw Exception("Field " + name + " is already used in other axis");
      }
    }
  }
  // An axis that is not in its view's list is checked but not rebuilt.
  for (int32_t a = 0; a < view_->AxisCount(); ++a) {
    if (&view_->Axis(a) == this) return Rebuild();
  }
}

std::unique_ptr<TkuvRecordset> TkuvAxis::BuildMembers() {
  const std::vector<std::string>& fields = FieldNames();
  auto members = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  // Without fields the axis has one member, the grand total, in a record that holds only its
  // level.
  if (fields.empty()) {
    auto defs = std::make_unique<TKUVSymbolDefs>();
    TKUVSymbolDef& def = defs->AddSymbol(kLevel);
    def.SetDataType(kTypeNumber);
    def.SetSize(8);
    members->SetFieldDefs(std::move(defs));
    members->AppendValues(std::vector<Variant>{Variant(-1)});
    return members;
  }
  TkuvRecordset* level = view_->Slice().Level(fields, true);
  std::vector<TkuvRecordset*> sources{level};
  for (TkuvView* linked : view_->LinkedViews()) {
    // Linked views are not asked when the own level has no records, and a linked slice that
    // returns no level is left out.
    if (TkuvLevel* other = level->RecordCount() > 0 ? linked->Slice().Level(fields, false) : nullptr) {
      sources.push_back(other);
    }
  }
  std::unique_ptr<TkuvRecordset> merged;
  if (sources.size() > 1) {
    merged = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
    Merge(*merged, sources, fields, std::vector<std::string>(sources.size()));
    // Merging sorts the levels: their look-up indexes must follow.
    for (TkuvRecordset* source : sources) RebuildIndexes(*source);
    level = merged.get();
  }
  TGroupOptions options;
  options.Columns = fields;
  options.LevelColumn = true;
  options.LevelRows = show_subtotals_;
  // A level holds each combination of its dimensions once; merged levels may repeat one.
  options.UniqueKeys = sources.size() == 1;
  members = Group(*level, options);
  grouped_with_subtotals_ = show_subtotals_;
  // The grand total: every field null.
  std::vector<Variant> total(static_cast<size_t>(members->FieldCount()));
  // The level is the only value set in this record; -1 is what CurrentLevel and DefaultVisible
  // take for the grand total.
  total[static_cast<size_t>(members->FieldIndex(kLevel))] = Variant(-1);
  members->AppendValues(total);
  return members;
}

// Members can be shared only when both axes would arrive at the same records in the same order:
// same slice, fields, filters, sort fact and subtotal rows. Any doubt gives null, and Rebuild then
// does the full work.
TkuvAxis* TkuvAxis::Twin() const {
  TkuvView* source = view_->MembersSource();
  if (!source || FieldNames().empty() || &source->Slice() != &view_->Slice() || source->Updating()) return nullptr;
  // Linked views add their members; another filter may have other ones.
  if (!source->LinkedViews().empty() || !view_->LinkedViews().empty() || !view_->FiltersAs(*source)) return nullptr;
  // The candidate is the axis at the same position in the source view.
  int32_t index = view_->IndexOf(*this);
  if (index < 0 || index >= source->AxisCount()) return nullptr;
  TkuvAxis& twin = source->Axis(index);
  // The twin's grouped and sorted flags tell how its records were really made. Its current
  // subtotal setting would not do, because changing that only filters again and leaves the records
  // as they are.
  bool alike = !twin.RebuildPending() && twin.FieldNames() == FieldNames() && twin.sort_fact_ == sort_fact_ &&
               twin.grouped_with_subtotals_ == show_subtotals_ && twin.sorted_with_subtotals_ == show_subtotals_;
  return alike ? &twin : nullptr;
}

void TkuvAxis::Rebuild() {
  if (view_->Updating()) {
    rebuild_pending_ = true;
    return;
  }
  ClearFilter(*this);
  TkuvAxis* twin = Twin();
  if (twin) {
    // The same members in the same order: copied, not grouped and sorted again.
    CopyUnfiltered(*this, *twin);
    grouped_with_subtotals_ = twin->grouped_with_subtotals_;
    sorted_with_subtotals_ = twin->sorted_with_subtotals_;
  } else {
    std::unique_ptr<TkuvRecordset> members = BuildMembers();
    Get(*members);
  }
  level_field_ = -1;
  max_visible_level_ = -2;
  // With two fields a detail level of 3 becomes 1. The value -2 passes unchanged and keeps meaning
  // the last field.
  if (detail_level_ >= AxisFieldCount()) detail_level_ = AxisFieldCount() - 1;
  // The paths were made from the former members and may not fit the new fields.
  expand_map_.clear();
  // Copied members already stand in order and only need the filter; Sort runs Refresh itself.
  if (twin) Refresh();
  else Sort(sort_fact_);
  ReleaseIndexes();
  on_change_.Fire(this, 0);
  // Cleared last, so an exception on the way leaves a pending rebuild pending. Handlers of the
  // change still see the flag as it was.
  rebuild_pending_ = false;
}

void TkuvAxis::Sort(const std::string& factName) {
  const std::vector<std::string>& fields = FieldNames();
  if (fields.empty()) return;
  locate_count_ = 0;
  compare_count_ = 0;
  // Hidden members must be ordered as well, because a later Refresh can show them without sorting
  // again. The Refresh below puts the filter back.
  ClearFilter(*this);
  sort_fact_ = factName;
  by_text_.clear();
  for (const std::string& field : fields) by_text_.push_back(Cube().IsTextDimension(field));
  // Maps a member's path to the sort fact's value at the member's own level: "SP|" is read from
  // the level by the first field, "SP|Doces|" from the one by both. The grand total is skipped,
  // and a member not found there gets no entry.
  sort_values_ = std::make_unique<std::unordered_map<std::string, double>>();
  if (!sort_fact_.empty()) {
    for (int32_t m = 0; m < RecordCount(); ++m) {
      GoTo(m);
      int32_t levels = CurrentLevel() + 1;
      if (levels <= 0) continue;
      std::vector<std::string> keys(fields.begin(), fields.begin() + levels);
      std::vector<Variant> values;
      for (const std::string& key : keys) values.push_back(GetValue(key));
      std::string path = PathText(levels - 1);
      TkuvLevel* level = view_->Slice().Level(keys, true);
      ++locate_count_;
      if (level && kuv::Locate(*level, keys, values)) (*sort_values_)[path] = level->GetValue(sort_fact_).ToDouble();
    }
  }
  if (show_subtotals_) SortCustom(*this, fields);
  else kuv::Sort(*this, fields);
  // Twin compares this flag before it lets another axis reuse the order.
  sorted_with_subtotals_ = show_subtotals_;
  Refresh();
  sort_values_.reset();
  char counts[64];
  std::snprintf(counts, sizeof counts, "fLocateCount=%d, fCompareCount=%d", locate_count_, compare_count_);
  LogWrite(kDebugLogLevel, counts, "cube");
}

// A null or empty value leaves an empty part, so (SP, null) up to field 1 gives "SP||".
std::string TkuvAxis::PathText(int32_t field) {
  std::string path;
  for (int32_t i = 0; i <= field; ++i) path += TextOf(GetValue(FieldNames()[static_cast<size_t>(i)])) + "|";
  return path;
}

// Has to build the same text as PathText, because sort_values_ is filled with keys from there and
// searched with keys from here. Value i of the sort record is taken as axis field i.
std::string TkuvAxis::SortPath(const TSortRecord& record, int32_t field) const {
  std::string path;
  for (int32_t i = 0; i <= field; ++i) path += TextOf(record.GetValue(i)) + "|";
  return path;
}

// Text dimensions compare by display text, as their keys say nothing about alphabetical order.
// Texts that differ only in the case of a to z are equal here, and the next field decides.
int32_t TkuvAxis::CompareByValue(TSortRecord& a, TSortRecord& b, int32_t from, int32_t to) {
  for (int32_t i = from; i <= to; ++i) {
    int32_t result = 0;
    if (by_text_[static_cast<size_t>(i)]) {
      result = CompareIgnoringAsciiCase(view_->DimText(static_cast<int64_t>(a.GetValue(i).ToDouble())),
                                        view_->DimText(static_cast<int64_t>(b.GetValue(i).ToDouble())));
    } else {
      result = a.CompareField(b, i);
    }
    if (result != 0) return result;
  }
  return 0;
}

int32_t TkuvAxis::CompareRecords(TSortRecord& a, TSortRecord& b) {
  ++compare_count_;
  if (a.DataOffset() == b.DataOffset()) return 0;
  int32_t depthA = Depth(a);
  int32_t depthB = Depth(b);
  // Fields are compared only as deep as the shallower record goes. For (SP, Doces) against (SP,
  // null) that is field 0, which is equal, so the deeper record goes first.
  int32_t common = std::min(depthA, depthB);
  int32_t lastEqual = -1;
  while (lastEqual < common && a.CompareField(b, lastEqual + 1) == 0) ++lastEqual;
  // A subtotal follows its details; the grand total comes last.
  if (lastEqual == common) return depthA < depthB ? 1 : (depthA > depthB ? -1 : 0);
  // Starts at the first field that differs and compares the totals of the two branches before
  // anything deeper. If RJ totals 5 and SP 25, all of RJ's members precede SP's, whatever their
  // details hold.
  for (int32_t j = lastEqual + 1; j <= common; ++j) {
    if (!sort_fact_.empty() && sort_values_) {
      auto x = sort_values_->find(SortPath(a, j));
      auto y = sort_values_->find(SortPath(b, j));
      bool hasX = x != sort_values_->end();
      bool hasY = y != sort_values_->end();
      if (hasX && hasY && x->second != y->second) return x->second < y->second ? -1 : 1;
      // A branch without a fact value goes before one that has it; when both lack one, the next
      // deeper field is tried.
      if (hasX != hasY) return hasX ? 1 : -1;
      if (!hasX) continue;
    }
    // Reached without a sort fact or when the fact values are equal, so ties fall back to the
    // members' own values.
    if (int32_t result = CompareByValue(a, b, lastEqual + 1, j)) return result;
  }
  return 0;
}

int32_t TkuvAxis::DefaultVisible(int32_t level) const {
  int32_t detail = DetailLevel();
  // With the detail level at 1, level 1 shows, level 0 needs subtotals, -1 needs the grand total
  // and 2 stays hidden until a path is expanded.
  return (level >= 0 && level < detail && show_subtotals_) || (level == -1 && show_grand_total_) || level == detail;
}

TkuvDiscreteSelection* TkuvAxis::FilterSelection(int32_t field) {
  // During a filter pass the list answers, and a null in it means the field does not restrict.
  // Outside a pass the list is empty and the view is asked.
  if (static_cast<size_t>(field) < filter_selections_.size()) return filter_selections_[static_cast<size_t>(field)];
  TkuvDiscreteSelection* selection = view_->Selection(FieldNames()[static_cast<size_t>(field)]);
  return selection && !selection->IsEmpty() ? selection : nullptr;
}

void TkuvAxis::FilterRecord(Variant& result) {
  int32_t level = CurrentLevel();
  bool visible = DefaultVisible(level);
  const std::vector<std::string>& fields = FieldNames();
  for (int32_t i = 0; i <= level && i < AxisFieldCount(); ++i) {
    const std::string& field = fields[static_cast<size_t>(i)];
    TkuvDiscreteSelection* selection = FilterSelection(i);
    // The test uses the text of the stored value, which for a text dimension is its key and not
    // its display text. Subtotals are tested on the fields they have; the grand total has none and
    // skips the loop.
    if (selection && !selection->Contains(TextOf(GetValue(field)))) {
      result = Variant(false);
      return;
    }
    // Nothing expanded or collapsed: the default stands, and no path text is built.
    if (i >= level || expand_map_.empty()) continue;
    // Only the parts above the member's own level count, so collapsing SP hides its details and
    // keeps its subtotal.
    auto found = expand_map_.find(PathText(i));
    if (found == expand_map_.end()) {
      // A deeper part without an entry returns to the default. Expanding SP therefore opens one
      // level below it, and not the levels under that.
      visible = DefaultVisible(level);
    } else if (found->second == -1) {
      result = Variant(false);
      return;
    } else {
      visible = true;
    }
  }
  if (visible) max_visible_level_ = std::max(max_visible_level_, level);
  result = Variant(visible);
}

void TkuvAxis::Refresh() {
  if (view_->Updating()) {
    refresh_pending_ = true;
    return;
  }
  // The pass starts from the detail level, and FilterRecord raises it when an expanded path shows
  // a deeper member.
  max_visible_level_ = DetailLevel();
  // Looked up once per pass, not once per member and field.
  std::vector<TkuvDiscreteSelection*> selections;
  for (int32_t i = 0; i < AxisFieldCount(); ++i) selections.push_back(FilterSelection(i));
  filter_selections_ = std::move(selections);
  try {
    ApplyFilter(*this);
  } catch (...) {
    // Pointers left in the list would be used by later lookups after the view's selections have
    // changed.
    filter_selections_.clear();
    throw;
  }
  filter_selections_.clear();
  ReleaseIndexes();
  refresh_pending_ = false;
}

void TkuvAxis::ReleaseIndexes() { DropTemporaryIndexes(*this); }

void TkuvAxis::SetShowSubtotals(bool show) {
  if (show == show_subtotals_) return;
  show_subtotals_ = show;
  Refresh();
}

void TkuvAxis::SetShowGrandTotal(bool show) {
  if (show == show_grand_total_) return;
  show_grand_total_ = show;
  Refresh();
}

void TkuvAxis::SetDetailLevel(int32_t level) {
  // The level is stored as given; Rebuild is where one beyond the last field is lowered.
  detail_level_ = level;
  Refresh();
}

TkuvSection& TkuvAxis::Section(int32_t member) {
  // One section serves all calls, so the next call moves the reference returned here. Clone gives
  // a cursor that stays put.
  section_.SetMember(member);
  return section_;
}

void TkuvAxis::MemberRange(const std::vector<Variant>& pathValues, int32_t& first, int32_t& last, int32_t level) {
  if (pathValues.empty()) {
    first = 0;
    last = MemberCount() - 1;
    return;
  }
  const std::vector<std::string>& fields = FieldNames();
  auto n = static_cast<int32_t>(pathValues.size()) - 1;
  std::vector<std::string> keys(fields.begin(), fields.begin() + std::min<size_t>(pathValues.size(), fields.size()));
  keys.push_back(kLevel);
  std::vector<Variant> values = pathValues;
  // Keeps values and keys paired: a path longer than the axis's fields is cut before the level is
  // added to both.
  values.resize(keys.size() - 1);
  int32_t memberLevel = level == -2 ? AxisFieldCount() - 1 : level;
  values.emplace_back(memberLevel);
  AddIndex(*this, keys, false, true);
  if (!kuv::Locate(*this, keys, values)) {
    // First 0 and last -1 form an empty range, so a loop from first to last does not run.
    first = 0;
    last = -1;
    return;
  }
  int32_t row = Current();
  // A path that ends in null names a single member, such as a subtotal, and not a run of rows.
  if (pathValues.back().IsNull() || pathValues.back().IsEmpty()) {
    first = last = row;
    return;
  }
  // A section of its own leaves the shared one, which a caller may still hold, where it is.
  TkuvSection section(*this);
  section.SetMember(row);
  // Span gives the nearest differing rows, so each end moves back by one. Found at row 5 with
  // matches in rows 4 to 6, the offsets are -2 and 2, giving 4 and 6. Only the path's fields are
  // compared, so an adjacent subtotal with the same values falls in the range.
  first = row + section.Span(n, true) + 1;
  last = row + section.Span(n, false) - 1;
}

}  // namespace kuv
