// The data grid's sample: ten sales in memory, alternating row colours,
// two selected records drawn beveled in the selection colour, and the footer.
#include "client/grids/db_grid_ex.h"
#include "client/grids/sample_table.h"
#include "client/methodviews/method_view.h"
#include "client/ui/gallery_samples.h"
#include "platform/data/data_source.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {

namespace {

// VENDA N 10, PRODUTO A 20, VALOR N 15.2: sale i sells "Produto i" for 1.5 i.
std::unique_ptr<TkuvRecordset> SampleSales() {
  std::vector<std::vector<Variant>> rows;
  for (int32_t i = 1; i <= 10; ++i) rows.push_back({Variant(i), Variant("Produto " + std::to_string(i)), Variant(i * 1.5)});
  return SampleTable({{"VENDA", 'N', 10, 0}, {"PRODUTO", 'A', 20, 0}, {"VALOR", 'N', 15, 2}}, rows);
}

void DrawDBGridEffectsSample(TDeviceContext& dc) {
  TWinControl form;
  form.SetBounds(0, 0, 400, 200);
  TDBGridEx grid;
  grid.SetParent(&form);
  grid.SetBounds(0, 0, 400, 200);
  form.HandleNeeded();
  TkuvMethodView view;
  view.SetClientRecordset(SampleSales().release());
  TDataSource source;
  source.SetDataSet(&view);
  view.Open();
  grid.SetDataSource(&source);
  grid.SetFocus();
  // The indicator shows the checked rows; the columns keep their own widths.
  using O = TDBGridExOption;
  grid.SetOptions(Opt(O::dgeTitles) | Opt(O::dgeColSizing) | Opt(O::dgeEditing) | Opt(O::dgeMultiSelect) |
                  Opt(O::dgeFooter));
  grid.RowsEffect().SetActive(true);
  grid.RowsEffect().SetOddColor(RGB(255, 255, 255));
  grid.RowsEffect().SetEvenColor(RGB(235, 242, 250));
  grid.SelectionEffect().SetColor(RGB(49, 106, 197));
  grid.SelectionEffect().SetBeveled(true);
  for (int32_t recNo : {2, 4}) {
    view.SetRecNo(recNo);
    grid.SelectedRows().SetCurrentRowSelected(true);
  }
  grid.PaintTo(dc, 0, 0);
  grid.SetDataSource(nullptr);
  grid.SetParent(nullptr);
}

}  // namespace

std::unique_ptr<TkuvRecordset> SampleTable(const std::vector<TSampleField>& fields,
                                           const std::vector<std::vector<Variant>>& rows) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const TSampleField& f : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(f.Name);
    def.SetDataType(f.Type);
    def.SetSize(f.Size);
    def.SetDecimals(f.Decimals);
  }
  auto table = std::make_unique<TkuvRecordset>();
  table->SetFieldDefs(std::move(defs));
  for (const auto& row : rows) table->AppendValues(row);
  for (int32_t i = 0; i < table->FieldCount(); ++i) table->FieldDef(i).Flags = 0x01;  // visible
  table->First();
  return table;
}

std::vector<TGallerySample> DBGridSamples() { return {{"db-grid-effects", 400, 200, DrawDBGridEffectsSample}}; }

}  // namespace kuv
