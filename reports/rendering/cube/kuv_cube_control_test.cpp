// The cube component: rows read through the rowset objects, the display
// texts of mapped dimensions, its data file read from a fixture written by
// hand from the layout table, refused files, the fact language, and the
// file read into the cube engine.
#include "reports/rendering/cube/kuv_cube_control.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/cube/slice.h"
#include "reports/rendering/cube/cube_data_file.h"
#include "reports/rendering/cube/cube_fact_expression.h"
#include "reports/rendering/cube/cube_file_loader.h"
#include "reports/rendering/cube/kuv_recordset_x.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/streams/zlib_chunk.h"

namespace kuv::Reports {
namespace {

using test::Column;
using test::Table;
using test::Texts;

// Returns the message of the kuv::Exception that body raises, or "(no error)". Exceptions of other
// types pass through and fail the test that called it.
std::string ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "(no error)";
}

// The names "uf" and "Produto" differ in case from those the tests ask for, so each load also
// shows that fields are found regardless of case. Each state text starts with an 11-character
// ordering prefix, and two rows share SP and Caneta so that there is something to add up.
std::unique_ptr<TkuvRecordset> Sales() {
  return Table({{"uf", 'A', 13}, {"Produto", 'A', 10}, {"VALOR", 'N', 8, 2}, {"FOTO", 'I', 0}},
               {{"00000000001SP", "Caneta", 10.5, Variant::Null()},
                {"00000000002RJ", "Caneta", 4.0, Variant::Null()},
                {"00000000001SP", Variant("Lápis"_w), 1.25, Variant::Null()},
                {"00000000001SP", "Caneta", 2.0, Variant::Null()}});
}

// A control loaded from the sales rows: UF mapped on rows, PRODUTO on the
// columns, VALOR as a fact.
void Define(TkuvCubeControl& control) {
  control.AddDimension("UF", "UF", 1, kPlaceRows).Options = kDimOptionMapped;
  control.AddDimension("PRODUTO", "PRODUTO", 1, kPlaceColumns).Caption = "Produto";
  control.AddField("VALOR", "VALOR");
  control.AddFact("_VALOR", "VALOR", kAggregateSum);
  // Reads the plain fact _VALOR, which must exist under that name when the file is loaded into the
  // engine, and gives a value only in leaf cells.
  control.AddCalculatedFact("VALOR", "if(IsLeaf(),_VALOR,abort(1))").Caption = "Valor";
  TCubeFactView& view = control.FactView("VALOR");
  view.ShowTotals = true;
  view.Rule = {"non_leaf", "VALOR", 1, 1, -1};
  view.Placeholder = "--";
  control.AddCellStyle("non_leaf").BackgroundColor = 0xF0F0F0;
  // Drops the 11-character ordering prefix: "00000000001SP" becomes "SP".
  control.OnDimMapping = [](const TCubeDimension&, const std::string& key, std::string& value) {
    value = key.substr(11);
  };
}

TEST(CubeControl, LoadsEveryRowThroughTheRowsetAndMapsMembers) {
  auto sales = Sales();
  IntfPtr<TkuvRecordsetX> rowset(NewCOMObject<TkuvRecordsetX>(sales.get()));
  TkuvCubeControl control;
  Define(control);
  control.LoadFromRecordset(*rowset);
  ASSERT_TRUE(control.Active());
  TkuvRecordset& rows = *control.Rows();
  ASSERT_EQ(rows.FieldCount(), 3) << "the blob field is not kept";
  EXPECT_EQ(rows.RecordCount(), 4) << "the first record is read once";
  EXPECT_EQ(rows.FieldDef(0).Flags, 256) << "the mapped dimension keeps its ordering prefix";
  // Four values in source order: a first record read twice or skipped would show here as well as
  // in the count.
  EXPECT_EQ(Column(rows, "VALOR"), (Texts{"10.5", "4", "1.25", "2"}));
  EXPECT_EQ(Column(rows, "PRODUTO"), (Texts{"Caneta", "Caneta", std::string("Lápis"_w), "Caneta"}));
  // Four rows but two distinct keys, hence two entries.
  const std::map<std::string, std::string> texts{{"00000000001SP", "SP"}, {"00000000002RJ", "RJ"}};
  EXPECT_EQ(control.Definition().DisplayTexts.at("UF"), texts);
  // PRODUTO lacks the mapping option, so it has no entry at all, not an empty one.
  EXPECT_EQ(control.Definition().DisplayTexts.count("PRODUTO"), 0u);

  // Saving and reading back must lose nothing: the definition is compared as a whole, display
  // texts included, and the rows by their serialized bytes.
  TCubeData read = ReadCubeData(control.SaveToBytes());
  EXPECT_EQ(read.Definition, control.Definition());
  EXPECT_EQ(read.Rows->SaveToString(), rows.SaveToString());
}

TEST(CubeControl, RefusesWhatItCannotHold) {
  TkuvCubeControl control;
  EXPECT_EQ(ErrorOf([&] { control.SaveToBytes(); }), std::string("O cubo não está ativo"_w));
  // The expression's "if" has two arguments where the grammar asks for three.
  EXPECT_EQ(ErrorOf([&] { control.AddCalculatedFact("X", "if(IsLeaf(),A)"); }),
            std::string("Expressão de fato inválida: if(IsLeaf(),A)"_w));
  // The refused expression must not leave a half-made fact behind.
  EXPECT_EQ(control.FactCount(), 0);
  control.AddDimension("CIDADE", "CIDADE", 1, kPlaceRows);
  auto sales = Sales();
  IntfPtr<TkuvRecordsetX> rowset(NewCOMObject<TkuvRecordsetX>(sales.get()));
  // The dimension is accepted when added, since no source is known yet; the missing field shows
  // only at the load.
  EXPECT_EQ(ErrorOf([&] { control.LoadFromRecordset(*rowset); }),
            std::string("Campo do cubo não encontrado: CIDADE"_w));
  EXPECT_FALSE(control.Active());
  // One dimension exists, so index 1 is the first one past the end.
  EXPECT_EQ(ErrorOf([&] { control.Dimension(1); }), "List index out of bounds (1)");
}

// A and B start outside at 0 and 1, C on the columns at 0. Moving A to the front of the columns
// pulls B down to 0 and pushes C up to 1.
TEST(CubeControl, MovingADimensionShiftsTheOthers) {
  TkuvCubeControl control;
  control.AddDimension("A", "A", 1, kPlaceOutside);
  control.AddDimension("B", "B", 1, kPlaceOutside);
  control.AddDimension("C", "C", 1, kPlaceColumns);
  control.MoveDimension(0, kPlaceColumns, 0);
  std::vector<std::pair<int32_t, int32_t>> places;
  for (int32_t i = 0; i < control.DimensionCount(); ++i)
    places.emplace_back(control.Dimension(i).Placement, control.Dimension(i).Position);
  // Pairs of placement and position, in the order the dimensions were added: moving changes these
  // numbers, not the order of the list.
  EXPECT_EQ(places, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {2, 0}, {0, 1}}));
}

