/*
 * Counts new names per user in a fixed window that opens with the user's first name and is
 * forgotten once its time is over.
 */
#include "server/system/class_name_quota.h"

#include "platform/core/exception.h"
#include "platform/os/threads.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

TClassNameQuota::TClassNameQuota(TClock clock) : clock_(clock ? std::move(clock) : TClock(GetTickCount64)) {}

void TClassNameQuota::Take(const std::string& user) {
  const uint64_t now = clock_();
  // Windows past their time are dropped, so the map holds only recent adders.
  std::erase_if(users_, [now](const auto& entry) { return now - entry.second.StartMs >= kWindowMs; });
  TWindow& window = users_[AnsiUpperCase(user)];
  // Later names don't move the start, so the window doesn't slide.
  if (window.Count == 0) window.StartMs = now;
  // The 100th name passes and the 101st raises, uncounted.
  if (window.Count >= kMaxNewNames)
    throw Exception(std::string("Limite de novas classes atingido: no máximo "_w) + std::to_string(kMaxNewNames) +
                    std::string(" por hora por usuário"_w));
  ++window.Count;
}

}  // namespace kuv
