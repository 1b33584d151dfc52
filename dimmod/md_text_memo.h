#pragma once
// Answers remembered by the text they were computed from: one compile asks
// about the same expressions many times, and parsing each again costs more
// than the rest of the answer.
#include <map>
#include <string>
#include <string_view>

namespace kuv::MDModel {

template <class Value>
class TTextMemo {
 public:
  const Value* Find(std::string_view key) const {
    const auto found = items_.find(key);
    return found == items_.end() ? nullptr : &found->second;
  }
  // Enough for the expressions of any one query; a long-lived universe
  // compiling ever new queries starts over rather than grow.
  const Value& Remember(std::string key, Value value) {
    if (items_.size() >= kRemembered) items_.clear();
    return items_.insert_or_assign(std::move(key), std::move(value)).first->second;
  }

 private:
  static constexpr size_t kRemembered = 4096;
  std::map<std::string, Value, std::less<>> items_;
};

}  // namespace kuv::MDModel