// The layout table's pieces, by hand.
std::string I32(int32_t value) {
  std::string bytes(4, '\0');
  // Lowest byte first: 258 gives 02 01 00 00. The cast to unsigned makes -1 come out as four FF
  // bytes.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}
// A text is its length in bytes, then the bytes without a terminator: "UF" gives 02 00 00 00 55
// 46.
std::string Txt(const std::string& text) { return I32(static_cast<int32_t>(text.size())) + text; }

// Built on its own so that the payload and the check of the rows read back use the same bytes.
std::string RowsStream() {
  auto rows = Table({{"UF", 'A', 2}, {"V", 'N', 8, 2}}, {{"SP", 3.5}, {"RJ", 1.0}, {"SP", 2.0}});
  return rows->SaveToString();
}

// The inflated content of a cube file, in the order the reader expects: signature and version
// byte, then each list behind its count, then the rows, which run to the end. Written without
// WriteCubeData, so that a mistake made alike in writer and reader cannot hide.
std::string HandWrittenPayload() {
  return std::string("KVCB") + '\x01' +
         // one dimension: UF, type 1, rows (1), position 0, caption, option 2
         I32(1) + Txt("UF") + Txt("UF") + I32(1) + I32(1) + I32(0) + Txt("Estado") + I32(2) +
         // one field, one fact, one calculated fact
         I32(1) + Txt("V") + Txt("V") +  //
         I32(1) + Txt("_V") + Txt("V") + I32(1) + Txt("") +
         I32(1) + Txt("V2") + Txt("if(IsLeaf(),_V,abort(1))") + Txt("Valor") +
         // one fact view, one cell style
         I32(1) + Txt("V2") + '\x01' + '\x01' + Txt("non_leaf") + Txt("V2") + I32(1) + I32(1) + I32(-1) + Txt("--") +
         I32(0) +  //
         I32(1) + Txt("non_leaf") + I32(0x00F0F0F0) +
         // display texts of one dimension, two members
         I32(1) + Txt("UF") + I32(2) + Txt("RJ") + Txt("Rio") + Txt("SP") + Txt("S. Paulo") + RowsStream();
}

TEST(CubeDataFile, ReadsAFileWrittenFromTheLayoutTable) {
  TCubeData data = ReadCubeData(ZlibCompress(HandWrittenPayload()));
  const TCubeDefinition& d = data.Definition;
  ASSERT_EQ(d.Dimensions.size(), 1u);
  EXPECT_EQ(d.Dimensions[0], (TCubeDimension{"UF", "UF", 1, kPlaceRows, 0, "Estado", kDimOptionMapped}));
  EXPECT_EQ(d.Fields, (std::vector<TCubeField>{{"V", "V"}}));
  EXPECT_EQ(d.Facts, (std::vector<TCubeFact>{{"_V", "V", kAggregateSum, "", ""}}));
  // A calculated fact stores only name, expression and caption; its field name stays empty and its
  // aggregation reads as kAggregateSum.
  EXPECT_EQ(d.CalculatedFacts, (std::vector<TCubeFact>{{"V2", "", kAggregateSum, "if(IsLeaf(),_V,abort(1))", "Valor"}}));
  ASSERT_EQ(d.FactViews.size(), 1u);
  // The two 01 bytes after the name are the flags that read as true here.
  EXPECT_EQ(d.FactViews[0], (TCubeFactView{"V2", true, true, {"non_leaf", "V2", 1, 1, -1}, "--", 0}));
  EXPECT_EQ(d.CellStyles, (std::vector<TCubeCellStyle>{{"non_leaf", 0x00F0F0F0}}));
  EXPECT_EQ(d.DisplayTexts.at("UF"), (std::map<std::string, std::string>{{"RJ", "Rio"}, {"SP", "S. Paulo"}}));
  EXPECT_EQ(data.Rows->RecordCount(), 3);
  EXPECT_EQ(data.Rows->SaveToString(), RowsStream());
  // The writer writes the same bytes.
  EXPECT_EQ(ZlibDecompress(WriteCubeData(d, *data.Rows), 0, 1 << 20), HandWrittenPayload());
}

TEST(CubeDataFile, RefusesBadFilesWithoutCrashing) {
  // Also cut at every length below, from empty to one byte short; the full length is left out
  // because it reads without error.
  const std::string payload = HandWrittenPayload();
  const std::string prefix(std::string_view("Arquivo de cubo inválido: "_w));
  // An empty message means that only the failure counts, not its wording. The count cases use the
  // largest int32 and -1, neither of which the remaining data could hold; the truncated case
  // announces a text of 1000 bytes and supplies 30.
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"not zlib at all", ""},
      {ZlibCompress("KVCX\x01"), prefix + "assinatura KVCB ausente"},
      {ZlibCompress(std::string("KVCB\x02", 5)), prefix + std::string("versão 2"_w)},
      {ZlibCompress(std::string("KVCB\x01", 5) + I32(0x7FFFFFFF)), prefix + "contagem excede os dados"},
      {ZlibCompress(std::string("KVCB\x01", 5) + I32(-1)), prefix + "contagem excede os dados"},
      {ZlibCompress(std::string("KVCB\x01", 5) + I32(1) + I32(1000) + std::string(30, 'x')), prefix + "dados truncados"},
      {ZlibCompress(std::string("KVCB\x01", 5) + I32(0) + I32(0) + I32(0) + I32(1) + Txt("X") + Txt("1 +") + Txt("")),
       std::string("Expressão de fato inválida: 1 +"_w)},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf([&] { ReadCubeData(c.bytes); });
    EXPECT_NE(error, "(no error)");
    if (!c.message.empty()) {
      EXPECT_EQ(error, c.message);
    }
  }
  // Every truncation of the payload fails cleanly.
  for (size_t size = 0; size < payload.size(); ++size)
    EXPECT_NE(ErrorOf([&] { ReadCubeData(ZlibCompress(payload.substr(0, size))); }), "(no error)") << size;
}

