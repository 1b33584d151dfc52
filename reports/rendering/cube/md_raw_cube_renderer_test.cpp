// The raw cube renderer over fixed query rows: its parameter model holds
// only the query's parameters, a run takes only the non-null values of the
// model it was given, and its output is the result rows as a recordset
// stream with flags 0x11.
#include "reports/rendering/cube/md_raw_cube_renderer.h"

#include <gtest/gtest.h>

#include "reports/model/md_cube_layout.h"
#include "reports/model/md_prompt_info.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

std::unique_ptr<TkuvRecordset> RawRows(std::initializer_list<std::pair<const char*, char>> fields) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (auto [name, letter] : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(letter);
    def.SetSize(letter == 'A' ? 20 : 8);
    def.SetDecimals(letter == 'N' ? 2 : 0);
  }
  auto rows = std::make_unique<TkuvRecordset>();
  rows->SetFieldDefs(std::move(defs));
  return rows;
}

std::string Saved(TkuvRecordset& rows) {
  TMemoryStream saved;
  rows.SaveToStream(saved, 0x11);
  return saved.ToString();
}

// The query's parameters and result belong to the test, which looks at the
// parameters after a run.
class TFixedRawQuery : public TMDORawCubeRenderer::TRawQuery {
 public:
  TFixedRawQuery(TkuvRecordset* params, TkuvRecordset& result) : params_(params), result_(result) {}
  TkuvRecordset* Params() override { return params_; }
  TkuvRecordset& Open() override {
    result_.First();
    return result_;
  }

 private:
  TkuvRecordset* params_;
  TkuvRecordset& result_;
};

class TRawRendererOverFixedRows : public TMDORawCubeRenderer {
 public:
  TRawRendererOverFixedRows(TMDCubeLayout& layout, TkuvRecordset* params, TkuvRecordset& result)
      : TMDORawCubeRenderer(layout, "{CUBO}"), params_(params), result_(result) {}

 protected:
  std::unique_ptr<TRawQuery> PrepareQuery() override { return std::make_unique<TFixedRawQuery>(params_, result_); }

 private:
  TkuvRecordset* params_;
  TkuvRecordset& result_;
};

class RawCubeRendererTest : public ::testing::Test {
 protected:
  RawCubeRendererTest() {
    params->AppendValues(std::vector<Variant>{"SP", 2020.0, "Recife"});
    result->AppendValues(std::vector<Variant>{"SP", 10.5});
    result->AppendValues(std::vector<Variant>{"RJ", Variant::Null()});
  }

  // A prompt information as the client sends it back: other fields filled in.
  static std::string PromptWith(const std::string& paramsModel) {
    TMDPromptInfo info;
    info.Universe = "VENDAS";
    info.Description = "outra coisa";
    info.ParamsModel = paramsModel;
    TMemoryStream stream;
    info.SaveToStream(stream);
    return stream.ToString();
  }

  void Give(TMDORawCubeRenderer& renderer, const std::string& paramsModel) {
    TMemoryStream prompt(PromptWith(paramsModel));
    renderer.SetParameters(prompt);
  }

  std::string Render(TMDORawCubeRenderer& renderer) {
    TMemoryStream out;
    renderer.Render(out);
    return out.ToString();
  }

  TMDCubeLayout layout;
  std::unique_ptr<TkuvRecordset> params = RawRows({{"UF", 'A'}, {"ANO", 'N'}, {"CIDADE", 'A'}});
  std::unique_ptr<TkuvRecordset> result = RawRows({{"UF", 'A'}, {"VALOR", 'N'}});
};

