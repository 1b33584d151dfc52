// A chart item on the page: filled from its data set and drawn as a vector
// picture the width of its cell, in the item's proportions.
#include <cmath>

#include "platform/charts/chart_painter.h"
#include "platform/graphics/metafile.h"
#include "reports/items/graphs/md_graph_layout.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_graph_chart.h"
#include "reports/rendering/md_preview_ex.h"

namespace kuv::Reports {

int32_t TMDDocRenderer::RenderGraph(TRect& rect, TMDGraphLayout& graph) {
  if (graph.Width() <= 0 || rect.Width() <= 0) return 0;
  double height = double(graph.Height()) / graph.Width() * rect.Width();
  if (rect.Top + height > BodyBottom) {
    // A chart taller than a whole page body shrinks to it on an empty page
    // instead of moving on from page to page.
    if (PageHasContent() || BodyBottom <= rect.Top) return 2;
    height = BodyBottom - rect.Top;
  }
  if (graph.GetDataSetPath().empty()) return 0;
  TDataSet* dataSet = FindDataSet(graph.GetDataSetPath());
  if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return 0;
  const int chartHeight = static_cast<int>(std::nearbyint(height));
  const auto chart = FillGraphChart(graph, *dataSet, rect.Width(), chartHeight,
                                    [this](TDataSet& advanced) { RecordAdvanced(advanced); });
  TMetafile picture;
  picture.SetSize(rect.Width(), chartHeight);
  Charts::DrawChart(*chart, *picture.NewCanvas(), {0, 0, rect.Width(), chartHeight});
  Preview->Canvas().Draw(picture, gmPixels, rect.Left, rect.Top, rect.Left + rect.Width() + 1,
                         rect.Top + height + 1);
  rect.Bottom = static_cast<int32_t>(std::nearbyint(rect.Top + height));
  dataSet->Last();
  return 1;
}

}  // namespace kuv::Reports
