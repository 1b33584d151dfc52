#include "reports/rendering/cube/md_raw_cube_renderer.h"

#include "reports/model/md_prompt_info.h"
#include "reports/rendering/cube/cube_query.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

constexpr uint8_t kStreamFlags = 0x11;  // definitions included, no size prefix

}  // namespace

void TMDORawCubeRenderer::SetParameters(TStream& promptInfo) {
  TMDPromptInfo info;
  info.LoadFromStream(promptInfo);
  parametersModel_ = info.ParamsModel;
}

void TMDORawCubeRenderer::GetParameterModel(TStream& promptInfo, bool) {
  std::unique_ptr<TCubeQuery> query = PrepareCubeQuery(layout_);
  TMDPromptInfo info;
  if (TkuvRecordset* params = query->View.GetParamsRecordset()) {
    TMemoryStream saved;
    params->SaveToStream(saved, kStreamFlags);
    info.ParamsModel = saved.ToString();
  }
  info.SaveToStream(promptInfo);
}

void TMDORawCubeRenderer::CopyParameterValues(TkuvRecordset& params) const {
  TkuvRecordset given;
  given.SetAsString(parametersModel_);
  given.First();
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

void TMDORawCubeRenderer::WithOpenedQuery(TCubeQuery& query, const std::function<void(TkuvRecordset& result)>& use) {
  query.View.Open();
  use(*query.View.GetResultRecordset());
}

void TMDORawCubeRenderer::Render(TStream& output) {
  std::unique_ptr<TCubeQuery> query = PrepareCubeQuery(layout_);
  TkuvRecordset* params = query->View.GetParamsRecordset();
  if (!parametersModel_.empty() && params) CopyParameterValues(*params);
  WithOpenedQuery(*query, [&](TkuvRecordset& result) { result.SaveToStream(output, kStreamFlags); });
}

}  // namespace kuv::Reports
