/*
 * Decides whether a caller may read a stored result, granting it at the first match:
 * administrator, initiator, then the recipients in turn.
 */
#include "reports/schedule/scheduled_result_access.h"

#include "platform/text/ansi_case.h"

namespace kuv::Reports {
namespace {

// "root\VENDAS\ana" gives "ana"; text without a backslash comes back whole.
std::string LastElement(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Names(const TRecipient& recipient, const TScheduleCaller& caller) {
  switch (recipient.Kind) {
    case 0: return SameTextAscii(LastElement(recipient.Text), caller.User);
    case 1: return SameTextAscii(LastElement(recipient.Text), caller.Group);
    case 2: return recipient.Text == caller.User;
    default: return false;
  }
}

}  // namespace

bool MayReadScheduledResult(const TScheduleCaller& caller, const std::vector<TRecipient>& recipients,
                            const std::string& initiator) {
  // Must come first: an empty name would equal the last element of a "0" recipient ending in a
  // backslash.
  if (caller.User.empty()) return false;
  if (IsAdministrator(caller) || (!initiator.empty() && SameTextAscii(initiator, caller.User))) return true;
  for (const TRecipient& recipient : recipients)
    if (Names(recipient, caller)) return true;
  return false;
}

}  // namespace kuv::Reports
