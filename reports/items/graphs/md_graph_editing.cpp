// The chart's design-time drop areas: one per list, laid over the chart's
// plot and legend in its parent, and the selection they share.
#include <algorithm>

#include "platform/charts/chart_painter.h"
#include "platform/text/cp1252.h"
#include "reports/items/graphs/md_graph_drop_area.h"
#include "reports/items/graphs/md_graph_layout.h"
#include "reports/model/md_measure_dc.h"
#include "reports/model/interfaced_object_list.h"

namespace kuv::Reports {
namespace {

constexpr int32_t kAreaHeight = 22;
constexpr int32_t kSeriesWidth = 70;

}  // namespace

// The chart owns the areas, which start hidden. Their order, categories, values, series, is the
// one that DropArea and GetDataItemList use for their indexes.
void TMDGraphLayout::CreateDropAreas() {
  struct TAreaSetup {
    TMDGraphValuesItemList* List;
    std::string_view Caption;
    int32_t Accepted;
  };
  const TAreaSetup setups[] = {{categories_.get(), "Categorias", dakDimensions},
                               {values_.get(), "Valores", dakMeasures},
                               {series_.get(), "Séries"_w, dakDimensions}};
  for (int i = 0; i < 3; ++i) {
    TMDGraphDropArea& area = *(dropAreas_[i] = Own(std::make_unique<TMDGraphDropArea>()));
    area.Caption = std::string(setups[i].Caption);
    area.AcceptedKind = setups[i].Accepted;
    area.SetVisible(false);
    area.SetList(setups[i].List);
    area.OnSelectionChanged = [this, &area](TControl*) { DropAreaSelected(area); };
  }
}

TMDGraphDropArea& TMDGraphLayout::DropArea(int32_t index) const {
  if (index < 0 || index >= 3) RaiseListIndexError(index);
  return *dropAreas_[index];
}

// Does nothing until the areas exist or once the chart is being destroyed. It measures on a shared
// device, so the chart need not have been painted.
void TMDGraphLayout::PlaceDropAreas() {
  if (!dropAreas_[0] || IsDestroying()) return;
  TCanvas canvas(&SharedMeasureDC());
  const Charts::TChartLayout layout = Charts::MeasureChart(*this, canvas, ClientRect());
  const TRect plot = layout.Plot, legend = layout.Legend;
  // The layout is relative to the chart but the areas are its siblings, so its position is added:
  // with the chart at 40, a plot starting at 50 puts them at 90.
  const int32_t x = Left(), y = Top(), width = std::max(0, plot.Width() - 1);
  TMDGraphDropArea &categories = *dropAreas_[0], &values = *dropAreas_[1], &series = *dropAreas_[2];
  categories.SetBounds(x + plot.Left, y + plot.Bottom - kAreaHeight, width, kAreaHeight);
  values.SetBounds(x + plot.Left, y + plot.Top, width, kAreaHeight);
  // Without a legend to sit under, the series area goes 10 below the values area, which is 32
  // below the plot's top.
  if (Legend.Visible && legend.Width() > 0)
    series.SetBounds(x + legend.Left, y + legend.Bottom, legend.Width(), kAreaHeight);
  else
    series.SetBounds(x + plot.Left, values.Top() + kAreaHeight + 10, kSeriesWidth, kAreaHeight);
}

// Places the areas first, as the layout may have changed while they were hidden. An area with no
// parent stays hidden.
void TMDGraphLayout::ShowDropAreas() {
  PlaceDropAreas();
  for (TMDGraphDropArea* area : dropAreas_)
    if (area->Parent()) area->SetVisible(true);
}

void TMDGraphLayout::HideDropAreas() {
  for (TMDGraphDropArea* area : dropAreas_) area->SetVisible(false);
}

void TMDGraphLayout::DoEnter() {
  ShowDropAreas();
  SelectInPage();
}

void TMDGraphLayout::BoundsChanged() {
  TChart::BoundsChanged();
  PlaceDropAreas();
}

// Makes the item chosen in one area the chart's selection and clears the other two.
void TMDGraphLayout::DropAreaSelected(TMDGraphDropArea& selected) {
  if (selected.ItemIndex() < 0) return;  // a selection cleared here
  selected_ = selected.List()->GetItemIntf(selected.ItemIndex());
  for (TMDGraphDropArea* area : dropAreas_)
    if (area != &selected) area->SetItemIndex(-1);
  // Selects again only when the chart is already the page's selected item, so a choice here does
  // not take the selection from another item.
  if (TMDPageLayout* page = GetPage(); page && page->GetSelectedItem().get() == static_cast<IMDPageItem*>(this))
    SelectInPage();
}

}  // namespace kuv::Reports
