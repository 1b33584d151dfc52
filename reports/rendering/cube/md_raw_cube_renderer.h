#pragma once
// TMDORawCubeRenderer: a cube document's raw data, the rows of its query
// with the prompt's parameter values, in the recordset stream format with
// flags 0x11 (the output starts with the bytes 01 11). Its parameter model
// is a prompt information holding only the query's parameters.
#include <memory>
#include <string>

#include "reports/model/md_renderer_interfaces.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

class TMDCubeLayout;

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

  // The document's query, prepared: its parameters (null when it has none),
  // then its result rows once opened.
  class TRawQuery {
   public:
    virtual ~TRawQuery() = default;
    virtual TkuvRecordset* Params() = 0;
    virtual TkuvRecordset& Open() = 0;
  };

 protected:
  virtual std::unique_ptr<TRawQuery> PrepareQuery();

 private:
  // Only the values that the parameters model holds and that are not null.
  void CopyParameterValues(TkuvRecordset& params) const;

  TMDCubeLayout& layout_;
  std::string cubeName_;
  std::string parametersModel_;
};

}  // namespace kuv::Reports