TEST(FactExpression, AcceptsTheRenderersLanguageOnly) {
  // A named string, because the list below keeps only a pointer to its characters.
  const std::string accented = std::string("PREÇO * 2"_w);
  const char* valid[] = {
      "if(IsLeaf(),_VALOR,abort(1))",
      "if(IsLeaf(),cube_SALDO,0)",
      "if(($level>=$level@UF) && ($level>=$level@MES),cube_SALDO,0)",
      "RANKDOWN(VALOR)",
      "(A) / (B) * 100 - -C + 2.5",
      "1",
      "if(A == 0, 'zero', B)",
      accented.c_str(),
      "a != b || c <= d",
  };
  for (const char* text : valid) EXPECT_EQ(ErrorOf([&] { CheckFactExpression(text); }), "(no error)") << text;
  // Each entry breaks one rule: RANKDOWN takes a name and not a number, a single "=" is no
  // comparison, "1." lacks its decimals, and "2A" would be a name starting with a digit.
  const char* invalid[] = {"", "if(IsLeaf(),A)", "A = B", "RANKDOWN(1)", "abort()", "sqrt(A)", "(A", "A)",
                           "'open", "1.", "$level@", "A &&", "IsLeaf(1)", "2A"};
  for (const char* text : invalid)
    EXPECT_EQ(ErrorOf([&] { CheckFactExpression(text); }), std::string("Expressão de fato inválida: "_w) + text);
  EXPECT_NE(ErrorOf([&] { CheckFactExpression(std::string(100000, '(') + "1"); }), "(no error)")
      << "deep nesting is refused, not a stack overflow";
}

