// The cube renderer: the component's definitions for a result's fields (each
// emitted expression byte for byte, and accepted by the fact language), the
// expression rewrite, and the cube file kept per name and caller.
#include "reports/rendering/cube/md_cube_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "reports/model/md_cube_layout.h"
#include "reports/rendering/cube/cube_data_file.h"
#include "reports/rendering/cube/cube_definitions.h"
#include "reports/rendering/cube/cube_expression_rewrite.h"
#include "reports/rendering/cube/cube_fact_expression.h"
#include "reports/rendering/cube/kuv_cube_control.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv::Reports {
namespace {

// A result field as the query view describes it.
struct TResultField {
  const char* Name;
  char Letter;
  uint8_t Axis = 0;  // 1 columns, 2 rows, 4 outside
  uint16_t Flags = kSymbolVisible;
  // DefineCube translates this to the fact's own number: 2 becomes 3, 3 becomes 2, 4 becomes 4108
  // and 5 becomes 4, while 0, 1 and the unlisted 9 all become 1.
  uint8_t Aggregate = 0;
  const char* Expression = "";
  uint8_t Decimals = 0;
};

// Makes a recordset with field definitions and no rows, which is enough for DefineCube. Each
// caption is built from the field's name, so the tests can tell that captions come from the
// definition.
std::unique_ptr<TkuvRecordset> Result(std::initializer_list<TResultField> fields) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const TResultField& f : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(f.Name);
    def.SetDataType(f.Letter);
    def.SetSize(f.Letter == 'A' ? 20 : 8);
    def.SetDecimals(f.Decimals);
    def.SetCaption(std::string("Título de "_w) + f.Name);
    def.CubeRole = f.Axis;
    def.Flags = f.Flags;
    def.MeasureKind = f.Aggregate;
    def.Expression = f.Expression;
  }
  auto result = std::make_unique<TkuvRecordset>();
  result->SetFieldDefs(std::move(defs));
  return result;
}

// Writes each dimension as one line, so a whole set compares at once: "UF/UF type 1 at 1.0 option
// 2" is name, field, data type, placement, position and options.
std::vector<std::string> Dimensions(const TkuvCubeControl& control) {
  std::vector<std::string> out;
  for (const TCubeDimension& d : control.Definition().Dimensions)
    out.push_back(d.Name + "/" + d.FieldName + " type " + std::to_string(d.DataType) + " at " +
                  std::to_string(d.Placement) + "." + std::to_string(d.Position) + " option " +
                  std::to_string(d.Options));
  return out;
}

// Lists the plain facts first, then the calculated ones, whatever their order in the result. Each
// calculated expression is also parsed by the fact language, so an expected text the component
// could not read fails as well.
std::vector<std::string> Facts(const TkuvCubeControl& control) {
  std::vector<std::string> out;
  for (const TCubeFact& f : control.Definition().Facts)
    out.push_back(f.Name + " over " + f.FieldName + " by " + std::to_string(f.Aggregation));
  for (const TCubeFact& f : control.Definition().CalculatedFacts) {
    out.push_back(f.Name + " = " + f.Expression);
    EXPECT_NO_THROW(CheckFactExpression(f.Expression)) << f.Expression;
  }
  return out;
}

std::vector<std::string> Fields(const TkuvCubeControl& control) {
  std::vector<std::string> out;
  for (const TCubeField& f : control.Definition().Fields) out.push_back(f.Name + "/" + f.FieldName);
  return out;
}

