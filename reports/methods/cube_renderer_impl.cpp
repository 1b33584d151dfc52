/*
 * Loads a cube document into its definition and builds one of two renderers on it, chosen by the
 * output format. Exactly one of raw_ and cube_ is set once construction succeeds.
 */
#include "reports/methods/cube_renderer_impl.h"

#include "reports/methods/report_format.h"
#include "reports/model/md_cube_layout.h"
#include "reports/rendering/cube/md_cube_renderer.h"
#include "reports/rendering/cube/md_raw_cube_renderer.h"

namespace kuv::Reports {

TCubeRendererImpl::TCubeRendererImpl(const std::string& catalogGuid, TStream& document, const std::string& format)
    : definition_(std::make_unique<TMDCubeLayout>()) {
  definition_->SetUniverse(&universe_);
  definition_->LoadFromStream(document);
  if (ReportFormatMatches(format, "raw"))
    raw_ = std::make_unique<TMDORawCubeRenderer>(*definition_, catalogGuid);
  else
    cube_ = std::make_unique<TMDOCubeRenderer>(*definition_, nullptr, catalogGuid, CurrentCubeCaller());
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
TCubeRendererImpl::~TCubeRendererImpl() = default;

IMDRenderer& TCubeRendererImpl::GetRenderer() {
  if (raw_) return *raw_;
  return *cube_;
}

}  // namespace kuv::Reports
