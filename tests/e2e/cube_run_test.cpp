// Cube documents through kuvhost: raw data that holds the query's rows, the
// cube data file kept per cube and caller and served again without a query,
// the file read back into the cube engine, and a caller refused by the
// query route who never gets another caller's cube.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "platform/core/stream.h"
#include "platform/os/files.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/cube/slice.h"
#include "reports/rendering/cube/cube_data_file.h"
#include "reports/rendering/cube/cube_file_loader.h"
#include "reports/rendering/cube/cube_file_name.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordops/recordops_test_util.h"
#include "tests/e2e/kuvhost_reports_fixture.h"

namespace kuv {
namespace {

const std::string kCuboVendas = "{8E2F4A10-5C3B-4D6E-9F70-1A2B3C4D5E61}";
const std::string kCuboFora = "{8E2F4A10-5C3B-4D6E-9F70-1A2B3C4D5E62}";
const std::string kCuboContagem = "{8E2F4A10-5C3B-4D6E-9F70-1A2B3C4D5E63}";
const std::string kCuboLiteral = "{8E2F4A10-5C3B-4D6E-9F70-1A2B3C4D5E69}";
const std::string kCuboMedia = "{8E2F4A10-5C3B-4D6E-9F70-1A2B3C4D5E6A}";
const std::string kCuboAno = "{8E2F4A10-5C3B-4D6E-9F70-1A2B3C4D5E6B}";
const std::string kCuboMes = "{8E2F4A10-5C3B-4D6E-9F70-1A2B3C4D5E6C}";

// Sums by state and product of the sales not cancelled, as the cubes'
// measure adds them up.
const char* kSalesByStateAndProduct =
    "select c.UF, p.NOME, sum(v.VALOR) from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE "
    "join PRODUTO p on p.PRODUTO = v.PRODUTO where v.SITUACAO <> 'Cancelada' group by c.UF, p.NOME";
const char* kSalesByState =
    "select c.UF, sum(v.VALOR) from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE "
    "where v.SITUACAO <> 'Cancelada' group by c.UF";

std::string Money(const Variant& value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value.IsNull() || value.IsEmpty() ? 0.0 : value.ToDouble());
  return text;
}

// The rows as "state|product|sum" texts of the fields at those positions, sorted.
std::multiset<std::string> RowTexts(TkuvRecordset& rows, int32_t state, int32_t product, int32_t sum) {
  std::multiset<std::string> texts;
  for (rows.First(); !rows.Eof(); rows.Next())
    texts.insert(rows.GetValueByIndex(state).ToString() + "|" + rows.GetValueByIndex(product).ToString() + "|" +
                 Money(rows.GetValueByIndex(sum)));
  return texts;
}

// The stored field of the dimension captioned so.
std::string DimensionField(const Reports::TCubeDefinition& definition, const std::string& caption) {
  for (const Reports::TCubeDimension& d : definition.Dimensions)
    if (d.Caption == caption) return d.FieldName;
  return "?";
}

// The engine's fact of the cube fact captioned so: a plain fact's field, a
// calculated fact's own column, or for a level-bound one the field of the
// plain fact it shows.
std::string FactField(const Reports::TCubeDefinition& definition, const std::string& caption) {
  for (const Reports::TCubeFact& f : definition.Facts)
    if (f.Caption == caption) return f.FieldName;
  for (const Reports::TCubeFact& f : definition.CalculatedFacts) {
    if (f.Caption != caption) continue;
    for (const Reports::TCubeFact& inner : definition.Facts)
      if (f.Expression.find("," + inner.Name + ",") != std::string::npos) return inner.FieldName;
    return f.Name;
  }
  return "?";
}

// "member|value" of every row of the level grouped by the dimension's field
// (a state, a year).
std::set<std::string> ByState(TkuvCube& cube, const std::string& uf, const std::string& fact) {
  TkuvSlice slice(cube);
  TkuvLevel& level = *slice.Level({uf}, true);
  std::set<std::string> texts;
  for (level.First(); !level.Eof(); level.Next()) {
    const Variant key = level.GetValue(uf);
    texts.insert((cube.IsTextDimension(uf) ? cube.DisplayText(uf, key) : key.ToString()) + "|" +
                 Money(level.GetValue(fact)));
  }
  return texts;
}

class CubeRun : public KuvReports {
 protected:
  void SetUp() override {
    KuvReports::SetUp();
    // A cube whose condition is raw SQL: only the pass-through group may run it.
    WriteCube("cubo_literal", kCuboLiteral, "<item caption=\"UF\" expression=\"cliente.uf\"/>",
              "<item caption=\"Valor\" expression=\"faturamento\"/>",
              "<conditions><condition leftmember=\"cliente.uf\" compop=\"=\" "
              "rightmember=\"literal(&quot;upper('sp')&quot;)\"/></conditions>");
  }
  // A cube document of the sample universe among the reports: its row items,
  // data items and conditions.
  void WriteCube(const std::string& name, const std::string& guid, const std::string& rows, const std::string& data,
                 const std::string& conditions = "") {
    WriteFileAtomic(folder_ + "/reports/" + name + ".xml",
                    "<definition><cube guid=\"" + guid + "\" description=\"" + name + "\" universe=\"quillomar.mdu\">"
                    "<rows>" + rows + "</rows><data>" + data + "</data>" + conditions + "</cube></definition>");
  }
  // A "reports.process" run as the caller; the output goes to the file.
  HostRun Process(const std::string& inputs, const std::string& output, const std::string& user = "admin",
                  const std::string& group = "ADMIN") {
    std::filesystem::remove(Saved());
    return Host(SystemLib() + "--lib " + KUVREPORTS_PATH + " --user " + user + " --group " + group +
                " call kuvreports.reports.process " + inputs + " --save " + output + "=" + Saved() + " --out " +
                folder_ + "/rows.rs");
  }
  std::string Run(const std::string& inputs, const std::string& output) {
    HostRun run = Process(inputs, output);
    EXPECT_EQ(run.code, 0) << inputs << "\n" << run.err;
    return run.code == 0 ? ReadFileBytes(Saved()) : std::string();
  }
  std::string Saved() const { return folder_ + "/cube.out"; }
  std::string CubeFile(const std::string& guid, const std::string& user, const std::string& group) const {
    return Reports::CubeFileName(folder_ + "/mdreports/", guid, {group, user});
  }
  std::unique_ptr<TkuvRecordset> Script(const std::string& sql) { return HostRows("script QUILLOMAR \"" + sql + "\""); }
};

TEST_F(CubeRun, RawDataHoldsTheRowsOfTheQuery) {
  const std::string raw = Run("CATALOG_GUID=" + kCuboFora + " REPORT_FORMAT=raw", "RAW_DATA");
  ASSERT_GE(raw.size(), 2u);
  EXPECT_EQ(raw.substr(0, 2), std::string("\x01\x11", 2));
  TkuvRecordset rows;
  TMemoryStream bytes(raw);
  rows.LoadFromStream(bytes, true);
  // The level key of the products comes along, hidden.
  ASSERT_EQ(rows.FieldCount(), 4);
  EXPECT_EQ(rows.FieldDef(2).Name(), "PRODUTO_CODIGO");
  EXPECT_EQ(rows.FieldDef(2).Flags & kSymbolVisible, 0);
  EXPECT_GT(rows.RecordCount(), 1);
  EXPECT_EQ(RowTexts(rows, 0, 1, 3), RowTexts(*Script(kSalesByStateAndProduct), 0, 1, 2));
  EXPECT_FALSE(FileExists(CubeFile(kCuboFora, "admin", "ADMIN"))) << "raw data keeps no file";
}

TEST_F(CubeRun, TheCubeFileIsKeptAndReadsBackIntoTheEngine) {
  const std::string data = Run("CATALOG_GUID=" + kCuboVendas, "DATA");
  ASSERT_FALSE(data.empty());
  TkuvRecordset outputs;
  TMemoryStream saved(ReadFileBytes(folder_ + "/rows.rs"));
  outputs.LoadFromStream(saved, true);
  outputs.First();
  EXPECT_EQ(outputs.GetValue("REPORT_FORMAT").ToString(), "ccube");
  EXPECT_EQ(ReadFileBytes(CubeFile(kCuboVendas, "admin", "ADMIN")), data);

  // The totals per state of the file equal the database's sums.
  std::map<std::string, std::string> expected;
  auto sums = Script(kSalesByState);
  for (sums->First(); !sums->Eof(); sums->Next())
    expected[sums->GetValueByIndex(0).ToString()] = Money(sums->GetValueByIndex(1));
  Reports::TCubeData read = Reports::ReadCubeData(data);
  std::string uf, valor;
  for (const Reports::TCubeDimension& d : read.Definition.Dimensions)
    if (d.Caption == "UF") uf = d.FieldName;
  for (const Reports::TCubeFact& f : read.Definition.Facts)
    if (f.Caption == "Valor") valor = f.FieldName;
  ASSERT_FALSE(uf.empty());
  ASSERT_FALSE(valor.empty());
  TkuvCube cube;
  Reports::LoadCubeData(data, cube);
  TkuvSlice slice(cube);
  TkuvLevel* byState = slice.Level({uf}, true);
  ASSERT_NE(byState, nullptr);
  std::map<std::string, std::string> totals;
  for (byState->First(); !byState->Eof(); byState->Next()) {
    const Variant key = byState->GetValue(uf);
    totals[cube.IsTextDimension(uf) ? cube.DisplayText(uf, key) : key.ToString()] = Money(byState->GetValue(valor));
  }
  EXPECT_EQ(totals, expected);

  // A sale added later does not show: the same caller is served the file.
  HostRun insert = Host(SystemLib() + "script QUILLOMAR \"insert into VENDA (VENDA, DATA, CLIENTE, PRODUTO, QUANTIDADE, "
                                      "VALOR, SITUACAO) select max(VENDA) + 1, max(DATA), min(CLIENTE), min(PRODUTO), 1, "
                                      "98765, 'Faturada' from VENDA\"");
  ASSERT_EQ(insert.code, 0) << insert.err;
  EXPECT_EQ(Run("CATALOG_GUID=" + kCuboVendas, "DATA"), data);
}

TEST_F(CubeRun, ACallerRefusedByTheQueryRouteNeverGetsAnotherCallersCube) {
  const std::string admins = Run("CATALOG_GUID=" + kCuboLiteral, "DATA");
  ASSERT_FALSE(admins.empty());
  ASSERT_TRUE(FileExists(CubeFile(kCuboLiteral, "admin", "ADMIN")));
  HostRun ana = Process("CATALOG_GUID=" + kCuboLiteral, "DATA", "ana", "USUARIOS");
  EXPECT_NE(ana.code, 0);
  EXPECT_NE(ana.err.find("literal()"), std::string::npos) << ana.err;
  EXPECT_FALSE(FileExists(Saved()));
  EXPECT_FALSE(FileExists(CubeFile(kCuboLiteral, "ana", "USUARIOS")));
  EXPECT_EQ(ReadFileBytes(CubeFile(kCuboLiteral, "admin", "ADMIN")), admins);
}

// Each sample cube's file read into the engine: its facts, calculated ones
// too, by state as the database gives them. A rank is the state's place by
// its sales; a running sum stands in the cells of state and product only,
// never added up into a state's; a cube of dimensions only counts its rows.
TEST_F(CubeRun, EachSampleCubeFileReadsIntoTheEngineWithItsFactsAsTheSql) {
  const auto sql = [&](const std::string& select) {
    std::set<std::string> texts;
    auto rows = Script(select);
    for (rows->First(); !rows->Eof(); rows->Next())
      texts.insert(rows->GetValueByIndex(0).ToString() + "|" + Money(rows->GetValueByIndex(1)));
    return texts;
  };
  const std::string sales = " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE where v.SITUACAO <> 'Cancelada'";
  {
    SCOPED_TRACE("cubo_vendas");
    const std::string data = Run("CATALOG_GUID=" + kCuboVendas, "DATA");
    const Reports::TCubeData read = Reports::ReadCubeData(data);
    TkuvCube cube;
    Reports::LoadCubeData(data, cube);
    const std::string uf = DimensionField(read.Definition, "UF");
    EXPECT_EQ(ByState(cube, uf, FactField(read.Definition, "Valor")), sql("select c.UF, sum(v.VALOR)" + sales + " group by c.UF"));
    EXPECT_EQ(ByState(cube, uf, FactField(read.Definition, "Posi\xE7\xE3o")),
              sql("select c.UF, dense_rank() over (order by sum(v.VALOR) desc)" + sales + " group by c.UF"));
    const std::string running = FactField(read.Definition, "Acumulado");
    for (const std::string& state : ByState(cube, uf, running)) EXPECT_EQ(state.substr(state.find('|')), "|0.00");
    // In the cells of state and product, the query's own running sums.
    TkuvSlice slice(cube);
    TkuvLevel& cells = *slice.Level({uf, DimensionField(read.Definition, "Produto")}, true);
    double cellSum = 0, rowSum = 0;
    for (cells.First(); !cells.Eof(); cells.Next()) cellSum += cells.GetValue(running).ToDouble();
    for (read.Rows->First(); !read.Rows->Eof(); read.Rows->Next()) rowSum += read.Rows->GetValue(running).ToDouble();
    EXPECT_NE(cellSum, 0);
    EXPECT_EQ(Money(Variant(cellSum)), Money(Variant(rowSum)));
  }
  {
    SCOPED_TRACE("cubo_fora");
    const std::string data = Run("CATALOG_GUID=" + kCuboFora, "DATA");
    const Reports::TCubeData read = Reports::ReadCubeData(data);
    TkuvCube cube;
    Reports::LoadCubeData(data, cube);
    EXPECT_EQ(ByState(cube, DimensionField(read.Definition, "UF"), FactField(read.Definition, "Valor")),
              sql("select c.UF, sum(v.VALOR)" + sales + " group by c.UF"));
  }
  {
    SCOPED_TRACE("cubo_contagem");
    const std::string data = Run("CATALOG_GUID=" + kCuboContagem, "DATA");
    const Reports::TCubeData read = Reports::ReadCubeData(data);
    TkuvCube cube;
    Reports::LoadCubeData(data, cube);
    ASSERT_EQ(cube.FactNames(), std::vector<std::string>{"_cnt"});
    EXPECT_EQ(ByState(cube, DimensionField(read.Definition, "UF"), "_cnt"),
              sql("select UF, count(*) from CLIENTE group by UF"));
  }
}

// A cube of the sales' average by state and category: each state's total
// and the grand total divide the sales' sum by their number, as SQL over the
// sales does, where adding up (or averaging) the categories' averages would
// not.
TEST_F(CubeRun, AnAveragesTotalsDivideTheSumsByTheCountsBehindThem) {
  WriteCube("cubo_media", kCuboMedia,
            "<item caption=\"UF\" expression=\"cliente.uf\"/><item caption=\"Categoria\" expression=\"produto.categoria\"/>",
            "<item caption=\"Media\" expression=\"avg(venda.valor)\"/>");
  const std::string data = Run("CATALOG_GUID=" + kCuboMedia, "DATA");
  ASSERT_FALSE(data.empty());
  const Reports::TCubeData read = Reports::ReadCubeData(data);
  TkuvCube cube;
  Reports::LoadCubeData(data, cube);
  const std::string average = FactField(read.Definition, "Media");
  EXPECT_EQ(cube.FactNames(), std::vector<std::string>{average}) << "the sum and count stay hidden";
  const std::string mean = "cast(sum(v.VALOR) as double precision) / count(v.VALOR)";
  const std::string sales = " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE where v.SITUACAO <> 'Cancelada'";
  std::set<std::string> expected;
  auto rows = Script("select c.UF, " + mean + sales + " group by c.UF");
  for (rows->First(); !rows->Eof(); rows->Next())
    expected.insert(rows->GetValueByIndex(0).ToString() + "|" + Money(rows->GetValueByIndex(1)));
  ASSERT_GT(expected.size(), 3u);
  EXPECT_EQ(ByState(cube, DimensionField(read.Definition, "UF"), average), expected);
  auto all = Script("select " + mean + sales);
  all->First();
  TkuvSlice slice(cube);
  EXPECT_EQ(Money(slice.Level({}, true)->GetValue(average)), Money(all->GetValueByIndex(0)));
}

// Cubes whose rows are a date attribute, the year or the month: each row is
// the sales of that year or month as SQL groups them (not one row per day),
// for a sum beside an average of the same value (both kept as facts), a
// distinct count and, at the rows, a running sum; the total of the running
// sum shows no value.
TEST_F(CubeRun, ACubeByADateAttributeHasTheRowsOfSqlGroupedByIt) {
  const std::string sales = " from VENDA v where v.SITUACAO <> 'Cancelada'";
  for (const auto& [attribute, part, guid] :
       {std::tuple("data.ano", "year", kCuboAno), std::tuple("data.mes", "month", kCuboMes)}) {
    SCOPED_TRACE(attribute);
    WriteCube(std::string("cubo_") + part, guid,
              "<item caption=\"Periodo\" expression=\"" + std::string(attribute) + "\"/>",
              "<item caption=\"Valor\" expression=\"faturamento\"/>"
              "<item caption=\"Clientes\" expression=\"countd(venda.cliente)\"/>"
              "<item caption=\"Media\" expression=\"avg(venda.valor)\"/>"
              "<item caption=\"Acumulado\" expression=\"rsum(sum(venda.valor))\"/>");
    const std::string data = Run("CATALOG_GUID=" + guid, "DATA");
    ASSERT_FALSE(data.empty());
    const Reports::TCubeData read = Reports::ReadCubeData(data);
    ASSERT_EQ(read.Definition.Dimensions.size(), 1u) << "the hidden parts of the average are no dimensions";
    TkuvCube cube;
    Reports::LoadCubeData(data, cube);
    const std::string period = DimensionField(read.Definition, "Periodo");
    const std::string by = "extract(" + std::string(part) + " from v.DATA)";
    const auto sql = [&](const std::string& value) {
      std::set<std::string> texts;
      auto rows = Script("select " + by + ", " + value + sales + " group by 1");
      for (rows->First(); !rows->Eof(); rows->Next())
        texts.insert(rows->GetValueByIndex(0).ToString() + "|" + Money(rows->GetValueByIndex(1)));
      return texts;
    };
    const std::set<std::string> sums = sql("sum(v.VALOR)");
    ASSERT_GE(sums.size(), 2u);
    EXPECT_EQ(ByState(cube, period, FactField(read.Definition, "Valor")), sums);
    EXPECT_EQ(ByState(cube, period, FactField(read.Definition, "Clientes")), sql("count(distinct v.CLIENTE)"));
    EXPECT_EQ(ByState(cube, period, FactField(read.Definition, "Media")),
              sql("avg(cast(v.VALOR as double precision))"));
    const std::string running = FactField(read.Definition, "Acumulado");
    EXPECT_EQ(ByState(cube, period, running), sql("sum(sum(v.VALOR)) over (order by " + by + ")"));
    TkuvSlice slice(cube);
    EXPECT_EQ(Money(slice.Level({}, true)->GetValue(running)), "0.00");
  }
}

}  // namespace
}  // namespace kuv
