// The cube grid's gallery samples: a small sales cube (rows UF and
// Categoria, columns Mês; Valor and Quantidade) as a table with totals, in
// list layout and with the row headers frozen while the columns scroll 60
// pixels; and the chart that compact mode is for: one measure (Valor) down
// the rows against the months, where headers have no height (the months'
// labels belong to the scale strip) and the measure's caption stands up at
// the left. The cells are the content pane's, drawn white here. The member
// filter is shown dropped down from the state button, on a screen of its own.
#include <memory>

#include "client/ui/drop_down_form.h"
#include "client/ui/gallery_samples.h"
#include "platform/controls/form.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/screen.h"
#include "platform/graphics/screen_compositor.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/cube_grid_controller_form.h"
#include "reports/dashboards/grid/graph_columns.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

std::unique_ptr<TkuvCube> SampleSalesCube() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  const struct {
    const char* Name;
    std::string_view Caption;
    char Type;
    uint16_t Size;
  } fields[] = {{"UF", "UF", 'A', 2},          {"CATEGORIA", "Categoria", 'A', 20}, {"MES", "Mês"_w, 'A', 7},
                {"VALOR", "Valor", 'N', 15}, {"QUANTIDADE", "Quantidade", 'N', 10}};
  for (const auto& f : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(f.Name);
    def.SetDataType(f.Type);
    def.SetSize(f.Size);
    def.SetCaption(f.Caption);
  }
  TkuvRecordset sales;
  sales.SetFieldDefs(std::move(defs));
  const char* states[] = {"SP", "RJ", "MG"};
  const char* categories[] = {"Bebidas", "Doces", "Limpeza"};
  const char* months[] = {"2026-01", "2026-02", "2026-03"};
  for (int s = 0; s < 3; ++s)
    for (int c = 0; c < 3 - s; ++c)
      for (int m = 0; m < 3; ++m) {
        const Variant row[] = {states[s], categories[c], months[m], 100.0 * (s + 1) + 10 * c + m, c + m + 1};
        sales.AppendValues(row);
      }
  sales.FieldDef(3).MeasureKind = 1;
  sales.FieldDef(4).MeasureKind = 1;
  auto cube = std::make_unique<TkuvCube>();
  cube->FactNames() = {"VALOR", "QUANTIDADE"};
  cube->Load(sales);
  return cube;
}

// The sample's fields: states and categories down, months across, Valor
// and Quantidade in a table with totals; then configure's changes.
void FillSample(TkuvCubeGrid& grid, TkuvCube& cube, const std::function<void(TkuvCubeGrid&)>& configure) {
  grid.SetCube(&cube);
  grid.RowAxis().FieldsArea().AddColumn("UF");
  grid.RowAxis().FieldsArea().AddColumn("CATEGORIA");
  grid.ColumnAxis().FieldsArea().AddColumn("MES");
  TCubeGridAxisFactColumn& values = grid.ColumnAxis().MeasuresArea().AddMeasureColumn("VALOR");
  values.AddMeasure("VALOR");
  values.AddMeasure("QUANTIDADE");
  grid.SetDisplayMode(TkuvCubeGrid::kTableMode);
  grid.SetShowTotals(1);
  configure(grid);
}

// A grid over the sample cube, configured, bound, scrolled and painted.
void DrawSample(TDeviceContext& dc, int width, int height, const std::function<void(TkuvCubeGrid&)>& configure,
                int32_t scroll = 0) {
  std::unique_ptr<TkuvCube> cube = SampleSalesCube();
  TkuvCubeGrid grid;
  grid.SetBounds(0, 0, width, height);
  FillSample(grid, *cube, configure);
  grid.SetActive(true);
  grid.HorzScrollBar().SetPosition(scroll);
  grid.PaintTo(dc, 0, 0);
  grid.SetCube(nullptr);
}