TEST(CubeDefinitions, DimensionsFactsAndViewsOfAResult) {
  // The 'I' and 'R' fields give nothing, even though nested sits on an axis, and neither does
  // texto, a text field off the axes.
  auto result = Result({
      {"Uf", 'A', 2, kSymbolVisible | 256},
      {"ano", 'N', 1},
      {"mes", 'D', 1, 0},
      {"foto", 'I'},
      {"nested", 'R', 2},
      {"Valor", 'N', 0, kSymbolVisible, 0, "", 2},
      {"qtd", 'N', 0, 0, 2},
      {"menor", 'N', 0, kSymbolVisible, 3},
      {"prim", 'N', 0, kSymbolVisible, 4},
      {"ult", 'N', 0, kSymbolVisible, 5},
      {"outra", 'N', 0, kSymbolVisible, 9},
      {"pos", 'N', 0, kSymbolVisible, 5, "rank(valor,[uf])"},
      {"dpos", 'N', 0, kSymbolVisible, 5, "DRANK(qtd,[])"},
      {"Acum", 'N', 0, kSymbolVisible, 5, "RSUM(valor,[ano],[uf])"},
      {"media", 'N', 0, kSymbolVisible, 0, "null_to_z(valor) / qtd"},
      {"texto", 'A'},
  });
  TkuvCubeControl control;
  DefineCube(control, *result);
  // Axis 2 becomes placement 1 and axis 1 becomes placement 0, but mes, whose flags are 0, goes to
  // 3 in spite of its axis. The 256 flag on Uf shows up as option 2.
  EXPECT_EQ(Dimensions(control), (std::vector<std::string>{"UF/UF type 1 at 1.0 option 2", "ANO/ANO type 5 at 0.0 option 0",
                                                           "MES/MES type 9 at 3.0 option 0"}));
  // The fields with a rank or a plain expression are missing here because the component computes
  // them from other facts. ACUM stays, since its calculated fact reads the column of the result.
  EXPECT_EQ(Fields(control), (std::vector<std::string>{"VALOR/VALOR", "QTD/QTD", "MENOR/MENOR", "PRIM/PRIM", "ULT/ULT",
                                                       "OUTRA/OUTRA", "ACUM/ACUM"}));
  // Valor has aggregate 0, so it is split in two: _VALOR holds the sum and VALOR shows it on leaf
  // cells only. RANK and DRANK both become RANKDOWN of their first argument. For RSUM, the
  // dimensions missing from its last list, [uf], go into the level test, here ANO and MES.
  EXPECT_EQ(Facts(control), (std::vector<std::string>{
                                "_VALOR over VALOR by 1",
                                "QTD over QTD by 3",
                                "MENOR over MENOR by 2",
                                "PRIM over PRIM by 4108",
                                "ULT over ULT by 4",
                                "OUTRA over OUTRA by 1",
                                "CUBE_ACUM over ACUM by 1",
                                "VALOR = if(IsLeaf(),_VALOR,abort(1))",
                                "POS = RANKDOWN(VALOR)",
                                "DPOS = RANKDOWN(QTD)",
                                "Acum = if(($level>=$level@ANO) && ($level>=$level@MES),CUBE_ACUM,0)",
                                "MEDIA = (VALOR) / QTD",
                            }));
  const TCubeDefinition& d = control.Definition();
  EXPECT_EQ(d.CellStyles, (std::vector<TCubeCellStyle>{{"non_leaf", kButtonFaceColor}}));
  // A view for each fact named after its field, none for the "_" and "cube_" facts.
  std::vector<std::string> views;
  for (const TCubeFactView& v : d.FactViews) {
    views.push_back(v.Name + (v.Visible ? " shown" : " hidden"));
    EXPECT_TRUE(v.ShowTotals);
    EXPECT_EQ(v.Rule, (TCubeStyleRule{"non_leaf", v.Name, 1, 1, -1}));
    EXPECT_EQ(v.Placeholder, "--");
    EXPECT_EQ(v.Setting, 0);
  }
  // QTD is the hidden one because its flags are 0. The views follow the order of the result's
  // fields, not the order of the facts above.
  EXPECT_EQ(views, (std::vector<std::string>{"VALOR shown", "QTD hidden", "MENOR shown", "PRIM shown", "ULT shown",
                                             "OUTRA shown", "POS shown", "DPOS shown", "Acum shown", "MEDIA shown"}));
  EXPECT_EQ(d.CalculatedFacts[0].Caption, std::string("Título de Valor"_w));
  std::string value;
  // Eleven digits stand before the text in this value, and Uf is the dimension with option 2.
  control.OnDimMapping(d.Dimensions[0], "00000000042Norte", value);
  EXPECT_EQ(value, "Norte") << "the first eleven characters are dropped";
  // With five characters there is nothing left after the first eleven. The output must be emptied,
  // as it still holds "Norte" from the call before.
  control.OnDimMapping(d.Dimensions[0], "short", value);
  EXPECT_EQ(value, "");
}

