/*
 * Registers the scheduled viewlet refresh as a callable method and runs it on a host that lives
 * for one call.
 */
#include "reports/dashboards/schedule/viewlet_methods.h"

#include "reports/dashboards/schedule/server_viewlet_host.h"
#include "reports/schedule/schedule_caller.h"
#include "reports/schedule/schedule_settings.h"
#include "server/common/entry/method_registry.h"

namespace kuv::Reports {

namespace {

constexpr const char* kMethod = "ViewLets.ProcessSchedule";

void ProcessSchedule(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  // The caller is checked before the host exists, so a refused call runs none of the refresh's
  // statements.
  CheckScheduleCaller({in->UserName(), in->GroupName()}, LoadScheduleSettings().User, kMethod);
  TServerViewletHost host(*in, *context);
  ProcessViewletSchedule(host);
}

}  // namespace

void StartViewletMethods() { KuvRegisterMethod(kMethod, ProcessSchedule); }

}  // namespace kuv::Reports