// A chart of one measure (Valor) by state and category against the months.
void ChartSample(TkuvCubeGrid& grid, int mode) {
  grid.ColumnAxis().MeasuresArea().Clear();
  grid.ColumnAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
  grid.SetShowTotals(0);
  grid.SetDisplayMode(mode);
  grid.Content().LabelMode = 2;
}

// The months as a series inside each row: the month field below the column axis's detail level.
void SeriesSample(TkuvCubeGrid& grid, int mode) {
  grid.ColumnAxis().MeasuresArea().Clear();
  grid.RowAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
  grid.ColumnAxis().SetDetailLevel(0);
  grid.SetShowTotals(0);
  grid.SetDisplayMode(mode);
}

// Shapes placed by Valor (down) and Quantidade (across) in each state and month.
void ShapesSample(TkuvCubeGrid& grid) {
  grid.RowAxis().FieldsArea().Clear();
  grid.RowAxis().FieldsArea().AddColumn("UF");
  grid.ColumnAxis().MeasuresArea().Clear();
  grid.RowAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
  grid.ColumnAxis().MeasuresArea().AddMeasureColumn("QUANTIDADE").AddMeasure("QUANTIDADE");
  grid.SetShowTotals(0);
  grid.SetDisplayMode(4);
}

// The shapes with the legend: coloured, shaped and sized by category.
void LegendSample(TkuvCubeGrid& grid) {
  ShapesSample(grid);
  grid.SetOptions(7);
  for (int area : {TCubeGridLegend::kColourArea, TCubeGridLegend::kShapeArea, TCubeGridLegend::kSizeArea})
    grid.Legend().DetailArea(area).AddColumn("CATEGORIA");
}

// A sparkline of Valor over the months with its trend, and a bullet of Valor against its own target (Valor), by state.
void GraphColumnsSample(TkuvCubeGrid& grid) {
  grid.RowAxis().FieldsArea().Clear();
  grid.RowAxis().FieldsArea().AddColumn("UF");
  grid.ColumnAxis().FieldsArea().Clear();
  TCubeGridAxisArea& measures = grid.ColumnAxis().MeasuresArea();
  measures.Clear();
  auto sparkline = std::make_unique<TCubeGridAxisSparklineColumn>(measures);
  sparkline->FieldName = "VALOR";
  sparkline->SetCaption(std::string("Tendência"_w));
  sparkline->GraphType = TCubeGridAxisGraphColumn::kColumns;
  sparkline->Indicator = 1;
  sparkline->SetCube(SampleSalesCube());
  sparkline->Cube()->FactNames() = {"VALOR"};
  sparkline->AddSeries("MES");
  measures.AppendColumn(std::move(sparkline)).SetWidth(140);
  auto bullet = std::make_unique<TCubeGridAxisBulletColumn>(measures);
  bullet->FieldName = "VALOR";
  bullet->SetCaption("Meta");
  bullet->TargetField = "VALOR";
  bullet->ValueField = "VALOR";
  bullet->Indicator = 2;
  measures.AppendColumn(std::move(bullet)).SetWidth(140);
  grid.SetShowTotals(0);
  grid.SetListLayout(true);
}

