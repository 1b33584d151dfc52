// The database-bound universe over the host's script runner and its sample
// database: the tables and columns it lists, the data source it names and
// the probe of scalar sub-selects.
#include "dimmod/kuv_md_universe.h"

#include <gtest/gtest.h>

#include <optional>

#include "dimmod/md_functions.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe_test_util.h"
#include "host/datasource/data_source_pool.h"
#include "host/datasource/test_program_folder.h"
#include "host/script/script_interpreter.h"
#include "server/common/entry/host_interfaces.h"

#if defined(KUV_SANITIZED)
// The Firebird client's converters, loaded and kept for the life of the
// process, are left out of the leak report by their library's name (see
// firebird_client.cpp); that name is on their stacks only when the stacks
// are unwound in full, which the XML parser's presence in this program makes
// necessary.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
#endif

namespace kuv::MDModel {
namespace {

// Gives the universe a storage in memory and Run as its pass-through. Files put into storage are
// what LoadFromFile finds, scripts records what was sent, and the two switches, reject_subselect
// and crafted, replace the database's behaviour for a single test.
class KuvUniverseTest : public ::testing::Test {
 protected:
  // The host's script runner, its rows copied into a script result.
  TScriptResult Run(const std::string& server, const std::string& dataSource, const std::string& script) {
    // Recorded before anything below can throw, so rejected scripts count too. An empty server
    // leaves the entry starting with "@".
    scripts.push_back(server + "@" + dataSource + ":" + script);
    // A crafted answer is given to every script, whatever it asks, and the database is not
    // touched.
    if (crafted) return *crafted;
    // Of the universe's scripts only the probe contains "(select"; the describe scripts still run.
    if (reject_subselect && script.find("(select") != std::string::npos) throw Exception("scalar sub-select");
    TScriptEnvironment environment;
    TScriptRows rows = RunScript(pool.Connection(dataSource), script, environment);
    TScriptResult result;
    // A script that answers no rowset becomes a result with neither columns nor rows, which
    // ListDatabaseObjects takes as an empty list.
    if (!rows) return result;
    TkuvRecordset& recordset = rows->Recordset();
    for (int32_t f = 0; f < rows->FieldCount(); ++f) result.Columns.push_back(rows->FieldName(f));
    for (int32_t r = 0; r < recordset.RecordCount(); ++r) {
      recordset.GoTo(r);
      result.Rows.emplace_back();
      for (int32_t f = 0; f < recordset.FieldCount(); ++f) result.Rows.back().push_back(recordset.GetValueByIndex(f));
    }
    return result;
  }