// The plain measure is "if(IsLeaf(),_VALOR,abort(1))": its sums stand in
// the cells of state and product, and a state alone shows no value.
TEST(CubeDataFile, ReadIntoTheCubeEngineGivesTheSumsOfTheLeafCellsOnly) {
  // The way a cube takes in use: rowset, control, file bytes, engine, then a slice over the loaded
  // cube.
  auto sales = Sales();
  IntfPtr<TkuvRecordsetX> rowset(NewCOMObject<TkuvRecordsetX>(sales.get()));
  TkuvCubeControl control;
  Define(control);
  control.LoadFromRecordset(*rowset);
  TkuvCube cube;
  LoadCubeData(control.SaveToBytes(), cube);
  // _VALOR and the calculated VALOR both lead to the stored field VALOR, so the engine has one
  // fact, named after the field.
  EXPECT_EQ(cube.FactNames(), std::vector<std::string>{"VALOR"});
  TkuvSlice slice(cube);
  // Maps each cell of the level that groups by fields to its VALOR. The key joins the display
  // texts, as in "SP/Caneta/", and a cell without a value gives "-", which keeps it apart from a
  // sum of 0.
  const auto totals = [&](const std::vector<std::string>& fields) {
    TkuvLevel& level = *slice.Level(fields, true);
    std::map<std::string, std::string> byCell;
    for (level.First(); !level.Eof(); level.Next()) {
      std::string cell;
      for (const std::string& field : fields) cell += cube.DisplayText(field, level.GetValue(field)) + "/";
      const Variant value = level.GetValue("VALOR");
      byCell[cell] = value.IsNull() || value.IsEmpty() ? "-" : value.ToString();
    }
    return byCell;
  };
  // The two SP and Caneta rows add up: 10.5 + 2 = 12.5. The other cells hold one row each.
  EXPECT_EQ(totals({"UF", "PRODUTO"}), (std::map<std::string, std::string>{
                                           {"RJ/Caneta/", "4"}, {"SP/Caneta/", "12.5"}, {std::string("SP/Lápis/"_w), "1.25"}}));
  // IsLeaf() asks for every dimension on rows and columns, here UF and PRODUTO. A level with UF
  // alone lacks one of them, so its cells exist but have no value.
  EXPECT_EQ(totals({"UF"}), (std::map<std::string, std::string>{{"RJ/", "-"}, {"SP/", "-"}}));
}

