// The gallery's matrix items on a dashboard over the sample universe
// (samples/mdmeta, found by sample_files.h), their queries answered with
// sample sales rows: a matrix of states with their sales and a sparkline
// column of the sales over the months, the KPI table of three KPIs, the matrix chart coloured by
// category in chart modes 1 (columns) and 3 (lines), a matrix list of
// customers and the matrix title tiles. Text is measured with the recording
// context, so the layout is the same on every machine.
#include <functional>
#include <memory>

#include "client/ui/gallery_samples.h"
#include "dimmod/md_kpi.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_universe.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/recording_dc.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/items/dash_kpi_table_view.h"
#include "reports/dashboards/items/dash_matrix_samples.h"
#include "reports/dashboards/items/dash_matrix_card_view.h"
#include "reports/dashboards/items/dash_matrix_chart_view.h"
#include "reports/dashboards/items/dash_matrix_list_view.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/query_rows.h"
#include "reports/dashboards/items/sample_files.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv {

namespace Reports {

void AddSampleKPIs(MDModel::TMDUniverse& universe) {
  universe.KPIGroups->AddItem(&universe, "vendas").TimeDimension = "data.mes";
  // Each measure a different expression, so that each has a result column of its own.
  const struct {
    const char* Name;
    std::string_view Description;
    const char* Target;
    const char* Value;
  } kpis[] = {{"faturamento", "Faturamento", "sum(venda.liquido)", "sum(venda.valor)"},
              {"ticket", "Ticket médio"_w, "avg(venda.liquido)", "avg(venda.valor)"},
              {"quantidade", "Quantidade", "sum(venda.quantidade)", "count(venda.venda)"}};
  for (const auto& k : kpis) {
    MDModel::TMDKPI& kpi = universe.KPIs->AddItem(&universe, k.Name);
    kpi.GroupName = "vendas";
    kpi.Description = std::string(k.Description);
    universe.Measures->AddAttribute("", std::string(k.Name) + ".target", true).Expression = k.Target;
    universe.Measures->AddAttribute("", std::string(k.Name) + ".value", true).Expression = k.Value;
  }
}

}  // namespace Reports