TEST(CubeDefinitions, TheParticularCubes) {
  struct Case {
    const char* what;
    std::unique_ptr<TkuvRecordset> result;
    std::vector<std::string> dimensions;
    std::vector<std::string> facts;
  };
  // A cube with no fact gets the calculated _cnt. If every dimension is outside, UF moves to
  // placement 0 and ANO is then numbered from 0 among those still outside. In the third case ANO
  // is invisible and ends at placement 3, yet its axis counts, so UF stays outside. In the last,
  // the break list names both dimensions, which leaves none for a level test, and IsLeaf() takes
  // its place.
  Case cases[] = {
      {"dimensions only: a count fact", Result({{"UF", 'A', 1}, {"ANO", 'N', 2}}),
       {"UF/UF type 1 at 0.0 option 0", "ANO/ANO type 5 at 1.0 option 0"},
       {"_cnt = 1"}},
      {"only outside: the first moves to the columns", Result({{"UF", 'A', 4}, {"ANO", 'N', 4}, {"V", 'N', 0, 1, 1}}),
       {"UF/UF type 1 at 0.0 option 0", "ANO/ANO type 5 at 2.0 option 0"},
       {"V over V by 1"}},
      {"an invisible dimension on the rows counts as on an axis", Result({{"UF", 'A', 4}, {"ANO", 'N', 2, 0}}),
       {"UF/UF type 1 at 2.0 option 0", "ANO/ANO type 5 at 3.0 option 0"},
       {"_cnt = 1"}},
      {"a running sum that breaks on every dimension",
       Result({{"UF", 'A', 1}, {"ano", 'N', 2}, {"saldo", 'N', 0, 1, 5, "RSUM(valor,[],[uf,ANO])"}}),
       {"UF/UF type 1 at 0.0 option 0", "ANO/ANO type 5 at 1.0 option 0"},
       {"CUBE_SALDO over SALDO by 1", "saldo = if(IsLeaf(),CUBE_SALDO,0)"}},
  };
  for (Case& c : cases) {
    // Each case needs a fresh control, so that no definition from the case before can show up in
    // its lists.
    TkuvCubeControl control;
    DefineCube(control, *c.result);
    EXPECT_EQ(Dimensions(control), c.dimensions) << c.what;
    EXPECT_EQ(Facts(control), c.facts) << c.what;
  }
  // The count fact gets a caption of its own and a visible view, although facts whose names start
  // with "_" otherwise get no view.
  TkuvCubeControl counted;
  auto dimensionsOnly = Result({{"UF", 'A', 1}});
  DefineCube(counted, *dimensionsOnly);
  EXPECT_EQ(counted.Definition().CalculatedFacts[0].Caption, "Contar");
  EXPECT_TRUE(counted.Definition().FactViews.at(0).Visible);
}

TEST(CubeExpressionRewrite, NullsNamesCallsAndEquality) {
  // Outer blanks go and names are put in capitals. null_to_z loses its name but keeps its
  // parentheses, so the argument stays grouped, and a bare null becomes 0. Inside if, a single =
  // becomes ==, and the comparison and the division each get parentheses.
  struct Case {
    const char* given;
    const char* written;
  } cases[] = {
      {"  valor * 2 ", "VALOR * 2"},
      {"null_to_z(valor) + qtd", "(VALOR) + QTD"},
      {"valor + null", "VALOR + 0"},
      {"if(qtd = 0, 0, valor / qtd)", "if((QTD == 0),0,(VALOR / QTD))"},
  };
  for (const Case& c : cases) EXPECT_EQ(RewriteForCube(c.given), c.written) << c.given;
}

// A renderer whose query answers fixed rows and counts its runs.
class TCountingCubeRenderer : public TMDOCubeRenderer {
 public:
  using TMDOCubeRenderer::TMDOCubeRenderer;
  // Counts the runs asked for, failed ones included, because it goes up before the throw. Zero
  // after a Render means the bytes came from the file.
  int Queries = 0;
  bool Fail = false;
  // Goes into the SP row. Changing it between renderers makes newly built bytes differ from stored
  // ones.
  double Value = 10;

 protected:
  // Replaces only the query, so the definition, the loading and the file handling under test are
  // those of the base class. The rows are local and live just as long as the call to use.
  void WithQueryResult(const std::function<void(TkuvRecordset&)>& use) override {
    ++Queries;
    if (Fail) throw Exception("consulta falhou");
    auto rows = Result({{"UF", 'A', 2}, {"VALOR", 'N', 0, 1, 1}});
    rows->AppendValues(std::vector<Variant>{"SP", Value});
    rows->AppendValues(std::vector<Variant>{"RJ", 1.0});
    rows->First();
    use(*rows);
  }
};

class CubeFileTest : public ::testing::Test {
 protected:
  std::string Render(TCountingCubeRenderer& renderer) {
    TMemoryStream out;
    renderer.Render(out);
    return out.ToString();
  }
  // The folder does not exist until a cube is saved, and listing a missing folder would throw. The
  // order of the names is not fixed, so with more than one file only the count can be compared.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  }

