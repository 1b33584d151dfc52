#pragma once
// The host's nested call as another user, asked of the call context
// (IkuvDataPool) by interface query: body runs on the calling thread, and
// the calls it makes in process run as requests of that user, with the
// user's name and group as the host's security store keeps them. Granted
// only to a request of an administrator or of the report scheduler's user;
// a user the store does not hold, or whose group path does not end in
// group, raises "Usuário da página não confere: <group>\<user>".
#include <functional>
#include <string>

#include "platform/core/interface.h"

namespace kuv {

struct IkuvCallAsUser : IInterface {
  static constexpr TGUID IID{0x3E6F2B91, 0x5A7C, 0x4D28, {0x9B, 0x14, 0x6C, 0x03, 0xE2, 0x8F, 0x71, 0xA5}};
  virtual void CallAsUser(const std::string& user, const std::string& group, const std::function<void()>& body) = 0;
};

}  // namespace kuv
