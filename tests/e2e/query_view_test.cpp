// Query views against the host over loopback, as the desktop client opens
// them: the query compiled on the client over the server's universe, sent
// as query text to "kuvsystem.mdquery.execute" and run there as the
// logged-in user; prompts as parameters; requested columns the script does
// not give added; and the raw-script forms refused to ordinary users.
#include <gtest/gtest.h>

#include <optional>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_processor.h"
#include "host/host.h"
#include "host/host_server.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "reports/query/md_attribute_view.h"
#include "reports/query/md_query_view.h"
#include "reports/query/md_result_defs.h"
#include "server/common/remote/client_settings.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "tests/e2e/in_process_host_for_tests.h"
#include "tests/e2e/sql_rows_for_tests.h"
#include "tests/e2e/universe_host_for_tests.h"

namespace kuv {
namespace {

using MDModel::TkuvMDUniverse;
using MDModel::TMDProcessor;

using test::Admin;
using test::Ana;
using test::RowsOf;


class QueryViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host_.Start(PROGRAMS_FOLDER, KUVSYSTEM_PATH); }
  static void TearDownTestSuite() { host_.Stop(); }
  void SetUp() override { test::LogClientInAs(Ana()); }
  void TearDown() override { test::LogClientInAs(Ana()); }

  static std::vector<std::string> Sql(const std::string& sql, int32_t fields) { return test::AdminSql(sql, fields); }
  // A view of the query over the server's universe, prepared.
  TkuvMDQueryView& View(const std::string& text, bool clientScript = false) {
    universe_.LoadFromFile("quillomar.mdu");
    query_.SetUniverse(&universe_);
    query_.SetQueryText(text);
    view_.SetMDQuery(&query_);
    view_.SetClientScript(clientScript);
    view_.Prepare();
    return view_;
  }
  static std::string OpenError(TkuvMDQueryView& view) {
    try {
      view.Open();
    } catch (const std::exception& e) {
      return e.what();
    }
    return view.GetHasError() ? view.GetErrorText() : "";
  }

  static inline test::TUniverseHost host_;
  TkuvMDUniverse universe_;
  TMDProcessor query_;
  TkuvMDQueryView view_;
};

const std::string kSold = " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE where v.SITUACAO <> 'Cancelada'";

// The state is the key of a level of its own: the result has one row per state.
TEST_F(QueryViews, AUserOpensAQueryWithItsPromptAsAParameter) {
  TkuvMDQueryView& view = View("select carteira.uf, count(venda.venda) as VENDAS where carteira.uf = prompt(':uf')");
  EXPECT_EQ(view.GetTransaction(), kMDQueryMethod);
  view.SetParam("uf", Variant("SP"));
  view.Open();
  ASSERT_FALSE(view.GetHasError()) << view.GetErrorText();
  EXPECT_EQ(RowsOf(*view.GetRecordset(), 2), Sql("select c.UF, count(v.VENDA)" + kSold + " and c.UF = 'SP' group by c.UF", 2));
  EXPECT_NE(view.CommandText, "");
  EXPECT_EQ(view.ResultSymbolDef(0).OriginName, "carteira.uf");
}

// A prompt left without a value asks nothing: its condition is left out,
// on the server as in the view's own script.
TEST_F(QueryViews, APromptWithoutAValueAsksNothing) {
  TkuvMDQueryView& view = View("select carteira.uf, count(venda.venda) as VENDAS where carteira.uf = prompt(':uf')");
  view.SetParam("uf", Variant::Null());
  view.Open();
  ASSERT_FALSE(view.GetHasError()) << view.GetErrorText();
  EXPECT_EQ(RowsOf(*view.GetRecordset(), 2), Sql("select c.UF, count(v.VENDA)" + kSold + " group by c.UF", 2));
  EXPECT_EQ(view.CommandText.find(":uf"), std::string::npos) << view.CommandText;
}

