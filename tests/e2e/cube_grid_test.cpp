// The cube grid over a multidimensional query run by kuvhost on the sample
// database (rows UF and Categoria, columns the month; Valor and Quantidade
// in one column): its row headers stand at the rectangles worked out from
// the rows' order, every UF gets its "Total" row and the cube its grand
// total, the column headers end with "Total", and the painted grid matches
// its reference picture.
#include <memory>
#include <set>
#include <utility>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "tests/e2e/kuvhost_fixture.h"
#include "tests/e2e/mdq_corpus.h"

namespace kuv {
namespace {

const bool g_fontsPinned = test::PinTestFonts();

const char kQuery[] =
    "select cliente.uf, produto.categoria, data.mes, sum(venda.valor), sum(venda.quantidade)";

// The (UF, Categoria) pairs that have sold sales, by hand.
const char kSoldPairs[] =
    "select distinct c.UF, p.CATEGORIA from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE"
    " join PRODUTO p on p.PRODUTO = v.PRODUTO where v.SITUACAO <> 'Cancelada'";

class CubeGridOverQuery : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
  }
};

struct TText {
  int32_t X, Y;
  std::string Text;
  bool operator==(const TText&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TText& t) { return out << t.X << "," << t.Y << " " << t.Text; }

// The texts painted, in order, as (x, y, text).
std::vector<TText> PaintedTexts(TCubeGridAxis& pane) {
  TRecordingDC dc;
  pane.PaintTo(dc);
  std::vector<TText> texts;
  for (const std::string& call : dc.Calls()) {
    if (call.rfind("TextOut ", 0) != 0) continue;
    TText t{};
    const size_t comma = call.find(','), space = call.find(' ', comma), quote = call.find('"', space);
    t.X = std::stoi(call.substr(8, comma - 8));
    t.Y = std::stoi(call.substr(comma + 1, space - comma - 1));
    t.Text = call.substr(quote + 1, call.find('"', quote + 1) - quote - 1);
    texts.push_back(t);
  }
  return texts;
}

TEST_F(CubeGridOverQuery, HeadersStandWhereTheRowsPutThemAndThePictureMatches) {
  ASSERT_TRUE(g_fontsPinned);
  auto rows = HostRows(SystemLib() + "--lib " + TESTLIB_PATH + " call mdq.run QUERY=" + ShellQuoted(kQuery));
  ASSERT_EQ(rows->FieldCount(), 5);
  std::vector<std::string> names;
  for (int32_t i = 0; i < 5; ++i) names.push_back(rows->FieldDef(i).Name());
  rows->FieldDef(3).MeasureKind = 1;
  rows->FieldDef(4).MeasureKind = 1;
  TkuvCube cube;
  cube.FactNames() = {names[3], names[4]};
  cube.Load(*rows);

  TkuvCubeGrid grid;
  grid.SetCube(&cube);
  grid.RowAxis().FieldsArea().AddColumn(names[0]);
  grid.RowAxis().FieldsArea().AddColumn(names[1]);
  grid.ColumnAxis().FieldsArea().AddColumn(names[2]);
  TCubeGridAxisFactColumn& values = grid.ColumnAxis().MeasuresArea().AddMeasureColumn(names[3]);
  values.AddMeasure(names[3]);
  values.AddMeasure(names[4]);
  grid.SetDisplayMode(TkuvCubeGrid::kTableMode);
  grid.SetShowTotals(1);
  grid.SetBounds(0, 0, 2400, 2000);  // every header in view
  grid.SetActive(true);

  // The row headers' pairs are the sold ones.
  TkuvAxis& axis = *grid.RowAxis().GetViewAxis();
  std::set<std::pair<std::string, std::string>> shown, sold;
  for (int32_t k = 0; k < axis.MemberCount(); ++k) {
    TkuvSection& section = axis.Section(k);
    if (section.LevelCount() == 2) shown.insert({section.DisplayValue(0), section.DisplayValue(1)});
  }
  auto reference = HostRows("script QUILLOMAR " + ShellQuoted(kSoldPairs));
  for (reference->First(); !reference->Eof(); reference->Next())
    sold.insert({reference->GetValueByIndex(0).ToString(), reference->GetValueByIndex(1).ToString()});
  ASSERT_FALSE(sold.empty());
  EXPECT_EQ(shown, sold);

  // Rows of 21 pixels start below the column pane: the button band, the
  // month row and the measure row, 63 pixels. A UF's caption starts its
  // first row and spans its categories and its "Total" row, so it stands
  // 6 pixels down (the painter keeps a tall header's caption in its first
  // 25 pixels, one pixel taller than the cell); single-row captions stand 4
  // down (13 high in 22). Categories start at the UF column's width, texts
  // 3 pixels in. A UF's "Total" and the grand total run from the left edge.
  ASSERT_EQ(grid.ColumnAxis().Height(), 63);
  const int32_t ufWidth = grid.RowAxis().FieldsArea().Columns(0).Width();
  std::vector<TText> expected;
  std::string uf;
  for (int32_t k = 0; k < axis.MemberCount(); ++k) {
    TkuvSection& section = axis.Section(k);
    const int32_t top = 63 + 21 * k;
    if (section.LevelCount() < 2) {
      expected.push_back({3, top + 4, "Total"});
      continue;
    }
    if (section.DisplayValue(0) != uf) {
      uf = section.DisplayValue(0);
      expected.push_back({3, top + 6, uf});
    }
    expected.push_back({ufWidth + 3, top + 4, section.DisplayValue(1)});
  }
  ASSERT_EQ(axis.Section(axis.MemberCount() - 1).LevelCount(), 0);  // the grand total comes last
  std::vector<TText> painted = PaintedTexts(grid.RowAxis());
  ASSERT_GE(painted.size(), expected.size());
  painted.resize(expected.size());
  EXPECT_EQ(painted, expected);

  // Column headers: a month per Valores column, then the grand total "Total".
  TkuvAxis& columns = *grid.ColumnAxis().GetViewAxis();
  const int32_t cell = grid.ColumnAxis().CellSize();
  std::vector<TText> headers;
  for (int32_t k = 0; k < columns.MemberCount(); ++k) {
    TkuvSection& section = columns.Section(k);
    headers.push_back({k * cell + 3, 21 + 4, section.LevelCount() == 0 ? std::string("Total") : section.DisplayValue(0)});
  }
  EXPECT_EQ(headers.back().Text, "Total");
  std::vector<TText> top = PaintedTexts(grid.ColumnAxis());
  std::vector<TText> months;
  for (const TText& t : top)
    if (t.Y == 25) months.push_back(t);
  EXPECT_EQ(months, headers);

  grid.SetBounds(0, 0, 640, 360);
  TCairoDC picture(640, 360);
  grid.PaintTo(picture, 0, 0);
  test::ExpectReferencePicture(picture, "cube-grid-kuvhost");
  grid.SetCube(nullptr);
}

}  // namespace
}  // namespace kuv
