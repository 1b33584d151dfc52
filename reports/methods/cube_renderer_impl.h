#pragma once
// TCubeRendererImpl: a cube document ("mda.cube") over the server-bound
// universe, rendered as raw data when the output format names "raw", else
// as the cube component's data file. The cube's name is its catalogue GUID
// (empty for an inline document, whose cube keeps no file).
#include <memory>
#include <string>

#include "dimmod/kuv_md_universe.h"
#include "platform/core/stream.h"
#include "reports/methods/report_run.h"

namespace kuv::Reports {

class TMDCubeLayout;
class TMDOCubeRenderer;
class TMDORawCubeRenderer;

class TCubeRendererImpl : public TCustomRendererImpl {
 public:
  TCubeRendererImpl(const std::string& catalogGuid, TStream& document, const std::string& format);
  ~TCubeRendererImpl() override;
  IMDRenderer& GetRenderer() override;

 private:
  // Destroyed in reverse: the renderer, then the definition it reads, then the universe.
  MDModel::TkuvMDUniverse universe_;
  std::unique_ptr<TMDCubeLayout> definition_;
  std::unique_ptr<TMDORawCubeRenderer> raw_;
  std::unique_ptr<TMDOCubeRenderer> cube_;
};

}  // namespace kuv::Reports