// A page's break level travels with the query: the server answers as the
// script compiled here with the level registered, not as one without it,
// and a count at the break level is the state's count on every client row.
TEST_F(QueryViews, TheBreakLevelsOfAPageReachTheServer) {
  test::LogClientInAs(Admin());
  auto rows = [&](bool clientScript, bool withBreak) {
    TkuvMDQueryView& view =
        View("select carteira.nome, carteira.uf, count(venda.venda) as VENDAS, count(venda.venda){l: _break} as ESTADO");
    view.Close();
    query_.SpecialLevelAttrs.clear();
    if (withBreak) query_.AddSpecialLevelAttrs("_break", {"carteira.uf"});
    view.SetClientScript(!clientScript);  // a change, so that the view prepares again
    view.SetClientScript(clientScript);
    view.Open();
    EXPECT_FALSE(view.GetHasError()) << view.GetErrorText();
    TkuvRecordset& result = *view.GetRecordset();
    std::vector<std::string> lines;
    for (result.First(); !result.Eof(); result.Next()) {
      std::string line;
      for (int m = 0; m < 4; ++m) line += result.GetValue(query_.GetMember(m).ColumnName).ToString() + "|";
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    view.Close();
    return lines;
  };
  const std::vector<std::string> sent = rows(false, true);
  EXPECT_EQ(sent, rows(true, true));
  EXPECT_NE(sent, rows(false, false));
  EXPECT_EQ(sent, Sql("select c.NOME, c.UF, count(v.VENDA), (select count(*) from VENDA v2 join CLIENTE c2 on "
                      "c2.CLIENTE = v2.CLIENTE where v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF)" +
                          kSold + " group by c.NOME, c.UF",
                      4));
}

TEST_F(QueryViews, RunningColumnsAreComputedOverTheResult) {
  TkuvMDQueryView& view = View("select carteira.uf, sum(venda.valor), rank(sum(venda.valor))");
  view.Open();
  ASSERT_FALSE(view.GetHasError()) << view.GetErrorText();
  TkuvRecordset& rows = *view.GetRecordset();
  const std::string total = query_.GetMember(1).ColumnName;
  const std::string rank = query_.GetMember(2).ColumnName;
  ASSERT_GE(rows.FieldIndex(rank), 0) << rows.FieldCount();
  ASSERT_GT(rows.RecordCount(), 1);
  // Rank 1 is the largest total, the last rank the number of states.
  std::vector<std::pair<double, int64_t>> ranked;
  for (rows.First(); !rows.Eof(); rows.Next())
    ranked.emplace_back(rows.GetValue(total).ToDouble(), rows.GetValue(rank).ToInt64());
  std::sort(ranked.begin(), ranked.end());
  EXPECT_EQ(ranked.back().second, 1);
  EXPECT_EQ(ranked.front().second, static_cast<int64_t>(ranked.size()));
}

// A prompt on the key of a level looks its values up in the universe: the
// view's lookup is an attribute view of the key, narrowed by the level's
// attributes as its parameters.
TEST_F(QueryViews, APromptOnALevelKeyLooksUpTheLevel) {
  TkuvMDQueryView& view = View("select carteira.nome, count(venda.venda) where carteira.uf = prompt(':uf')");
  TKUVSymbolDef& uf = view.ParamSymbolDef(view.GetParamsRecordset()->FieldIndex("uf"));
  EXPECT_EQ(uf.LookupSource, "md!quillomar");
  EXPECT_EQ(uf.LookupKey, "carteira.uf");
  EXPECT_EQ(uf.EditorKind, 5);
  std::string key = uf.LookupKey, code = uf.LookupCode, display = uf.LookupDisplay, data;
  std::unique_ptr<TkuvCustomMethodView> lookup = view.CreateLookupView(uf.LookupSource, key, code, display, data);
  auto& states = dynamic_cast<TkuvMDAttributeView&>(*lookup);
  // The key field answered is the column of the looked-up attribute.
  EXPECT_EQ(key, states.KeyField);
  EXPECT_EQ(MDModel::FindQueryMember(*states.MDQuery(), "carteira.uf")->ColumnName, key);
  TkuvRecordset& params = *states.GetParamsRecordset();
  ASSERT_GE(params.FieldIndex("carteira_uf"), 0);
  EXPECT_EQ(params.FieldDef(params.FieldIndex("carteira_uf")).Flags & kSymbolVisible, 0);
  ASSERT_GE(params.FieldIndex("_details"), 0);
  EXPECT_EQ(params.FieldDef(params.FieldIndex("_details")).DefaultExpression, "1");
  EXPECT_NE(states.CommandText, "");
}

// A list prompt on a level key: a list editor over the level's lookup,
// whose rows are the states; a state taken from them narrows the query.
TEST_F(QueryViews, AListPromptLooksItsValuesUpInTheLevel) {
  TkuvMDQueryView& view = View("select carteira.uf, count(venda.venda) where carteira.uf in prompt(':ufs')");
  TKUVSymbolDef& ufs = view.ParamSymbolDef(view.GetParamsRecordset()->FieldIndex("ufs"));
  EXPECT_EQ(ufs.LookupSource, "md!quillomar");
  EXPECT_EQ(ufs.EditorKind, 6);
  std::string key = ufs.LookupKey, code = ufs.LookupCode, display = ufs.LookupDisplay, data;
  std::unique_ptr<TkuvCustomMethodView> lookup = view.CreateLookupView(ufs.LookupSource, key, code, display, data);
  lookup->Open();
  ASSERT_FALSE(lookup->GetHasError()) << lookup->GetErrorText();
  TkuvRecordset& states = *lookup->GetRecordset();
  std::vector<std::string> listed;
  for (states.First(); !states.Eof(); states.Next()) listed.push_back(states.GetValue(key).ToString() + "|");
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, Sql("select distinct UF from CLIENTE", 1));
  view.SetParam("ufs", Variant(listed.front().substr(0, 2)));
  view.Open();
  ASSERT_FALSE(view.GetHasError()) << view.GetErrorText();
  EXPECT_EQ(RowsOf(*view.GetRecordset(), 2),
            Sql("select c.UF, count(v.VENDA)" + kSold + " and c.UF = '" + listed.front().substr(0, 2) + "' group by c.UF", 2));
}

TEST_F(QueryViews, RawSqlFormsAreRefusedToUsersAndRunForAdministrators) {
  const std::string plain = "select carteira.uf, count(venda.venda) as VENDAS";
  const std::string raw = "select carteira.uf, count(venda.venda) as VENDAS where carteira.uf = literal(\"upper('sp')\")";
  EXPECT_EQ(OpenError(View(plain, true)), "Acesso negado: DIRECT.PassThrough exige o grupo ADMIN");
  view_.Close();
  EXPECT_EQ(OpenError(View(raw)), "Acesso negado: literal() exige o grupo ADMIN");
  view_.Close();
  test::LogClientInAs(Admin());
  EXPECT_EQ(OpenError(View(plain, true)), "");
  const std::vector<std::string> all = RowsOf(*view_.GetRecordset(), 2);
  view_.Close();
  EXPECT_EQ(OpenError(View(raw)), "");
  EXPECT_EQ(RowsOf(*view_.GetRecordset(), 2), Sql("select c.UF, count(v.VENDA)" + kSold + " and c.UF = 'SP' group by c.UF", 2));
  EXPECT_EQ(all, Sql("select c.UF, count(v.VENDA)" + kSold + " group by c.UF", 2));
}

}  // namespace
}  // namespace kuv
