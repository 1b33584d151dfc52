#pragma once
// Tests only: a data grid in a form over a method view of sales held in
// memory (VENDA N 10, PRODUTO A 20, VALOR N 15.2), measuring text with the
// recording context's fixed metrics (6 pixels a character, 13 a line).
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "client/grids/custom_hl_grid.h"
#include "client/grids/db_grid_ex.h"
#include "client/methodviews/method_view.h"
#include "platform/data/data_source.h"
#include "platform/graphics/recording_dc.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv::test {

inline std::unique_ptr<TkuvRecordset> Sales(int32_t rows) {
  std::vector<std::vector<Variant>> values;
  for (int32_t i = 1; i <= rows; ++i)
    values.push_back({Variant(i), Variant("Produto " + std::to_string(i)), Variant(i * 1.5)});
  auto rs = Table({{"VENDA", 'N', 10}, {"PRODUTO", 'A', 20}, {"VALOR", 'N', 15}}, values);
  for (int32_t i = 0; i < 3; ++i) rs->FieldDef(i).Flags = 0x01;  // visible
  return rs;
}

// Sales by state and city (VENDA N 10, UF A 2, CIDADE A 20, VALOR N 15.2):
// 1 SP Santos 10, 2 RJ Niteroi 20, 3 SP Campinas 30, 4 SP Santos 40.
inline std::unique_ptr<TkuvRecordset> SalesByState() {
  auto rs = Table({{"VENDA", 'N', 10}, {"UF", 'A', 2}, {"CIDADE", 'A', 20}, {"VALOR", 'N', 15, 2}},
                  {{Variant(1), Variant("SP"), Variant("Santos"), Variant(10.0)},
                   {Variant(2), Variant("RJ"), Variant("Niteroi"), Variant(20.0)},
                   {Variant(3), Variant("SP"), Variant("Campinas"), Variant(30.0)},
                   {Variant(4), Variant("SP"), Variant("Santos"), Variant(40.0)}});
  for (int32_t i = 0; i < rs->FieldCount(); ++i) rs->FieldDef(i).Flags = 0x01;  // visible
  return rs;
}

// Knows every interface as the sales' fields, as a pass-through query's result might be.
class TSalesInterfaces : public TKUVInterfaceDefsSource {
 public:
  TSalesInterfaces() : previous_(SetInterfaceDefsSource(this)) {}
  ~TSalesInterfaces() override { SetInterfaceDefsSource(previous_); }
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    TKUVSymbolDefs defs(mode);
    defs.SetDefName(std::string(fullName));
    for (const auto& [name, type, size] : {std::tuple{"VENDA", 'N', 10}, {"PRODUTO", 'A', 20}, {"VALOR", 'N', 15}}) {
      defs.AddSymbol(name).SetDataType(type);
      defs.SymbolByName(name).SetSize(static_cast<uint16_t>(size));
      defs.SymbolByName(name).Flags = 0x01;  // visible
    }
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }

 private:
  TKUVInterfaceDefsSource* previous_;
};

// Orders of teste.Pedido: order 1 with two items (Prego 10, Porca 5), order 2
// with one (Parafuso 7). The item type resolves while the rules' test
// interfaces are in scope.
inline std::unique_ptr<TkuvRecordset> Orders() {
  auto items = [](const std::vector<std::pair<std::string, int>>& rows) {
    TkuvRecordset rs;
    rs.SetDefinitionName("teste.Item");
    for (const auto& [produto, quantidade] : rows)
      rs.AppendValues(std::vector<Variant>{Variant(produto), Variant(quantidade)});
    return rs.GetAsString();
  };
  auto rs = Table({{"PEDIDO", 'N'}, {"ITENS", 'R'}}, {{Variant(1), Variant(items({{"Prego", 10}, {"Porca", 5}}))},
                                                       {Variant(2), Variant(items({{"Parafuso", 7}}))}});
  rs->FieldDef(1).SetTypeName("teste.Item");
  for (int32_t i = 0; i < 2; ++i) rs->FieldDef(i).Flags = 0x01;  // visible
  return rs;
}

// The grid in a form, 400 x 200, before its data source is set.
template <class Grid = TCustomHLGrid>
struct TGridOverSales {
  TWinControl form;
  Grid grid;
  TWinControl next;
  TkuvMethodView view;
  TDataSource source;

  explicit TGridOverSales(int32_t rows = 10) : TGridOverSales(Sales(rows)) {}
  // Over any recordset.
  explicit TGridOverSales(std::unique_ptr<TkuvRecordset> rs) {
    form.SetBounds(0, 0, 500, 300);
    grid.SetMeasureContext(std::make_unique<TRecordingDC>());
    grid.SetParent(&form);
    grid.SetBounds(0, 0, 400, 200);
    next.SetParent(&form);
    next.SetTabStop(true);
    next.SetBounds(0, 250, 50, 20);
    form.HandleNeeded();
    view.SetClientRecordset(rs.release());
    source.SetDataSet(&view);
    view.Open();
  }
  void Bind() {
    grid.SetDataSource(&source);
    grid.SetFocus();
  }
  std::vector<std::string> Paint() {
    TRecordingDC dc;
    grid.PaintTo(dc, 0, 0);
    return dc.Calls();
  }
  int32_t Venda() { return view.FieldByName("VENDA").AsInteger(); }
};

// The data grid with titles, the indicator, sizable and editable columns
// that keep their own widths: tests of the data grid reckon their
// coordinates with these (VENDA from x 20, PRODUTO from 84, VALOR from 208).
constexpr TDBGridExOptions kIndicatorGridOptions = Opt(TDBGridExOption::dgeTitles) |
                                                   Opt(TDBGridExOption::dgeColSizing) |
                                                   Opt(TDBGridExOption::dgeEditing) |
                                                   Opt(TDBGridExOption::dgeMultiSelect);

template <class Grid = TDBGridEx>
struct TExGridOverSales : TGridOverSales<Grid> {
  explicit TExGridOverSales(int32_t rows = 10) : TGridOverSales<Grid>(rows) {
    this->grid.SetOptions(kIndicatorGridOptions);
  }
  explicit TExGridOverSales(std::unique_ptr<TkuvRecordset> rs) : TGridOverSales<Grid>(std::move(rs)) {
    this->grid.SetOptions(kIndicatorGridOptions);
  }
};

}  // namespace kuv::test
