#pragma once
// TMetroTheme: the reports' flat chart look: no bevels, frame or walls,
// silver axis lines without grids, gray "Segoe UI" labels, a blue title,
// the legend at the bottom in the series' colours, white marks, and a
// palette of ten bright colours.
#include "platform/charts/chart_theme.h"

namespace kuv::Reports {

class TMetroTheme : public Charts::TChartTheme {
 public:
  std::string ClassName() const override { return "TMetroTheme"; }
  std::vector<TColor> Palette() const override;

 protected:
  void ApplyLook(Charts::TChart& chart) const override;
};

}  // namespace kuv::Reports