namespace {

using Reports::TRows;

// Sales of three states, three categories and three months.
TRows SalesRows() {
  TRows rows;
  const char* states[] = {"SP", "RJ", "MG"};
  const char* categories[] = {"Bebidas", "Doces", "Limpeza"};
  for (int s = 0; s < 3; ++s)
    for (int c = 0; c < 3; ++c)
      for (int m = 1; m <= 3; ++m)
        rows.push_back({{"cliente.uf", Variant(states[s])},
                        {"produto.categoria", Variant(categories[c])},
                        {"data.mes", Variant(m)},
                        {"cliente.nome", Variant(std::string("Cliente ") + states[s] + " " + std::to_string(c + 1))},
                        {"sum(venda.valor)", Variant(1000.0 * (3 - s) + 250.0 * c + 300.0 * m * (s == 1 ? -1 : 1) + 900)},
                        {"sum(venda.quantidade)", Variant(10.0 * (s + 1) + c + m)}});
  return rows;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TKPISampleTable : public Reports::TMDODashKPITableView {
 public:
  using TMDODashKPITableView::TMDODashKPITableView;
  // Twelve months of targets per KPI, rising, with a dip in the middle.
  void ExecuteSparklineQuery(TkuvMDQueryView& view) override {
    TRows rows;
    for (int m = 1; m <= 12; ++m) {
      const double target = 100.0 + 12.0 * m - (m == 6 || m == 7 ? 40 : 0);
      rows.push_back({{"data.mes", Variant(m)},
                      {"faturamento.target", Variant(target * 200)},
                      {"ticket.target", Variant(300 - target)},
                      {"quantidade.target", Variant(target / 2)}});
    }
    Reports::AnswerQuery(view, rows);
  }
};
#pragma GCC diagnostic pop

// A dashboard on a form over the sample universe, its queries synchronous.
struct TSampleBoard {
  explicit TSampleBoard(int width, int height) {
    LoadSampleUniverse(universe);
    Reports::AddSampleKPIs(universe);
    form.SetBounds(0, 0, width, height);
    dashboard.SetUniverse(&universe);
    dashboard.AsyncQueries = false;
    dashboard.AutoRefresh = false;
    dashboard.SetParent(&form);
    dashboard.SetBounds(0, 0, width, height);
  }
  // The item read from xml fills the dashboard.
  template <class T>
  T& Add(const std::string& xml) {
    T* item = dashboard.Own(std::make_unique<T>(&dashboard));
    item->SetParent(&dashboard);
    item->SetAlign(TAlign::alClient);
    MDModel::TxpObjModelEx document;
    document.LoadMemory(xml);
    item->LoadFromXML(document.DocumentElement());
    return *item;
  }
  MDModel::TMDUniverse universe;
  TWinControl form;
  Reports::TMDODashboard dashboard;
};

// Prepares the matrix, answers its main and area queries with the sample rows and shows them.
void Answer(Reports::TMDODashMatrixView& matrix) {
  matrix.Prepare();
  Reports::AnswerQuery(matrix.QueryView(), SalesRows());
  for (const auto& area : matrix.AreaQueries()) Reports::AnswerQuery(*area->View, SalesRows());
  matrix.DataArrived();
}

void Draw(TDeviceContext& dc, int width, int height,
          const std::function<TWinControl&(TSampleBoard& board)>& build) {
  TManualClock clock;
  SetWindowClock(&clock);
  {
    TSampleBoard board(width, height);
    TWinControl& item = build(board);
    board.form.HandleNeeded();
    // As a page lays its items out once their data arrived: a chart's
    // columns fit the grid as it is sized.
    board.dashboard.SetBounds(0, 0, width, height - 1);
    board.dashboard.SetBounds(0, 0, width, height);
    item.PaintTo(dc, 0, 0);
  }
  SetWindowClock(nullptr);
}

// States down, their sales and the sales' trend over the months across.
const char* kStatesWithTrend =
    R"x(<dash.matrix name="Matriz"><cols><item expression="cliente.uf" exprtype="0" caption="UF"/></cols>)x"
    R"x(<rows><item expression="sum(venda.valor)" exprtype="1" caption="Valor" displayformat="#,##0"/></rows></dash.matrix>)x";

TWinControl& Matrix(TSampleBoard& board) {
  auto& matrix = board.Add<Reports::TMDODashMatrixView>(kStatesWithTrend);
  auto* sparkline = static_cast<Reports::TMDTableLayoutSparklineItem*>(matrix.RowsItems().AddNewOfClass("sparkline"));
  sparkline->SetCaption(std::string("Tendência"_w));
  sparkline->SparkType = 1;
  sparkline->IndicatorType = 1;
  sparkline->Position[2] = 160;
  sparkline->Section(Reports::ssSeries).AddNew()->SetExpression("data.mes");
  sparkline->Section(Reports::ssValues).AddNew()->SetExpression("sum(venda.valor)");
  matrix.Items().Add(sparkline);
  Answer(matrix);
  return matrix;
}

TWinControl& KPITable(TSampleBoard& board) {
  auto& table = board.Add<TKPISampleTable>(R"x(<dash.kpitable name="KPIs"/>)x");
  for (const char* name : {"faturamento", "ticket", "quantidade"}) table.AddKPIItem(name);
  table.Prepare();
  Reports::AnswerQuery(table.QueryView(), {{{"faturamento.target", Variant(150000.0)}, {"faturamento.value", Variant(132500.0)},
                                           {"ticket.target", Variant(180.0)}, {"ticket.value", Variant(192.5)},
                                           {"quantidade.target", Variant(900.0)}, {"quantidade.value", Variant(610.0)}}});
  table.DataArrived();
  return table;
}

TWinControl& Chart(TSampleBoard& board, int mode) {
  auto& chart = board.Add<Reports::TMDODashMatrixChartView>(
      R"x(<dash.matrixchart name="Grafico"><cols><item expression="sum(venda.valor)" exprtype="1" caption="Valor"/></cols>)x"
      R"x(<rows><item expression="cliente.uf" exprtype="0" caption="UF"/></rows>)x"
      R"x(<legends><color><item expression="produto.categoria" exprtype="0" caption="Categoria"/></color></legends>)x"
      R"x(</dash.matrixchart>)x");
  chart.Grid()->SetDisplayMode(mode);
  Answer(chart);
  return chart;
}

TWinControl& List(TSampleBoard& board) {
  auto& list = board.Add<Reports::TMDODashMatrixListView>(
      R"x(<dash.matrixlist name="Lista"><cols><item expression="cliente.nome" exprtype="0" caption="Cliente"/>)x"
      R"x(<item expression="cliente.uf" exprtype="0" caption="UF"/></cols></dash.matrixlist>)x");
  Answer(list);
  return list;
}

TWinControl& Title(TSampleBoard& board) {
  auto& title = board.Add<Reports::TMDODashMatrixCardView>(
      R"x(<dash.matrixtitle name="Ficha"><cols><item expression="cliente.uf" exprtype="0" caption="UF"/>)x"
      R"x(<item expression="produto.categoria" exprtype="0" caption="Categoria"/>)x"
      R"x(<item expression="sum(venda.valor)" exprtype="1" caption="Valor" displayformat="#,##0"/></cols></dash.matrixtitle>)x");
  Answer(title);
  return title;
}

}  // namespace

std::vector<TGallerySample> MatrixItemSamples() {
  const auto sample = [](const char* name, int width, int height, std::function<TWinControl&(TSampleBoard&)> build) {
    return TGallerySample{name, width, height,
                          [=](TDeviceContext& dc) { Draw(dc, width, height, build); }};
  };
  return {sample("dash-matrix", 640, 220, Matrix),
          sample("dash-kpitable", 560, 160, KPITable),
          sample("dash-matrixchart-1", 560, 300, [](TSampleBoard& b) -> TWinControl& { return Chart(b, 1); }),
          sample("dash-matrixchart-3", 560, 300, [](TSampleBoard& b) -> TWinControl& { return Chart(b, 3); }),
          sample("dash-matrixlist", 420, 260, List),
          sample("dash-matrixtitle", 560, 200, Title)};
}

}  // namespace kuv