  ScratchFolder scratch;
  // Named but not created here, so the first save also has to make the folder. The closing slash
  // matters, because the tests join the file name directly to it.
  std::string folder = scratch / "mdreports/";
  TMDCubeLayout layout;
  TCubeCaller admin{"ADMIN", "ana"};
};

TEST_F(CubeFileTest, ANamedCubeIsBuiltOncePerCaller) {
  TCountingCubeRenderer first(layout, nullptr, "{CUBO-1}", admin, folder);
  const std::string bytes = Render(first);
  EXPECT_EQ(first.Queries, 1);
  EXPECT_EQ(first.GetFormatName(), "ccube");
  // The middle part of the name depends on the caller and is pinned here. If its calculation
  // changed, files already kept would no longer be found under their names.
  EXPECT_EQ(first.CubeFile(), folder + "{CUBO-1}." + "67bd56f5f22f47d1" + ".cubedata.tmp");
  ASSERT_EQ(Files(), std::vector<std::string>{"{CUBO-1}.67bd56f5f22f47d1.cubedata.tmp"});
  EXPECT_EQ(ReadFileBytes(first.CubeFile()), bytes);
  // Masking with perms::all leaves out bits such as set-user-ID, so the comparison is with read
  // and write for the owner and nothing for group or others.
  EXPECT_EQ(std::filesystem::status(first.CubeFile()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Reading the bytes back shows that both rows, SP and RJ, were loaded and not just the
  // definitions.
  TCubeData data = ReadCubeData(bytes);
  EXPECT_EQ(data.Rows->RecordCount(), 2);

  // The same caller is served the file, even when the data changed.
  TCountingCubeRenderer again(layout, nullptr, "{CUBO-1}", admin, folder);
  // A new build would put 99 in the SP row and give other bytes, so equal bytes together with zero
  // queries prove the file was used.
  again.Value = 99;
  EXPECT_EQ(Render(again), bytes);
  EXPECT_EQ(again.Queries, 0);

  // Another caller gets a cube of its own.
  TCountingCubeRenderer other(layout, nullptr, "{CUBO-1}", {"USUARIOS", "ana"}, folder);
  other.Value = 99;
  EXPECT_NE(Render(other), bytes);
  EXPECT_EQ(other.Queries, 1);
  EXPECT_EQ(Files().size(), 2u);
  // Group and user do not run together: ("AD", "MINana") is another caller.
  EXPECT_NE(CubeFileName(folder, "X", {"AD", "MINana"}), CubeFileName(folder, "X", admin));
}

TEST_F(CubeFileTest, AnUnnamedCubeKeepsNoFileAndAFailedBuildLeavesNone) {
  TCountingCubeRenderer unnamed(layout, nullptr, "", admin, folder);
  const std::string bytes = Render(unnamed);
  EXPECT_EQ(ReadCubeData(bytes).Rows->RecordCount(), 2);
  // A second Render on the same renderer queries again, since nothing is kept between runs for an
  // unnamed cube.
  Render(unnamed);
  EXPECT_EQ(unnamed.Queries, 2);
  EXPECT_TRUE(Files().empty());

  TCountingCubeRenderer failing(layout, nullptr, "C", admin, folder);
  failing.Fail = true;
  // The exception passes through Render to the caller before anything is written, so the later run
  // finds no file to serve.
  EXPECT_THROW(Render(failing), Exception);
  EXPECT_TRUE(Files().empty());
  failing.Fail = false;
  Render(failing);
  EXPECT_EQ(failing.Queries, 2) << "the next run builds again";
}

TEST_F(CubeFileTest, NamesOutsideThePatternAreRefused) {
  // The name is checked in the constructor, so no Render is needed. Between them the names hold a
  // slash, a backslash, a blank and a dot.
  for (const char* name : {"../x", "a/b", "a b", "c.d", "x\\y"})
    EXPECT_THROW(TCountingCubeRenderer(layout, nullptr, name, admin, folder), Exception) << name;
  // This block checks only the message and would pass if nothing were thrown; the loop above is
  // what proves that "../x" is refused.
  try {
    TCountingCubeRenderer(layout, nullptr, "../x", admin, folder);
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), std::string("Nome de cubo inválido: ../x"_w));
  }
  // Braces, letters in either case, digits, hyphen and underscore are all accepted.
  EXPECT_NO_THROW(TCountingCubeRenderer(layout, nullptr, "{AB12-cd_3}", admin, folder));
}

}  // namespace
}  // namespace kuv::Reports
