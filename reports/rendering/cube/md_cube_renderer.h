#pragma once
// TMDOCubeRenderer: renders a cube document as the cube component's data
// file. It runs the cube's query, defines the component from the result's
// field definitions, loads the rows and saves the file. A named cube is
// kept in "mdreports/" per caller (cube_file_name.h) and served from there
// to that caller's later runs without querying again; an unnamed one is
// built and streamed, and keeps no file.
#include <functional>
#include <vector>
#include <memory>
#include <string>

#include "reports/dashboards/cube/averaged_facts.h"
#include "reports/model/md_renderer_interfaces.h"
#include "reports/rendering/cube/cube_file_name.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

class TMDCubeLayout;
class TkuvCubeControl;

class TMDOCubeRenderer : public IMDRenderer {
 public:
  // Control nullptr: the renderer makes its own. The files go to folder.
  TMDOCubeRenderer(TMDCubeLayout& layout, TkuvCubeControl* control, const std::string& cubeName,
                   const TCubeCaller& caller, const std::string& folder = CubeFolder());
  ~TMDOCubeRenderer() override;

  // Owned by the report run.
  int32_t QueryInterface(const TGUID& iid, void** obj) override { return QueryFor<TMDOCubeRenderer, IMDRenderer>(this, iid, obj); }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }

  void SetParameters(TStream&) override {}
  void GetParameterModel(TStream&, bool) override {}
  void Render(TStream& output) override;
  IntfPtr<IInterface> GetRawData() override { return {}; }
  std::string GetFormatName() override { return "ccube"; }
  TMDRenderCallback GetCallback() override { return {}; }
  void SetCallback(TMDRenderCallback) override {}

  // Empty for an unnamed cube.
  const std::string& CubeFile() const { return cubeFile_; }
  TkuvCubeControl& Control() const { return *control_; }

 protected:
  // Runs the cube's query and hands its result rows to use; keeps the
  // averages among its facts with the parts behind them.
  virtual void WithQueryResult(const std::function<void(TkuvRecordset& result)>& use);

 private:
  // Defines the component from the query's result and loads its rows.
  void BuildCube();

  TMDCubeLayout& layout_;
  std::unique_ptr<TkuvCubeControl> ownControl_;
  TkuvCubeControl* control_;
  std::string cubeFile_;
  std::vector<TAveragedFact> averages_;
};

}  // namespace kuv::Reports
