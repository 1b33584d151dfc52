#include "server/common/entry/caller_calls.h"

#include "platform/core/exception.h"
#include "server/common/entry/broker_bridge.h"

namespace kuv {

void CallForCaller(const std::function<void()>& body) {
  const IntfPtr<IkuvServerContext> server = CurrentServerContext();
  if (!server) return body();
  const IntfPtr<IkuvCallerCalls> calls = Supports<IkuvCallerCalls>(server.get());
  if (!calls) throw Exception("The host checks no calls made on a caller's behalf");
  calls->CallForCaller(body);
}

}  // namespace kuv
