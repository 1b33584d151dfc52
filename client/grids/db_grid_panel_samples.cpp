// Samples of the data grid's panels and column menu: sales by state grouped
// by state with the grouping panel above the grid, the selection panel of
// three checked sales, and the column menu of the state column, dropped
// down with one value checked.
#include "client/grids/column_menu.h"
#include "client/grids/db_grid_ex.h"
#include "client/grids/db_grid_panels.h"
#include "client/grids/sample_table.h"
#include "client/methodviews/method_view.h"
#include "client/ui/gallery_samples.h"
#include "platform/controls/top_level_windows.h"
#include "platform/data/data_source.h"

namespace kuv {

namespace {

// VENDA N 10, UF A 2, CIDADE A 20, VALOR N 15.2.
std::unique_ptr<TkuvRecordset> SalesByStateSample() {
  const std::pair<const char*, const char*> places[] = {{"SP", "Santos"}, {"RJ", "Niteroi"}, {"SP", "Campinas"},
                                                        {"MG", "Uberaba"}, {"RJ", "Parati"},  {"SP", "Santos"}};
  std::vector<std::vector<Variant>> rows;
  for (const auto& [uf, cidade] : places) {
    const int32_t venda = static_cast<int32_t>(rows.size()) + 1;
    rows.push_back({Variant(venda), Variant(uf), Variant(cidade), Variant(venda * 12.5)});
  }
  return SampleTable({{"VENDA", 'N', 10, 0}, {"UF", 'A', 2, 0}, {"CIDADE", 'A', 20, 0}, {"VALOR", 'N', 15, 2}}, rows);
}

// A form with the grid over the sales; panels go where each sample puts them.
struct TSampleGrid {
  TForm form;
  TDBGridEx grid;
  TkuvMethodView view;
  TDataSource source;
  explicit TSampleGrid(int32_t top) {
    form.SetBounds(0, 0, 400, 260);
    grid.SetParent(&form);
    grid.SetBounds(0, top, 400, 200);
    form.HandleNeeded();
    view.SetClientRecordset(SalesByStateSample().release());
    source.SetDataSet(&view);
    view.Open();
    grid.SetDataSource(&source);
    using O = TDBGridExOption;
    grid.SetOptions(Opt(O::dgeTitles) | Opt(O::dgeColSizing) | Opt(O::dgeMultiSelect));
  }
  ~TSampleGrid() {
    grid.SetGrouppingPanel(nullptr);
    grid.SetSelectionPanel(nullptr);
    grid.SetDataSource(nullptr);
  }
};

// A 40-pixel strip of the form at top.
void PlacePanel(TDBGridCustomPanel& panel, TSampleGrid& s, int32_t top, TColor color) {
  panel.SetParent(&s.form);
  panel.SetBounds(0, top, 400, 40);
  panel.SetColor(color);
}

void DrawGroupingPanelSample(TDeviceContext& dc) {
  TSampleGrid s(40);
  TDBGridGrouppingPanel panel;
  PlacePanel(panel, s, 0, clBtnFace);
  s.grid.SetGrouppingPanel(&panel);
  s.grid.SetGroupFields({"UF", "CIDADE"});
  panel.PaintTo(dc, 0, 0);
  s.grid.PaintTo(dc, 0, panel.Height());
}

void DrawSelectionPanelSample(TDeviceContext& dc) {
  TSampleGrid s(0);
  TDBGridSelectionPanel panel;
  PlacePanel(panel, s, 200, clWindow);
  s.grid.SetSelectionPanel(&panel);
  panel.SetDisplayFieldName("CIDADE");
  for (int32_t recNo : {1, 3, 4}) {
    s.view.SetRecNo(recNo);
    s.grid.SelectedRows().SetCurrentRowSelected(true);
  }
  s.grid.PaintTo(dc, 0, 0);
  panel.PaintTo(dc, 0, 200);
}

void DrawColumnMenuSample(TDeviceContext& dc) {
  TSampleGrid s(0);
  ShowTopLevelWindow(s.form, false);
  s.grid.OpenColumnMenu(1);  // UF
  if (TColumnMenu* menu = s.grid.ColumnMenu()) {
    menu->ListView().Locate("UF", Variant("RJ"), 0);
    menu->List().SelectedRows().SetCurrentRowSelected(true);
    menu->SetBounds(0, 0, 200, 260);
    menu->PaintTo(dc, 0, 0);
    s.grid.CloseColumnMenu();
  }
  HideTopLevelWindow(s.form);
}

}  // namespace

std::vector<TGallerySample> DBGridPanelSamples() {
  return {{"db-grid-grouping-panel", 400, 240, DrawGroupingPanelSample},
          {"db-grid-selection-panel", 400, 240, DrawSelectionPanelSample},
          {"db-grid-column-menu", 200, 260, DrawColumnMenuSample}};
}

}  // namespace kuv
