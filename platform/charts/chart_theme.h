#pragma once
// Chart themes: named looks that set a chart's fonts, colours, frames,
// axes, legend and series marks at once, with a palette of their own.
// Themes are registered in a process-wide list and found by class name.
// The library's start routine fills the list before any worker thread
// runs; afterwards it is only read, so it takes no lock.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/color.h"

namespace kuv::Charts {

class TChart;

class TChartTheme {
 public:
  virtual ~TChartTheme() = default;
  virtual std::string ClassName() const = 0;
  virtual std::string Description() const { return {}; }
  virtual std::vector<TColor> Palette() const = 0;
  // The theme's look on the chart and the series it has, then its palette.
  void Apply(TChart& chart) const;

 protected:
  virtual void ApplyLook(TChart& chart) const = 0;
};

// Appends a theme; the list owns it.
void RegisterChartTheme(std::unique_ptr<TChartTheme> theme);
int ChartThemeCount();
// Raises "List index out of bounds (<index>)".
const TChartTheme& ChartTheme(int index);
// The first registered theme of that class name, ignoring ASCII case; nullptr when none.
const TChartTheme* FindChartTheme(std::string_view className);
// Frees every theme (the library's unload).
void FreeChartThemes();

}  // namespace kuv::Charts
