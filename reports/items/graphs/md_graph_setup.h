#pragma once
// The chart operations of a chart item: the chart its preview shows and
// the charts the renderer fills from data are made alike through them.
#include <string>

#include "platform/charts/chart.h"
#include "reports/items/graphs/md_graph_kinds.h"

namespace kuv::Reports {

class TMDGraphLayout;

// A new series of the kind, owned by the chart; nullptr for a number that
// names no kind.
Charts::TChartSeries* CreateChartSeries(Charts::TChart& chart, TMDGraphLayoutSerieType seriesType);
// The legend's alignment for a position; a number that names none leaves it.
void AlignChartLegend(Charts::TChart& chart, TMDGraphLegendPos position);
// The item's 3D view, legend, axis titles and label sizes, and title on the
// chart. The axes depend on the chart's first series: the value axis is
// titled with the values' captions; below vertical values the category
// labels' band is one text line per categories item.
void SetupChartFromGraphLayout(Charts::TChart& chart, TMDGraphLayout& graph);
// Applies the registered theme of class "T" + name + "Theme" (ASCII case
// ignored), palette included; nothing when none has that name.
void ApplyChartTheme(Charts::TChart& chart, const std::string& name);

}  // namespace kuv::Reports
