/*
 * Creates the drag information records and returns them as interface references, so callers need
 * not name the concrete classes.
 */
#include "reports/model/md_object_info.h"

namespace kuv::Reports {

IntfPtr<IMDOInfo> NewMDOInfo(uint8_t kind, const std::string& name, const std::string& caption) {
  return IntfPtr<IMDOInfo>(new TMDOInfo(kind, name, caption));
}

IntfPtr<IMDOGroupInfo> NewMDOGroupInfo(const std::string& name, const std::string& caption) {
  return IntfPtr<IMDOGroupInfo>(new TMDOGroupInfo(name, caption));
}

}  // namespace kuv::Reports
