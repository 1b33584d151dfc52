/*
 * Streams the rows of a cube's query as a saved recordset, without building a cube component.
 * GetParameterModel hands out the query's parameter recordset, SetParameters takes the filled one
 * back, and Render copies its values into a newly prepared query before opening it. That order
 * matters: values set after Open would come too late for the result.
 */
#include "reports/rendering/cube/md_raw_cube_renderer.h"

#include "reports/model/md_prompt_info.h"
#include "reports/rendering/cube/cube_query.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

constexpr uint8_t kStreamFlags = 0x11;  // definitions included, no size prefix

// The document's query through the server's query route.
class TViewQuery : public TMDORawCubeRenderer::TRawQuery {
 public:
  explicit TViewQuery(TMDCubeLayout& layout) : query_(PrepareCubeQuery(layout)) {}
  TkuvRecordset* Params() override { return query_->View.GetParamsRecordset(); }
  TkuvRecordset& Open() override {
    query_->View.Open();
    return *query_->View.GetResultRecordset();
  }

 private:
  std::unique_ptr<TCubeQuery> query_;
};

}  // namespace

std::unique_ptr<TMDORawCubeRenderer::TRawQuery> TMDORawCubeRenderer::PrepareQuery() {
  return std::make_unique<TViewQuery>(layout_);
}

// Only the parameter model is kept from the prompt data; nothing reaches a query until Render
// prepares one.
void TMDORawCubeRenderer::SetParameters(TStream& promptInfo) {
  TMDPromptInfo info;
  info.LoadFromStream(promptInfo);
  parametersModel_ = info.ParamsModel;
}

void TMDORawCubeRenderer::GetParameterModel(TStream& promptInfo, bool) {
  std::unique_ptr<TRawQuery> query = PrepareQuery();
  TMDPromptInfo info;
  // A query may have no parameter recordset; the prompt data is then saved with its model left as
  // it was.
  if (TkuvRecordset* params = query->Params()) {
    TMemoryStream saved;
    params->SaveToStream(saved, kStreamFlags);
    info.ParamsModel = saved.ToString();
  }
  info.SaveToStream(promptInfo);
}

// Matches parameters by name, not by position. A parameter that is absent or null in the given
// values keeps what the query had.
void TMDORawCubeRenderer::CopyParameterValues(TkuvRecordset& params) const {
  TkuvRecordset given;
  given.SetAsString(parametersModel_);
  given.First();
  // Taken before Append, because it also decides at the end between updating the row and posting a
  // new one.
  const bool existed = params.RecordCount() > 0;
  if (existed)
    params.First();
  else
    params.Append();
  for (int32_t i = 0; i < params.FieldCount(); ++i) {
    const int32_t at = given.FieldIndex(params.FieldDef(i).Name());
    if (at >= 0 && given.RecordCount() > 0 && !given.IsNull(at)) params.SetValueByIndex(i, given.GetValueByIndex(at));
  }
  if (existed)
    params.Update();
  else
    params.PostNew();
  params.First();
}

void TMDORawCubeRenderer::Render(TStream& output) {
  std::unique_ptr<TRawQuery> query = PrepareQuery();
  TkuvRecordset* params = query->Params();
  if (!parametersModel_.empty() && params) CopyParameterValues(*params);
  // The result belongs to the query, which therefore has to live until the stream is written.
  query->Open().SaveToStream(output, kStreamFlags);
}

}  // namespace kuv::Reports