// The state button's member filter dropped down over the table, RJ
// unchecked, on a screen of the picture's size
// (put back after, with the clock and the active window).
void DrawFilterSample(TDeviceContext& dc, int width, int height) {
  const TScreenInfo savedScreen = Screen();
  Screen().Width = width;
  Screen().Height = height;
  TManualClock clock;
  SetWindowClock(&clock);
  {
    std::unique_ptr<TkuvCube> cube = SampleSalesCube();
    TForm host;
    host.SetBorderStyle(TFormBorderStyle::bsNone);
    host.SetBounds(0, 0, width, height);
    TkuvCubeGrid grid;
    grid.SetBounds(0, 0, width, height);
    grid.SetParent(&host);
    FillSample(grid, *cube, [](TkuvCubeGrid& g) { g.SetShowTotals(0); });
    host.Show();
    grid.SetActive(true);
    TCubeGridAxis& rows = grid.RowAxis();
    rows.ShowColumnFilter(rows.FieldsArea().Columns(0));
    TfrmCubeGridController& form = *rows.FilterForm();
    form.Filter().ToggleLine(1);  // SP, RJ, MG: RJ
    for (int i = 0; i < 4; ++i) {
      clock.Advance(TDropShadow::kFadeInterval);
      ProcessMessages();
    }
    std::unique_ptr<TCairoDC> screen = ComposeScreen();
    dc.AlphaBlend(*screen, {0, 0, width, height}, {0, 0, width, height}, 255);
    form.CancelFilter();
    ProcessMessages();
    grid.SetParent(nullptr);
    grid.SetCube(nullptr);
  }
  SetActiveWindow(nullptr);
  SetWindowClock(nullptr);
  Screen() = savedScreen;
}

}  // namespace

std::vector<TGallerySample> CubeGridSamples() {
  return {
      {"cube-grid-table", 480, 260, [](TDeviceContext& dc) { DrawSample(dc, 480, 260, [](TkuvCubeGrid&) {}); }},
      {"cube-grid-list", 480, 260,
       [](TDeviceContext& dc) {
         DrawSample(dc, 480, 260, [](TkuvCubeGrid& grid) {
           grid.SetListLayout(true);
           grid.SetShowTotals(0);
         });
       }},
      {"cube-grid-compact", 480, 200,
       [](TDeviceContext& dc) {
         DrawSample(dc, 480, 200, [](TkuvCubeGrid& grid) {
           grid.RowAxis().FieldsArea().Clear();
           grid.ColumnAxis().MeasuresArea().Clear();
           grid.RowAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
           grid.SetListLayout(true);
           grid.SetShowTotals(0);
           grid.SetDisplayMode(0);
           grid.SetCompactMode(true);
         });
       }},
      {"cube-grid-frozen", 320, 200,
       [](TDeviceContext& dc) {
         DrawSample(dc, 320, 200, [](TkuvCubeGrid& grid) { grid.ColumnAxis().SetFrozenScroll(true); }, 60);
       }},
      {"cube-grid-mode-1", 480, 260,
       [](TDeviceContext& dc) { DrawSample(dc, 480, 260, [](TkuvCubeGrid& grid) { SeriesSample(grid, 1); }); }},
      {"cube-grid-mode-2", 480, 260,
       [](TDeviceContext& dc) { DrawSample(dc, 480, 260, [](TkuvCubeGrid& grid) { ChartSample(grid, 2); }); }},
      {"cube-grid-mode-3", 480, 260,
       [](TDeviceContext& dc) { DrawSample(dc, 480, 260, [](TkuvCubeGrid& grid) { SeriesSample(grid, 3); }); }},
      {"cube-grid-mode-4", 480, 260,
       [](TDeviceContext& dc) {
         DrawSample(dc, 480, 260, [](TkuvCubeGrid& grid) { ShapesSample(grid); });
       }},
      {"cube-grid-mode-6", 480, 260,
       [](TDeviceContext& dc) { DrawSample(dc, 480, 260, [](TkuvCubeGrid& grid) { grid.SetDisplayMode(6); }); }},
      {"cube-grid-legend", 560, 300,
       [](TDeviceContext& dc) { DrawSample(dc, 560, 300, [](TkuvCubeGrid& grid) { LegendSample(grid); }); }},
      // 640 wide: on a narrower screen link bars fold into one "Clique para Funções" link.
      {"cube-grid-filter", 640, 400, [](TDeviceContext& dc) { DrawFilterSample(dc, 640, 400); }},
      {"cube-grid-graph-columns", 480, 200,
       [](TDeviceContext& dc) { DrawSample(dc, 480, 200, [](TkuvCubeGrid& grid) { GraphColumnsSample(grid); }); }},
  };
}

}  // namespace kuv
