// Compiled single-level queries run on the host's script interpreter over
// the sample sales database and return the rows of hand-written SQL;
// constants and prompt values holding quotes, ";" or "--" arrive as data.
#include <gtest/gtest.h>

#include <algorithm>

#include "dimmod/md_prompt.h"
#include "dimmod/md_sales_universe_test_util.h"
#include "host/datasource/data_source_pool.h"
#include "host/datasource/test_program_folder.h"
#include "host/script/script_interpreter.h"

namespace kuv::MDModel {
namespace {

using TRows = std::vector<std::vector<std::string>>;

// Both sides of a comparison pass through the same Run on the same connection, so a compiled query
// and its hand-written SQL differ only if their rows do.
class CompilerHostTest : public ::testing::Test {
 protected:
  // The rows of a script, sorted (the compiled selects have no order).
  TRows Run(const std::string& script, const TScriptParams& params = {}) {
    TScriptEnvironment environment;
    environment.Params = params;
    TScriptRows rows = RunScript(pool_.Connection("quillomar"), script, environment);
    TRows out;
    // A script without a row set looks the same here as a select that found nothing, which is why
    // tests also check that the rows are not empty.
    if (!rows) return out;
    TkuvRecordset& recordset = rows->Recordset();
    for (int32_t r = 0; r < recordset.RecordCount(); ++r) {
      recordset.GoTo(r);
      out.emplace_back();
      // Values are compared as text, so the two selects need not agree on column types, only on
      // how the values print.
      for (int32_t f = 0; f < recordset.FieldCount(); ++f) out.back().push_back(recordset.GetValueByIndex(f).ToString());
    }
    // Sorting whole rows makes the comparison independent of the order the database returns them
    // in; duplicates stay and still count.
    std::sort(out.begin(), out.end());
    return out;
  }

  // The rows of a query compiled by a processor; prompts get the values given.
  TRows Query(const std::string& text, const std::vector<std::pair<std::string, std::string>>& prompts = {}) {
    TMDProcessor query;
    query.SetUniverse(&universe_);
    query.SetQueryText(text);
    TScriptParams params;
    for (const auto& [name, value] : prompts) {
      // Each value is given twice: on the prompt, where Prepare sees it while compiling, and in
      // the parameters the interpreter receives when the script runs.
      TMDPrompt& prompt = query.Prompts.AddPrompt();
      prompt.Name = name;
      prompt.Value = Variant(value);
      prompt.HasValue = true;
      params.Set(name, Variant(value));
    }
    std::string script;
    query.Prepare(script);
    return Run(script, params);
  }

  TDataSourcePool pool_{TDataSourceSettings::Load()};
  TSalesUniverse universe_;
};

TEST_F(CompilerHostTest, OneDimension) {
  const TRows rows = Query("select distinct Cliente.UF");
  // Without this, two empty results would pass as equal.
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(rows, Run("select distinct UF from CLIENTE"));
}

TEST_F(CompilerHostTest, FactWithTwoDimensionsWhereAndHaving) {
  EXPECT_EQ(Query("select Cliente.UF, Produto.Categoria, sum(Venda.Valor) where Venda.Situacao = 'Faturada'"),
            Run("select c.UF, p.CATEGORIA, sum(v.VALOR) from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE "
                "join PRODUTO p on p.PRODUTO = v.PRODUTO where v.SITUACAO = 'Faturada' group by c.UF, p.CATEGORIA"));
  // A condition on an aggregate has to end up in HAVING, while the plain condition on
  // Venda.Situacao above belongs in WHERE.
  const TRows having = Query("select Produto.Categoria, count(Venda.Id) where count(Venda.Id) > 40");
  EXPECT_FALSE(having.empty());
  EXPECT_EQ(having, Run("select p.CATEGORIA, count(v.VENDA) from VENDA v join PRODUTO p on p.PRODUTO = v.PRODUTO "
                        "group by p.CATEGORIA having count(v.VENDA) > 40"));
}

TEST_F(CompilerHostTest, ExistsSubQuery) {
  // Venda appears only in the condition, so the customers must come back once each and not once
  // per sale.
  const TRows rows = Query("select Cliente.Nome, Cliente.Codigo where exists Venda");
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(rows, Run("select c.NOME, c.CLIENTE from CLIENTE c "
                      "where exists (select 1 from VENDA v where v.CLIENTE = c.CLIENTE)"));
}

TEST_F(CompilerHostTest, ScalarPromptsAreBoundAsParameters) {
  // The leading ":" is dropped from the name, so the prompt is "uf", the same name the value is
  // given under.
  const TRows rows = Query("select Cliente.Nome, sum(Venda.Quantidade) where Cliente.UF = prompt(':uf')", {{"uf", "SP"}});
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(rows, Run("select c.NOME, sum(v.QUANTIDADE) from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE "
                      "where c.UF = 'SP' group by c.NOME"));
}

TEST_F(CompilerHostTest, QuotesSemicolonsAndCommentsArriveAsData) {
  // Pasted into a quoted literal, this text would close it, run a delete and comment out the rest.
  // Bound as a value it is just a name that no customer has, hence the empty result.
  const std::string tricky = "x'); delete from VENDA; --";
  EXPECT_TRUE(Query("select Cliente.Nome, sum(Venda.Valor) where Cliente.Nome = prompt(':nome')", {{"nome", tricky}})
                  .empty());
  // Here the quote, ";" and "--" stand in constants of the query text itself, alone and in a list,
  // instead of in a prompt value.
  EXPECT_TRUE(Query("select Cliente.Nome, sum(Venda.Valor) where Cliente.Nome = \"O'Brien; -- x\"").empty());
  EXPECT_TRUE(Query("select Cliente.Nome, sum(Venda.Valor) where Cliente.Nome in ['a;', \"b'--\"]").empty());
  EXPECT_EQ(Run("select count(*) from VENDA"), Query("select count(Venda.Id)"));
  // The count above would also match on an emptied table; a count other than zero shows the sales
  // are still there.
  EXPECT_NE(Run("select count(*) from VENDA"), TRows{{"0"}});
}

}  // namespace
}  // namespace kuv::MDModel
