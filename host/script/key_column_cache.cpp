#include "host/script/key_column_cache.h"

namespace kuv {

TKeyColumnCache& TKeyColumnCache::Instance() {
  static TKeyColumnCache cache;
  return cache;
}

bool TKeyColumnCache::NeedsSequence(const std::string& database, const std::string& table, const std::string& column,
                                    const std::function<bool()>& ask) {
  uint64_t forgets = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    forgets = forgets_;
    auto found = answers_.find({database, table});
    if (found != answers_.end()) {
      auto answer = found->second.find(column);
      if (answer != found->second.end()) return answer->second;
    }
  }
  const bool answer = ask();
  std::lock_guard<std::mutex> guard(lock_);
  if (forgets == forgets_) answers_[{database, table}][column] = answer;
  return answer;
}

void TKeyColumnCache::Forget(const std::string& database, const std::string& table) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_.erase({database, table});
  ++forgets_;
}

}  // namespace kuv
