#include "platform/charts/chart_theme.h"

#include "platform/charts/chart.h"
#include "platform/text/ansi_case.h"

namespace kuv::Charts {

namespace {

std::vector<std::unique_ptr<TChartTheme>>& Themes() {
  static std::vector<std::unique_ptr<TChartTheme>> themes;
  return themes;
}

}  // namespace

void TChartTheme::Apply(TChart& chart) const {
  ApplyLook(chart);
  chart.SetColorPalette(Palette());
}

void RegisterChartTheme(std::unique_ptr<TChartTheme> theme) { Themes().push_back(std::move(theme)); }

int ChartThemeCount() { return static_cast<int>(Themes().size()); }

const TChartTheme& ChartTheme(int index) {
  if (index < 0 || index >= ChartThemeCount()) RaiseChartIndexError(index);
  return *Themes()[static_cast<size_t>(index)];
}

const TChartTheme* FindChartTheme(std::string_view className) {
  for (const auto& theme : Themes())
    if (SameTextAscii(theme->ClassName(), className)) return theme.get();
  return nullptr;
}

void FreeChartThemes() { Themes().clear(); }

}  // namespace kuv::Charts
