#include "reports/dashboards/grid/chart_ranges.h"

#include <chrono>

#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/cube/view.h"
#include "reports/dashboards/grid/axis_labels.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/cube_grid_legend.h"
#include "server/common/defs/debug_output.h"
#include "server/common/recordops/record_reader.h"

namespace kuv {

namespace {

using TFieldList = std::vector<std::string>;

TFieldList Leading(const TFieldList& names, size_t count) {
  return TFieldList(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min(count, names.size())));
}

TFieldList Joined(TFieldList a, const TFieldList& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The range each shown fact of a measure column widens, with the fact's
// field in the level: found once per level, not per record.
struct TWidened {
  TAxisRange* Range;
  int32_t Field;
};

std::vector<TWidened> WidenedFields(TAxisLevelRange& ranges, const TCubeGridAxisArea& measures, TkuvLevel& level,
                                    const TkuvCube& cube) {
  std::vector<TWidened> widened;
  for (int i = 0; i < measures.Count(); ++i) {
    if (!measures.IsMeasure(i)) continue;
    for (const TCubeGridAxisColumn* measure : measures.MeasureColumns(i).ShownMeasures()) {
      const std::string& name = measure->FieldName;
      const int32_t field = cube.IsFact(name) ? level.FieldIndex(name) : -1;
      if (field >= 0) widened.push_back({&ranges[size_t(i)], field});
    }
  }
  return widened;
}

// A value as a number; false for a null. Numbers come from their bytes,
// any other value through its variant.
bool HeldNumber(const Variant& held, double& value) {
  if (held.IsNull() || held.IsEmpty()) return false;
  value = held.ToDouble();
  return true;
}

bool StoredValue(TkuvLevel& level, int32_t field, const TStoredField& stored, double& value) {
  if (!stored.Data) return false;
  const TValueKind kind = level.FieldLayout(field).Kind;
  if ((kind == TValueKind::Integer && stored.Size >= 4) || (IsNumberKind(kind) && stored.Size >= 8)) {
    value = StoredNumber(kind, stored.Data);
    return true;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(stored.Data), size_t(stored.Size));
  return HeldNumber(level.DataToVariant(bytes, field), value);
}

// Widens each measure column's range with the values of every record of the
// level, read where they lie: a pass over the finest level reads a number per
// record and fact.
void Widen(const std::vector<TWidened>& widened, TkuvLevel& level) {
  std::vector<int32_t> fields;
  for (const TWidened& w : widened) fields.push_back(w.Field);
  TRecordReader reader(level, fields);
  for (int32_t record = 0; record < level.RecordCount(); ++record) {
    std::span<const TStoredField> located;
    if (reader.Scans()) located = reader.Locate(record);
    else reader.Read(record);
    for (const TWidened& w : widened) {
      double v = 0;
      const bool held = reader.Scans() ? StoredValue(level, w.Field, located[size_t(w.Field)], v)
                                       : HeldNumber(reader.Value(w.Field), v);
      if (!held) continue;
      if (v < w.Range->Min) w.Range->Min = v;
      if (!(w.Range->Max >= v)) w.Range->Max = v;
    }
  }
}

void AddLegendValues(TCubeGridLegend& legend, TkuvLevel& level) {
  for (int a = 0; a < TCubeGridLegend::kAreaCount; ++a) {
    TCubeGridDetailArea& area = legend.DetailArea(a);
    if (area.Count() == 0) continue;
    if (a == TCubeGridLegend::kMeasuresArea) {
      for (int i = 0; i < area.Count(); ++i)
        area.AddValue({Variant(area.Columns(i).FieldName)}, Variant(area.Columns(i).Caption()));
      continue;
    }
    std::vector<Variant> key;
    const int keyed = area.Count() - (area.SingleMeasure().empty() ? 0 : 1);
    for (int i = 0; i < keyed; ++i) key.push_back(level.GetValue(area.Columns(i).FieldName));
    area.AddValue(key, area.SingleMeasure().empty() ? Variant::Null() : level.GetValue(area.SingleMeasure()));
  }
}

bool LegendShowsFields(TCubeGridLegend& legend) {
  for (int a = 0; a < TCubeGridLegend::kAreaCount; ++a)
    if (legend.DetailArea(a).Count() > 0) return true;
  return false;
}

}  // namespace

int32_t FirstRowLevel(int32_t d, bool subtotals, bool grandTotal) {
  if (d == 0 || !subtotals) return d;
  return grandTotal ? 0 : 1;
}

void ComputeChartRanges(TkuvCubeGrid& grid) {
  TkuvView* view = grid.DetailView();
  if (!view) return;
  const auto started = std::chrono::steady_clock::now();
  TCubeGridAxis& rows = grid.RowAxis();
  TCubeGridAxis& columns = grid.ColumnAxis();
  const TFieldList& rowFields = view->RowAxis().FieldNames();
  const TFieldList& columnFields = view->ColumnAxis().FieldNames();
  const TFieldList& third = view->Axis(2).FieldNames();
  rows.LevelRanges.assign(rowFields.size() + 1, TAxisLevelRange(size_t(rows.MeasuresArea().Count())));
  columns.LevelRanges.assign(columnFields.size() + 1, TAxisLevelRange(size_t(columns.MeasuresArea().Count())));
  TCubeGridLegend& legend = grid.Legend();
  for (int a = 0; a < TCubeGridLegend::kAreaCount; ++a) legend.DetailArea(a).ClearValues();

  const int32_t d = static_cast<int32_t>(rowFields.size());
  // The colour (third-axis) fields split a cell into bars or points of
  // their own, side by side: the scale spans each of them, not their sum.
  const TFieldList prefix = Joined(Leading(columnFields, size_t(columns.FieldsArea().Count())), third);
  TAxisLevelRange& columnRange = columns.LevelRanges.back();
  const TkuvCube& cube = view->Cube();
  for (int32_t q = FirstRowLevel(d, view->RowAxis().ShowSubtotals(), view->RowAxis().ShowGrandTotal()); q <= d; ++q) {
    TkuvLevel* level = view->Slice().Level(Joined(prefix, Leading(rowFields, size_t(q))), true);
    std::vector<TWidened> widened = WidenedFields(rows.LevelRanges[size_t(q)], rows.MeasuresArea(), *level, cube);
    for (const TWidened& w : WidenedFields(columnRange, columns.MeasuresArea(), *level, cube)) widened.push_back(w);
    Widen(widened, *level);
  }
  // The legend's values come from every detail record: a pass (and an index
  // in the legend's field order) only when some legend area shows fields.
  if (LegendShowsFields(legend)) {
    TkuvLevel* all = view->Slice().Level(Joined(Joined(columnFields, third), rowFields), true);
    for (all->First(); !all->Eof(); all->Next()) AddLegendValues(legend, *all);
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  OutputDebugString(std::to_string(elapsed.count()));

  for (TCubeGridAxis* axis : {&rows, &columns}) {
    if (!grid.IsColumnSeries())
      for (TAxisLevelRange& level : axis->LevelRanges) level = axis->LevelRanges.back();
    for (TAxisLevelRange& level : axis->LevelRanges)
      for (TAxisRange& range : level) range = {NiceValue(range.Min), NiceValue(range.Max), range.Name};
  }
}

}  // namespace kuv
