/*
 * Tests group names for equality, and the administrator check reuses that test so both share one
 * case rule.
 */
#include "server/common/security/admin_group.h"

#include "platform/text/ansi_case.h"

namespace kuv {

bool SameGroupName(std::string_view a, std::string_view b) { return AnsiSameText(a, b); }

bool IsAdminGroup(std::string_view group) { return SameGroupName(group, kAdminGroup); }

}  // namespace kuv