// A summed fact, its rank among each level's cells and a count of rows.
TEST(CubeDataFile, RanksAndCountsAreComputedAtEveryLevel) {
  auto sales = Sales();
  IntfPtr<TkuvRecordsetX> rowset(NewCOMObject<TkuvRecordsetX>(sales.get()));
  TkuvCubeControl control;
  control.AddDimension("UF", "UF", 1, kPlaceRows).Options = kDimOptionMapped;
  control.AddDimension("PRODUTO", "PRODUTO", 1, kPlaceColumns);
  control.AddField("VALOR", "VALOR");
  control.AddFact("VALOR", "VALOR", kAggregateSum);
  // The loader turns this into a column with the engine's RANK expression over the stored field
  // VALOR.
  control.AddCalculatedFact("POSICAO", "RANKDOWN(VALOR)");
  // A constant becomes a column that holds 1 in every row, so its sum in a cell is the number of
  // rows there.
  control.AddCalculatedFact("_cnt", "1");
  control.OnDimMapping = [](const TCubeDimension&, const std::string& key, std::string& value) { value = key.substr(11); };
  control.LoadFromRecordset(*rowset);
  TkuvCube cube;
  LoadCubeData(control.SaveToBytes(), cube);
  // The rank and the count have no stored field, so they appear under their own names, after the
  // plain fact.
  EXPECT_EQ(cube.FactNames(), (std::vector<std::string>{"VALOR", "POSICAO", "_cnt"}));
  TkuvSlice slice(cube);
  TkuvLevel& byUf = *slice.Level({"UF"}, true);
  std::map<std::string, std::string> rows;
  for (byUf.First(); !byUf.Eof(); byUf.Next())
    rows[cube.DisplayText("UF", byUf.GetValue("UF"))] =
        byUf.GetValue("VALOR").ToString() + " " + byUf.GetValue("POSICAO").ToString() + " " + byUf.GetValue("_cnt").ToString();
  // SP adds 10.5 + 1.25 + 2 = 13.75 over three rows and ranks first; RJ has 4 from one row and
  // ranks second.
  EXPECT_EQ(rows, (std::map<std::string, std::string>{{"RJ", "4 2 1"}, {"SP", "13.75 1 3"}}));
}

TEST(CubeDataFile, CalculatedFactsTheEngineCannotComputeRefuseTheFile) {
  auto sales = Sales();
  IntfPtr<TkuvRecordsetX> rowset(NewCOMObject<TkuvRecordsetX>(sales.get()));
  TkuvCubeControl control;
  Define(control);
  // Valid in the fact language, so the control takes it and saves it. The loader refuses it, being
  // neither a number, a RANKDOWN, an average's quotient nor a three-part "if".
  control.AddCalculatedFact("DOBRO", "VALOR * 2");
  control.LoadFromRecordset(*rowset);
  TkuvCube cube;
  // The facts are all examined before anything is put into the cube, so the error comes up before
  // cube is touched.
  EXPECT_EQ(ErrorOf([&] { LoadCubeData(control.SaveToBytes(), cube); }),
            std::string("Arquivo de cubo inválido: o fato calculado DOBRO não é calculável: VALOR * 2"_w));
}

}  // namespace
}  // namespace kuv::Reports
