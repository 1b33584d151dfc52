#pragma once
// The call's parameters as the host hands them to a method.
#include <string>

#include "host/host_calls.h"
#include "host/host_request.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {

class THostInput : public TInterfacedObject, public IkuvInput, public IkuvRequestInfo {
 public:
  explicit THostInput(THostRequest& request);
  KUV_INTERFACED(THostInput, IkuvInput, IkuvRequestInfo)

  std::string UserName() override { return request_.User(); }
  std::string GroupName() override { return request_.Group(); }
  int32_t ParamCount() override { return static_cast<int32_t>(request_.Params().size()); }
  std::string ParamName(int32_t index) override;
  int32_t ParamIndex(const std::string& name) override;
  Variant ValueByIndex(int32_t index) override;
  Variant Value(const std::string& name) override;
  IntfPtr<IkuvData> Rowset(const std::string& name) override;
  std::string Text(const std::string& name) override;
  IntfPtr<IkuvHostServices> HostServices() override;
  bool StillRunning() override { return !request_.Cancel().Cancelled(); }
  // Shown as the task's STEP in the task list while the call runs.
  void SetTaskText(const std::string& text) override;
  std::string ServerFolder() override;
  std::string ContextText() override { return request_.ContextText(); }
  // The tags the caller sent, plus the host's own: kNestedRequestTag,
  // kCallerWorkstationTag, kTaskProgressTag and kDefinitionWritersTag.
  std::string Property(const std::string& tag) override;

 private:
  THostRequest& request_;
};

}  // namespace kuv
