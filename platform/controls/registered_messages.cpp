#include "platform/controls/registered_messages.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv {

uint32_t RegisterWindowMessage(std::string_view name) {
  static std::mutex lock;
  static std::map<std::string, uint32_t> numbers;
  constexpr uint32_t kFirst = 0xC000, kLast = 0xFFFF;
  std::lock_guard<std::mutex> hold(lock);
  auto [at, added] = numbers.try_emplace(AnsiUpperCase(std::string(name)), kFirst + uint32_t(numbers.size()));
  if (added && at->second > kLast) {
    numbers.erase(at);
    throw Exception("Too many registered window messages");
  }
  return at->second;
}

}  // namespace kuv
