/*
 * Turns a cube layout into the bytes of a cube data file and writes them to a stream. Render
 * either returns an existing file's bytes or goes through BuildCube, which defines the control
 * from the query result and then loads its rows. WithQueryResult must store the averages before it
 * hands over the result, because DefineCube reads them inside the callback.
 */
#include "reports/rendering/cube/md_cube_renderer.h"

#include <sys/stat.h>

#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "reports/model/md_cube_layout.h"
#include "reports/rendering/cube/cube_definitions.h"
#include "reports/rendering/cube/cube_query.h"
#include "reports/rendering/cube/kuv_cube_control.h"
#include "reports/rendering/cube/kuv_recordset_x.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

constexpr mode_t kCubeFileMode = 0600;

void WriteAll(TStream& output, const std::string& bytes) {
  output.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace

TMDOCubeRenderer::TMDOCubeRenderer(TMDCubeLayout& layout, TkuvCubeControl* control, const std::string& cubeName,
                                   const TCubeCaller& caller, const std::string& folder)
    : layout_(layout), control_(control) {
  // control_ is the pointer used everywhere else; ownControl_ only records ownership, and the
  // destructor deactivates a control only when it is set.
  if (!control_) {
    ownControl_ = std::make_unique<TkuvCubeControl>();
    control_ = ownControl_.get();
  }
  // Checked before the name becomes part of a path: "../x" throws here. An empty name passes and
  // leaves cubeFile_ empty.
  CheckCubeName(cubeName);
  if (!cubeName.empty()) cubeFile_ = CubeFileName(folder, cubeName, caller);
}

TMDOCubeRenderer::~TMDOCubeRenderer() {
  if (ownControl_) ownControl_->SetActive(false);
}

// The result belongs to the local query and ends with this call, so the callback must not keep a
// reference to it.
void TMDOCubeRenderer::WithQueryResult(const std::function<void(TkuvRecordset& result)>& use) {
  std::unique_ptr<TCubeQuery> query = PrepareCubeQuery(layout_);
  query->View.Open();
  averages_ = query->Averages;
  use(*query->View.GetResultRecordset());
}

void TMDOCubeRenderer::BuildCube() {
  WithQueryResult([&](TkuvRecordset& result) {
    DefineCube(*control_, result, averages_);
    IntfPtr<TkuvRecordsetX> rowset(NewCOMObject<TkuvRecordsetX>(&result));
    control_->LoadFromRecordset(*rowset);
  });
}

void TMDOCubeRenderer::Render(TStream& output) {
  if (cubeFile_.empty()) {
    BuildCube();
    return WriteAll(output, control_->SaveToBytes());
  }
  // A file in place is a whole one: it is written aside and renamed in.
  if (FileExists(cubeFile_)) return WriteAll(output, ReadFileBytes(cubeFile_));
  // Build and save come before any change on disk, so a failing query leaves no file behind and
  // the next run builds again.
  BuildCube();
  const std::string bytes = control_->SaveToBytes();
  ForceDirectories(ExtractFilePath(cubeFile_));
  WriteFileAtomic(cubeFile_, bytes, kCubeFileMode);
  WriteAll(output, bytes);
}

}  // namespace kuv::Reports
