// The database-bound universe over the host's script runner and its sample
// database: the tables and columns it lists, the data source it names and
// the probe of scalar sub-selects.
#include "dimmod/kuv_md_universe.h"

#include <gtest/gtest.h>

#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe_test_util.h"
#include "host/datasource/data_source_pool.h"
#include "host/datasource/test_program_folder.h"
#include "host/script/script_interpreter.h"
#include "server/common/entry/host_interfaces.h"

#if defined(__SANITIZE_ADDRESS__)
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

class KuvUniverseTest : public ::testing::Test {
 protected:
  // The host's script runner, its rows copied into a script result.
  TScriptResult Run(const std::string& dataSource, const std::string& script) {
    scripts.push_back(dataSource + ":" + script);
    if (reject_subselect && script.find("(select") != std::string::npos) throw Exception("scalar sub-select");
    TScriptEnvironment environment;
    TScriptRows rows = RunScript(pool.Connection(dataSource), script, environment);
    TScriptResult result;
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
  TkuvMDUniverse universe{[this](const std::string& ds, const std::string& s) { return Run(ds, s); }, storage};
};

TEST_F(KuvUniverseTest, DescribesTheSampleTablesOfItsDataSource) {
  storage->Files["dir/quillomar!extra.mdu"] = "<root><cube/></root>";
  storage->Files["dir/quillomar.mdu"] = "<root><cube/></root>";
  universe.LoadFromFile("dir/quillomar.mdu");
  EXPECT_EQ(universe.DataSourceName(), "quillomar");
  EXPECT_EQ(universe.Capabilities->Views & 1, 0);
  TStringList objects;
  universe.ListDatabaseObjects(objects);
  EXPECT_NE(std::find(objects.begin(), objects.end(), "VENDA"), objects.end());
  TFieldsList fields;
  universe.DescribeTable("VENDA", fields);
  std::vector<std::string> names;
  for (int i = 0; i < fields.Count(); ++i) names.push_back(fields.Item(i).Name);
  EXPECT_EQ(names, (std::vector<std::string>{"VENDA", "DATA", "CLIENTE", "PRODUTO", "QUANTIDADE", "VALOR", "SITUACAO"}));
  EXPECT_EQ(fields.Item(0).DataType, kuvftInteger);
  EXPECT_EQ(fields.Item(6).Size, 20);
  EXPECT_TRUE(fields.Item(6).Visible);
  const size_t ran = scripts.size();
  universe.LoadFromFile("dir/quillomar.mdu");  // the same name: no probe
  EXPECT_EQ(scripts.size(), ran);
}

TEST_F(KuvUniverseTest, RejectedSubSelectSetsTheViewsBit) {
  reject_subselect = true;
  storage->Files["vendas!x.mdu"] = "<root><cube/></root>";
  universe.LoadFromFile("vendas!x.mdu");
  EXPECT_EQ(universe.DataSourceName(), "vendas");
  EXPECT_EQ(universe.Capabilities->Views, 1);
  EXPECT_EQ(scripts, (std::vector<std::string>{"vendas:select min((select dual from dual)) from dual"}));
}

}  // namespace
}  // namespace kuv::MDModel
