#pragma once
// TkuvView: one arrangement of a cube: dimensions on a row axis (0), a
// column axis (1) and further axes, with its own slice (level cache and
// member filter), member selections per dimension and the cell it answers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/dashboards/cube/axis.h"
#include "reports/dashboards/cube/cell.h"
#include "reports/dashboards/cube/dim_values.h"
#include "reports/dashboards/cube/discrete_selection.h"
#include "reports/dashboards/cube/multicast_event.h"
#include "reports/dashboards/cube/slice.h"

namespace kuv {

// A block of the cube as rows of values (ExportData): the column names (the
// axes' fields, axis after axis, then the facts) and the values by
// [column][row]. Bounds as a two-dimensional array's: 0 to ColumnHigh, 0 to
// RowHigh; with no row, 0 to 0 and 0 to -1.
struct TExportedData {
  std::vector<std::string> Names;
  std::vector<std::vector<Variant>> Columns;
  int32_t ColumnHigh = 0;
  int32_t RowHigh = -1;
};

class TkuvView {
 public:
  // slice as SetSlice takes it.
  explicit TkuvView(TkuvCube& cube, TkuvSlice* slice = nullptr);
  ~TkuvView();
  TkuvView(const TkuvView&) = delete;
  TkuvView& operator=(const TkuvView&) = delete;

  TkuvCube& Cube() const { return *cube_; }
  TkuvSlice& Slice() const { return *slice_; }
  // Takes slice (not owned); null makes an owned slice with the view's filter.
  void SetSlice(TkuvSlice* slice);
  TkuvAxis& Axis(int32_t i) const { return *axes_.at(static_cast<size_t>(i)); }
  int32_t AxisCount() const { return static_cast<int32_t>(axes_.size()); }
  TkuvAxis& RowAxis() const { return Axis(0); }
  TkuvAxis& ColumnAxis() const { return Axis(1); }
  TkuvAxis& AddAxis();
  // Null when the field is not in the cube's schema.
  TkuvDiscreteSelection* Selection(const std::string& field);
  // The map text, or "Erro" when the key is no entry.
  std::string DimText(int64_t key) const;
  void BeginUpdate() { ++update_count_; }
  // Rebuilds or refreshes the axes changed during the update, unless the
  // view builds its members on demand.
  void EndUpdate();
  // On demand, the axes changed during an update keep their old members
  // until EnsureMembers (or Cell, or ExportData) asks for them: a view whose
  // members may go unread (a grid's detail view in table mode) spares their
  // grouping and ordering. Their field names are current either way.
  void SetMembersOnDemand(bool onDemand) { members_on_demand_ = onDemand; }
  void EnsureMembers();
  // A view on the same slice whose axes this view's axes copy their members
  // from while they hold the same fields and would group and order them the
  // same way (a grid's detail view beside its main view); it must outlive
  // this view. Null: every axis builds its own.
  void SetMembersSource(TkuvView* source) { members_source_ = source; }
  TkuvView* MembersSource() const { return members_source_; }
  // The axis's position among the view's axes, -1 for another view's.
  int32_t IndexOf(const TkuvAxis& axis) const;
  void BeginRefresh() { ++refresh_count_; }
  void EndRefresh();
  bool Updating() const { return update_count_ > 0; }
  // Owns filter from now on; an equal filter changes nothing.
  void SetFilter(std::unique_ptr<TkuvCubeFilter> filter);
  // Both views filter their slice the same way.
  bool FiltersAs(const TkuvView& other) const;
  void ResetLevelCache();
  // Raises "Invalid horizontal cell coordinate" and "Invalid vertical cell coordinate".
  TkuvCell& Cell(int32_t column, int32_t row);
  std::unique_ptr<TkuvDimValues> DimValues(const std::string& field);
  // pathValues: per axis, the values of its leading fields; a null ends the
  // fixed ones. Each axis gives the members of its path's range (every member
  // for a path that starts with a null), nested first axis outermost; each
  // combination takes the facts of its level row, or nulls (or is skipped
  // with skipMissing) when the level has none.
  TExportedData ExportData(const std::vector<TkuvAxis*>& axes, const std::vector<std::vector<Variant>>& pathValues,
                           const std::vector<std::string>& facts, bool skipMissing);
  // The lowest and highest value of each fact per row level (of axis 2's
  // fields and the row fields before it) and over all of them, for colour
  // scales: in the row axis's level ranges and the column axis's last one.
  // Ranges start at 0.
  void ComputeLevelRanges();
  std::vector<TkuvView*>& LinkedViews() { return linked_views_; }
  TMulticastEvent& OnChange() { return on_change_; }

 private:
  static void AxisChanged(void* view, void* sender, int32_t arg);
  TkuvLevel* CellLevel(int32_t columnLevel, int32_t rowLevel, const std::vector<std::string>& keys);

  TkuvCube* cube_;
  std::vector<std::unique_ptr<TkuvAxis>> axes_;
  std::vector<std::unique_ptr<TkuvDiscreteSelection>> selections_;
  TkuvCell cell_;
  TkuvSlice* slice_ = nullptr;
  bool owns_slice_ = false;
  int32_t update_count_ = 0;
  int32_t refresh_count_ = 0;
  bool members_on_demand_ = false;
  TkuvView* members_source_ = nullptr;
  std::unique_ptr<TkuvCubeFilter> filter_;
  TMulticastEvent on_change_;
  std::vector<std::vector<TkuvLevel*>> level_cache_;
  std::vector<TkuvView*> linked_views_;
};

}  // namespace kuv