TEST_F(RawCubeRendererTest, TheParameterModelIsAPromptInfoHoldingOnlyTheParameters) {
  TRawRendererOverFixedRows renderer(layout, params.get(), *result);
  TMemoryStream prompt;
  renderer.GetParameterModel(prompt, false);
  prompt.SetPosition(0);
  TMDPromptInfo info;
  info.LoadFromStream(prompt);
  EXPECT_EQ(info.ParamsModel, Saved(*params));
  EXPECT_EQ(info.ParamsModel.substr(0, 2), std::string("\x01\x11", 2));
  EXPECT_EQ(info.Universe, "");
  EXPECT_EQ(info.Description, "");
  EXPECT_EQ(info.Filters.Count(), 0);
  EXPECT_EQ(info.DataAreas.Count(), 0);

  // A query without parameters gives an empty model.
  TRawRendererOverFixedRows bare(layout, nullptr, *result);
  TMemoryStream empty;
  bare.GetParameterModel(empty, false);
  empty.SetPosition(0);
  info.LoadFromStream(empty);
  EXPECT_EQ(info.ParamsModel, "");
}

TEST_F(RawCubeRendererTest, SetParametersKeepsOnlyTheModel) {
  TRawRendererOverFixedRows renderer(layout, params.get(), *result);
  Give(renderer, "modelo");
  EXPECT_EQ(renderer.ParametersModel(), "modelo");
}

TEST_F(RawCubeRendererTest, ARunTakesOnlyTheGivenNonNullValues) {
  // The model holds UF, a null ANO and a field the query does not have;
  // CIDADE is not in it.
  std::unique_ptr<TkuvRecordset> given = RawRows({{"UF", 'A'}, {"ANO", 'N'}, {"OUTRO", 'A'}});
  given->AppendValues(std::vector<Variant>{"RJ", Variant::Null(), "x"});
  TRawRendererOverFixedRows renderer(layout, params.get(), *result);
  Give(renderer, Saved(*given));
  Render(renderer);
  ASSERT_EQ(params->RecordCount(), 1);
  params->First();
  EXPECT_EQ(params->GetValueByIndex(0).ToString(), "RJ");
  EXPECT_EQ(params->GetValueByIndex(1).ToDouble(), 2020.0) << "a null value leaves the query's own";
  EXPECT_EQ(params->GetValueByIndex(2).ToString(), "Recife");

  // Parameters without a record get one, holding the given values only.
  std::unique_ptr<TkuvRecordset> fresh = RawRows({{"UF", 'A'}, {"ANO", 'N'}, {"CIDADE", 'A'}});
  TRawRendererOverFixedRows first(layout, fresh.get(), *result);
  Give(first, Saved(*given));
  Render(first);
  ASSERT_EQ(fresh->RecordCount(), 1);
  fresh->First();
  EXPECT_EQ(fresh->GetValueByIndex(0).ToString(), "RJ");
  EXPECT_TRUE(fresh->IsNull(1));
  EXPECT_TRUE(fresh->IsNull(2));
}

TEST_F(RawCubeRendererTest, WithoutAModelTheParametersStayAsTheQueryHasThem) {
  TRawRendererOverFixedRows renderer(layout, params.get(), *result);
  const std::string before = Saved(*params);
  Render(renderer);
  EXPECT_EQ(Saved(*params), before);
}

TEST_F(RawCubeRendererTest, TheOutputIsTheResultAsARecordsetStreamWithFlags11) {
  TRawRendererOverFixedRows renderer(layout, params.get(), *result);
  const std::string out = Render(renderer);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.substr(0, 2), std::string("\x01\x11", 2)) << "version 1, definitions and no size prefix";
  TMemoryStream stream(out);
  TkuvRecordset read;
  read.LoadFromStream(stream, true);
  ASSERT_EQ(read.RecordCount(), 2);
  EXPECT_EQ(read.FieldDef(0).Name(), "UF");
  read.First();
  EXPECT_EQ(read.GetValueByIndex(0).ToString(), "SP");
  EXPECT_EQ(read.GetValueByIndex(1).ToDouble(), 10.5);
  read.Next();
  EXPECT_EQ(read.GetValueByIndex(0).ToString(), "RJ");
  EXPECT_TRUE(read.IsNull(1));
}

}  // namespace
}  // namespace kuv::Reports