  std::shared_ptr<TMemoryStorage> storage = std::make_shared<TMemoryStorage>();
  TDataSourcePool pool{TDataSourceSettings::Load()};
  std::vector<std::string> scripts;
  bool reject_subselect = false;
  std::optional<TScriptResult> crafted;
  // Declared last because members are built in order: it takes storage when it is constructed, and
  // its pass-through uses pool, scripts and the switches through this.
  TkuvMDUniverse universe{
      [this](const std::string& server, const std::string& ds, const std::string& s) { return Run(server, ds, s); },
      storage};
};

TEST_F(KuvUniverseTest, DescribesTheSampleTablesOfItsDataSource) {
  storage->Files["dir/quillomar!extra.mdu"] = "<root><cube/></root>";
  storage->Files["dir/quillomar.mdu"] = "<root><cube/></root>";
  universe.LoadFromFile("dir/quillomar.mdu");
  EXPECT_EQ(universe.DataSourceName(), "quillomar");
  // The sample database accepts the scalar sub-select, so the probe leaves bit 0 clear.
  EXPECT_EQ(universe.Capabilities->Views & 1, 0);
  TStringList objects;
  universe.ListDatabaseObjects(objects);
  EXPECT_NE(std::find(objects.begin(), objects.end(), "VENDA"), objects.end());
  TFieldsList fields;
  universe.DescribeTable("VENDA", fields);
  std::vector<std::string> names;
  for (int i = 0; i < fields.Count(); ++i) names.push_back(fields.Item(i).Name);
  // Compared as a whole, so the order of the columns counts as well as their names.
  EXPECT_EQ(names, (std::vector<std::string>{"VENDA", "DATA", "CLIENTE", "PRODUTO", "QUANTIDADE", "VALOR", "SITUACAO"}));
  EXPECT_EQ(fields.Item(0).DataType, kuvftInteger);
  EXPECT_EQ(fields.Item(6).Size, 20);
  EXPECT_TRUE(fields.Item(6).Visible);
  // The number of scripts shows whether the second load probed, since a probe would add one.
  const size_t ran = scripts.size();
  universe.LoadFromFile("dir/quillomar.mdu");  // the same name: no probe
  EXPECT_EQ(scripts.size(), ran);
}

// Covers the probe's failure and the lasting flag: the first load is rejected and sets the bit,
// the second is accepted and must not clear it.
TEST_F(KuvUniverseTest, RejectedSubSelectSetsTheViewsBit) {
  reject_subselect = true;
  storage->Files["vendas!x.mdu"] = "<root><cube/></root>";
  universe.LoadFromFile("vendas!x.mdu");
  EXPECT_EQ(universe.DataSourceName(), "vendas");
  EXPECT_EQ(universe.Capabilities->Views, 1);
  // The empty server before "@" and the name cut at "!" are both checked by this one entry.
  EXPECT_EQ(scripts, (std::vector<std::string>{"@vendas:select min((select dual from dual)) from dual"}));
  reject_subselect = false;
  storage->Files["vendas.mdu"] = "<root><cube/></root>";
  universe.LoadFromFile("vendas.mdu");  // a new name probes again; the flag stays
  EXPECT_EQ(universe.Capabilities->Views, 1);
  EXPECT_EQ(scripts.size(), 2u);
}

// Here the failure comes from running on a data source the host does not know, not from the
// sub-select itself. The universe treats both alike: the error stays inside LoadFromFile and the
// bit is set.
TEST_F(KuvUniverseTest, AnUnknownDataSourceSetsTheFlagAndStillLoads) {
  storage->Files["desconhecida.mdu"] = "<root><cube/></root>";
  universe.LoadFromFile("desconhecida.mdu");
  EXPECT_EQ(universe.FileName, "desconhecida.mdu");
  EXPECT_EQ(universe.Capabilities->Views, 1);
}

// Server is set before the load, so the probe would carry it if it were used there; only the
// describe entry shows "srv:6010".
TEST_F(KuvUniverseTest, DescribeCallsGoToItsServerAndTheProbeToTheLocalOne) {
  universe.Server = "srv:6010";
  storage->Files["quillomar.mdu"] = "<root><cube/></root>";
  universe.LoadFromFile("quillomar.mdu");
  TStringList objects;
  universe.ListDatabaseObjects(objects);
  EXPECT_EQ(scripts, (std::vector<std::string>{"@quillomar:select min((select dual from dual)) from dual",
                                               "srv:6010@quillomar:describe objects"}));
}

// The cases are a second statement after the name, a quoted name, an empty one and a valid one
// followed by a line break. Each must raise the error before a script is sent.
TEST_F(KuvUniverseTest, ATableNameThatIsNoIdentifierNeverReachesTheServer) {
  for (const std::string name : {"PRODUTO; update PRODUTO set NOME = 'x'", "\"VENDA\"", "", "VENDA\r\n"}) {
    TFieldsList fields;
    try {
      universe.DescribeTable(name, fields);
      ADD_FAILURE() << name;
    } catch (const Exception& e) {
      // \xE1 is "á" in Windows-1252; the rejected name follows in the message unchanged.
      EXPECT_EQ(e.Message(), std::string("Nome de tabela inv\xE1lido: ") + name);
    }
  }
  // Run records a script before doing anything else, so an empty list proves that no call got
  // through.
  EXPECT_TRUE(scripts.empty());
}

TEST_F(KuvUniverseTest, AnAnswerWithoutTheOptionalColumnsGivesEmptyCaptionsAndHiddenFields) {
  // Only the three required columns. The first row has a null NAME, which must become an empty
  // name and not drop the field.
  crafted = TScriptResult{{"NAME", "TYPE", "SIZE"}, {{Variant(), Variant(1), Variant(20)}, {Variant("B"), Variant(3), Variant(0)}}};
  TFieldsList fields;
  universe.DescribeTable("T", fields);
  ASSERT_EQ(fields.Count(), 2);
  EXPECT_EQ(fields.Item(0).Name, "");
  EXPECT_EQ(fields.Item(0).Size, 20);
  EXPECT_EQ(fields.Item(1).Caption, "");
  EXPECT_EQ(fields.Item(1).Description, "");
  EXPECT_FALSE(fields.Item(1).Visible);
  TStringList objects{"X"};
  // NAME is there but no row is: the list must keep its "X", since the listing appends and does
  // not clear.
  crafted = TScriptResult{{"NAME"}, {}};
  universe.ListDatabaseObjects(objects);
  EXPECT_EQ(objects, TStringList{"X"});
}

// Looks functions up both by name and by server expression, then compares the whole catalogue in
// order.
TEST_F(KuvUniverseTest, TheBaseFunctionsFollowTheAggregatesAndAreFoundByServerExpression) {
  const TMDFunction* yearMonth = universe.Functions->FindFunction("yearmonth", true);
  // Finding yearmonth by its long expression must lead back to the very same entry, hence the
  // comparison of pointers.
  EXPECT_EQ(universe.Functions->FindByAltName(yearMonth->AltName, true), yearMonth);
  EXPECT_EQ(yearMonth->Kind, 2);
  // A function without arguments holds one empty description, not an empty list.
  EXPECT_EQ(yearMonth->Params, TStringList{""});
  const TMDFunction* pow = universe.Functions->FindByAltName("#pow", true);
  EXPECT_EQ(pow->Name, "pow");
  EXPECT_EQ(pow->Params.size(), 2u);
  EXPECT_FALSE(pow->CheckArity);
  const TMDFunction* extenso = universe.Functions->FindFunction("extenso", true);
  EXPECT_EQ(extenso->AltName, "");
  EXPECT_EQ(extenso->ResultSize, 250);
  EXPECT_EQ(extenso->ResultType, 1);
  const TMDFunction* cbarra = universe.Functions->FindFunction("cbarrainterno", true);
  EXPECT_EQ(cbarra->Params.size(), 4u);
  std::vector<std::string> names;
  // 23 is the number of rows in kBaseFunctions. Counting back from the end skips the aggregates
  // registered before them, however many there are; a new base function changes this number and
  // the names below.
  for (int i = universe.Functions->Count() - 23; i < universe.Functions->Count(); ++i)
    names.push_back(universe.Functions->Item(i).Name);
  EXPECT_EQ(names, (std::vector<std::string>{"abs", "ceil", "div", "floor", "max_num", "min_num", "mod", "round",
                                             "sign", "sqrt", "pow", "if", "extenso", "codean", "calculadigitobarra",
                                             "FormatCardNumber", "cbarrainterno", "null_to_z", "year", "month", "day",
                                             "date", "yearmonth"}));
}

}  // namespace
}  // namespace kuv::MDModel
