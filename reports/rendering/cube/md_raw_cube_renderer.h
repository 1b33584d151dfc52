#pragma once
// TMDORawCubeRenderer: a cube document's raw data, the rows of its query
// with the prompt's parameter values, in the recordset stream format with
// flags 0x11 (the output starts with the bytes 01 11). Its parameter model
// is a prompt information holding only the query's parameters.
#include <functional>
#include <string>

#include "reports/model/md_renderer_interfaces.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

class TMDCubeLayout;
struct TCubeQuery;

class TMDORawCubeRenderer : public IMDRenderer {
 public:
  TMDORawCubeRenderer(TMDCubeLayout& layout, const std::string& cubeName) : layout_(layout), cubeName_(cubeName) {}

  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TMDORawCubeRenderer, IMDRenderer>(this, iid, obj);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }

  // Keeps the parameters model of the prompt information.
  void SetParameters(TStream& promptInfo) override;
  void GetParameterModel(TStream& promptInfo, bool customize) override;
  void Render(TStream& output) override;
  IntfPtr<IInterface> GetRawData() override { return {}; }
  std::string GetFormatName() override { return "ccube"; }
  TMDRenderCallback GetCallback() override { return {}; }
  void SetCallback(TMDRenderCallback) override {}

  const std::string& CubeName() const { return cubeName_; }
  const std::string& ParametersModel() const { return parametersModel_; }

 protected:
  // Runs the prepared query and hands its result rows to use.
  virtual void WithOpenedQuery(TCubeQuery& query, const std::function<void(TkuvRecordset& result)>& use);

 private:
  // Only the values that the parameters model holds and that are not null.
  void CopyParameterValues(TkuvRecordset& params) const;

  TMDCubeLayout& layout_;
  std::string cubeName_;
  std::string parametersModel_;
};

}  // namespace kuv::Reports
