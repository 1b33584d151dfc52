#pragma once
// TClassNameQuota: how many new class names an ordinary caller may register
// through "CLASS.GetClassID". Each name keeps its row for good (one id per
// name), so a caller who is no administrator adds at most kMaxNewNames in a
// window of kWindowMs; a name already registered costs nothing. Not
// thread-safe: the class-id lock guards it.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace kuv {

class TClassNameQuota {
 public:
  using TClock = std::function<uint64_t()>;  // milliseconds of a monotonic clock
  static constexpr int32_t kMaxNewNames = 100;
  static constexpr uint64_t kWindowMs = 3600000;

  explicit TClassNameQuota(TClock clock = {});

  // Counts one new name of user (names ignore case); raises "Limite de novas
  // classes atingido: ..." when user has added kMaxNewNames in the window.
  void Take(const std::string& user);

 private:
  struct TWindow {
    uint64_t StartMs = 0;
    int32_t Count = 0;
  };
  TClock clock_;
  std::unordered_map<std::string, TWindow> users_;  // by upper-cased name
};

}  // namespace kuv
