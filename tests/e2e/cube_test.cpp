// The cube over a multidimensional query run by kuvhost: its cells against
// hand-written GROUP BYs over the sample database.
#include <cmath>
#include <map>
#include <tuple>

#include "reports/dashboards/cube/view.h"
#include "tests/e2e/kuvhost_fixture.h"
#include "tests/e2e/mdq_corpus.h"

namespace kuv {
namespace {

// Runs one multidimensional query through the host, loads its rows into a cube and checks each
// cell of the view against SQL written by hand. GroupBys builds that SQL as a union with one
// select per level of totals, and the test turns its rows into a map keyed by UF, category and
// situation. Walking the view's row and column members then rebuilds the same keys, with "-"
// standing for a key that is totalled away.
const char kQuery[] =
    "select cliente.uf, produto.categoria, venda.situacao, sum(venda.valor), avg(venda.valor), "
    "sum(venda.quantidade)";

// The sold rows of venda's object condition, grouped by every leading
// combination of (UF, CATEGORIA) and SITUACAO, unused keys null.
std::string GroupBys() {
  const std::string sold =
      " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE join PRODUTO p on p.PRODUTO = v.PRODUTO"
      " where v.SITUACAO <> 'Cancelada'";
  const std::string values = ", sum(v.VALOR), sum(v.QUANTIDADE), avg(cast(v.VALOR as double precision))" + sold;
  std::string text;
  for (const char* uf : {"c.UF", ""}) {
    for (const char* categoria : {"p.CATEGORIA", ""}) {
      // Categories nest under a UF on the row axis, so a category without its UF has no cell to
      // match. Three row groupings times two for SITUACAO leave six selects.
      if (!*uf && *categoria) continue;
      for (const char* situacao : {"v.SITUACAO", ""}) {
        std::string groups;
        for (const char* key : {uf, categoria, situacao}) {
          // With all three keys empty no group by is written, and that select returns the single
          // grand total row.
          if (*key) groups += std::string(groups.empty() ? " group by " : ", ") + key;
        }
        std::string select;
        for (const char* key : {uf, categoria, situacao}) {
          // The cast gives null and real keys the same type, so the branches of the union line up.
          select += std::string(select.empty() ? "select " : ", ") + "cast(" + (*key ? key : "null") + " as varchar(60))";
        }
        text += (text.empty() ? "" : " union all ") + select + values + groups;
      }
    }
  }
  return text;
}

class CubeOverQuery : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
  }
};

using TKey = std::tuple<std::string, std::string, std::string>;

TEST_F(CubeOverQuery, CellsEqualHandWrittenGroupBys) {
  auto rows = HostRows(SystemLib() + "--lib " + TESTLIB_PATH + " call mdq.run QUERY=" + ShellQuoted(kQuery));
  ASSERT_EQ(rows->FieldCount(), 6);
  ASSERT_GT(rows->RecordCount(), 0);
  std::vector<std::string> names;
  for (int32_t i = 0; i < 6; ++i) names.push_back(rows->FieldDef(i).Name());
  EXPECT_EQ(names, (std::vector<std::string>{"CLIENTE_UF", "PRODUTO_CATEGORIA", "VENDA_SITUACAO", "SUM_VENDA_VALOR_",
                                             "AVG_VENDA_VALOR_", "SUM_VENDA_QUANTIDADE_"}));
  // One code for each of fields 3 to 5, set on the definitions before Load is given the recordset.
  const uint8_t codes[] = {1, 8, 1};
  for (int32_t i = 3; i < 6; ++i) rows->FieldDef(i).MeasureKind = codes[i - 3];
  // The sum of VALOR keeps the column's 2 decimals, so the cube adds it exactly.
  ASSERT_EQ(rows->FieldDef(3).Decimals(), 2);
  TkuvCube cube;
  cube.FactNames() = {names[3], names[4], names[5]};
  cube.Load(*rows);
  TkuvView& view = cube.CreateView();
  view.RowAxis().SetFieldNames({names[0], names[1]});
  view.ColumnAxis().SetFieldNames({names[2]});

  auto reference = HostRows("script QUILLOMAR " + ShellQuoted(GroupBys()));
  std::map<TKey, std::vector<Variant>> expected;
  // A null key becomes "-", so the subtotal of SP is stored under SP, "-", "-".
  auto text = [](TkuvRecordset& r, int32_t i) { return r.IsNull(i) ? std::string("-") : r.GetValueByIndex(i).ToString(); };
  for (reference->First(); !reference->Eof(); reference->Next()) {
    // The order here is sum of VALOR, sum of QUANTIDADE, average, while the cube's facts put the
    // average second. Cell value 1 therefore pairs with entry 2, and value 2 with entry 1.
    expected[{text(*reference, 0), text(*reference, 1), text(*reference, 2)}] = {
        reference->GetValueByIndex(3), reference->GetValueByIndex(4), reference->GetValueByIndex(5)};
  }
  // Situacao shows the sold states only.
  TkuvAxis& columns = view.ColumnAxis();
  std::vector<std::string> states;
  // Stops before the last member, which is the total column and has no state to show.
  for (int32_t c = 0; c + 1 < columns.MemberCount(); ++c) states.push_back(columns.Section(c).DisplayValue(0));
  EXPECT_EQ(states, (std::vector<std::string>{"Aberta", "Faturada"}));

  TkuvAxis& rowAxis = view.RowAxis();
  int32_t compared = 0;
  for (int32_t r = 0; r < rowAxis.MemberCount(); ++r) {
    for (int32_t c = 0; c < columns.MemberCount(); ++c) {
      TkuvSection& row = rowAxis.Section(r);
      // Two levels mean a category row, one a UF subtotal and none the grand total.
      int32_t rowLevels = row.LevelCount();
      std::string uf = rowLevels > 0 ? row.DisplayValue(0) : "-";
      std::string categoria = rowLevels > 1 ? row.DisplayValue(1) : "-";
      TkuvSection& column = columns.Section(c);
      std::string situacao = column.LevelCount() > 0 ? column.DisplayValue(0) : "-";
      // The column index comes first.
      TkuvCell& cell = view.Cell(c, r);
      auto found = expected.find({uf, categoria, situacao});
      // SQL gives no row for a combination without sales, so the cell must be empty too.
      if (found == expected.end()) {
        EXPECT_FALSE(cell.Found) << uf << "/" << categoria << "/" << situacao;
        continue;
      }
      ASSERT_TRUE(cell.Found) << uf << "/" << categoria << "/" << situacao;
      ++compared;
      EXPECT_EQ(cell.Value(0).ToDouble(), found->second[0].ToDouble()) << uf << "/" << categoria << "/" << situacao;
      EXPECT_EQ(cell.Value(2).ToDouble(), found->second[1].ToDouble()) << uf << "/" << categoria << "/" << situacao;
      // The query's average is of the sales; a coarser cell averages its rows.
      if (rowLevels == 2 && column.LevelCount() == 1) {
        EXPECT_NEAR(cell.Value(1).ToDouble(), found->second[2].ToDouble(), 1e-9 * std::abs(found->second[2].ToDouble()));
      }
    }
  }
  // The loop sees only members the axes have; the count catches an SQL group that the cube lacks.
  EXPECT_EQ(compared, static_cast<int32_t>(expected.size()));
}

}  // namespace
}  // namespace kuv
