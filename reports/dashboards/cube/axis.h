#pragma once
// TkuvAxis: the members shown along one side of a view, as records: every
// distinct combination of the axis dimensions, subtotal rows for each leading
// part of it and one grand-total row, each with its level in "_LEVEL" (-1 for
// the grand total, field count - 1 for a detail). The axis orders its
// members (a subtotal after its details, siblings by a fact when one is set)
// and shows only those its level, the view's selections and the expand map
// let through. TkuvSection is a cursor on one member.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/dashboards/cube/cube_recordset.h"
#include "reports/dashboards/cube/multicast_event.h"

namespace kuv {

class TkuvView;
class TkuvAxis;
class TkuvDiscreteSelection;

class TkuvSection {
 public:
  explicit TkuvSection(TkuvAxis& axis) : axis_(&axis) {}

  void SetMember(int32_t member);
  int32_t Member() const { return member_; }
  // -1 without members; else the member's "_LEVEL" + 1: 0 for the grand total.
  int32_t LevelCount();
  Variant Value(int32_t field);
  std::string DisplayValue(int32_t field);
  std::string FieldName(int32_t field) const;
  std::string FieldCaption(int32_t field) const;
  void Collapse(int32_t field) { SetExpandState(field, -1); }
  void Expand(int32_t field) { SetExpandState(field, 0); }
  bool IsExpanded(int32_t field);
  // Rows from the member (forward, or backward) while fields 0 to field hold
  // the member's values: the offset of the first row that differs.
  int32_t Span(int32_t field, bool backward, int32_t limit = -1);
  std::unique_ptr<TkuvSection> Clone() const { return std::make_unique<TkuvSection>(*this); }

 private:
  void SetExpandState(int32_t field, int32_t state);

  TkuvAxis* axis_;
  int32_t member_ = -1;
  int32_t level_count_ = -1;
};

struct TAxisRange {
  double Min = 0;
  double Max = 0;
  std::string Name;
};
using TAxisLevelRange = std::vector<TAxisRange>;

class TkuvAxis : public TkuvCubeRecordset {
 public:
  TkuvAxis(TkuvView& view);
  ~TkuvAxis() override;

  TkuvView& View() const { return *view_; }
  int32_t AxisFieldCount() const { return static_cast<int32_t>(FieldNames().size()); }
  void Rebuild();
  void Refresh();
  void Sort(const std::string& factName);
  void SetShowSubtotals(bool show);
  void SetShowGrandTotal(bool show);
  bool ShowSubtotals() const { return show_subtotals_; }
  bool ShowGrandTotal() const { return show_grand_total_; }
  // -2: the last field.
  void SetDetailLevel(int32_t level);
  int32_t DetailLevel() const { return detail_level_ == -2 ? AxisFieldCount() - 1 : detail_level_; }
  int32_t MaxVisibleLevel() const { return max_visible_level_; }
  int32_t MemberCount() const { return RecordCount(); }
  TkuvSection& Section(int32_t member);
  // The members of a path (and Level, -2 for the detail level): first to last;
  // 0 and -1 when none.
  void MemberRange(const std::vector<Variant>& pathValues, int32_t& first, int32_t& last, int32_t level);
  // The member's field values 0 to field, each as text followed by "|".
  std::string PathText(int32_t field);
  std::unordered_map<std::string, int32_t>& ExpandMap() { return expand_map_; }
  TMulticastEvent& OnChange() { return on_change_; }
  std::vector<TAxisLevelRange>& LevelRanges() { return level_ranges_; }
  bool RebuildPending() const { return rebuild_pending_; }
  bool RefreshPending() const { return refresh_pending_; }
  void ReleaseIndexes();
  int32_t CompareCount() const { return compare_count_; }

  int32_t CompareRecords(TSortRecord& a, TSortRecord& b) override;
  void FilterRecord(Variant& result) override;
  void SchemaChanged() override {}

 protected:
  void FieldsChanged() override;

 private:
  friend class TkuvSection;
  std::unique_ptr<TkuvRecordset> BuildMembers();
  // The axis of the view's members source whose members this axis would
  // build and order alike, or null.
  TkuvAxis* Twin() const;
  int32_t LevelField();
  // The record's level, -1 for the grand total.
  int32_t CurrentLevel();
  int32_t DefaultVisible(int32_t level) const;
  // The field's selection when it selects something, else null.
  TkuvDiscreteSelection* FilterSelection(int32_t field);
  std::string SortPath(const TSortRecord& record, int32_t field) const;
  int32_t CompareByValue(TSortRecord& a, TSortRecord& b, int32_t from, int32_t to);

  TkuvView* view_;
  TkuvSection section_;
  int32_t level_field_ = -1;  // "_LEVEL"'s index in the members, -1 until looked up
  bool rebuild_pending_ = true;
  bool refresh_pending_ = true;
  int32_t detail_level_ = -2;
  std::string sort_fact_;
  int32_t locate_count_ = 0;
  int32_t compare_count_ = 0;
  std::unique_ptr<std::unordered_map<std::string, double>> sort_values_;
  std::unordered_map<std::string, int32_t> expand_map_;
  int32_t max_visible_level_ = -2;
  bool show_subtotals_ = true;
  bool show_grand_total_ = true;
  // The subtotal rows the members were grouped with, and ordered for.
  bool grouped_with_subtotals_ = false;
  bool sorted_with_subtotals_ = false;
  TMulticastEvent on_change_;
  std::vector<TAxisLevelRange> level_ranges_;
  std::vector<bool> by_text_;
  // Per field, FilterSelection while a filter pass runs; empty otherwise.
  std::vector<TkuvDiscreteSelection*> filter_selections_;
};

}  // namespace kuv
