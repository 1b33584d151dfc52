/*
 * Pairs the class identifiers with their COMClassOf classes under one static once_flag, so a
 * repeated or simultaneous call waits for the first to finish and registers nothing again.
 */
#include "reports/rendering/cube/recordset_automation_start.h"

#include <mutex>

#include "reports/rendering/cube/kuv_field_x.h"
#include "reports/rendering/cube/kuv_properties.h"
#include "server/common/objects/module_class.h"

namespace kuv::Reports {

void RegisterRecordsetAutomation() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterModuleClass(CLASS_kuvProperties, COMClassOf<TkuvProperties>);
    RegisterModuleClass(CLASS_kuvFieldX, COMClassOf<TkuvFieldX>);
  });
}

}  // namespace kuv::Reports
