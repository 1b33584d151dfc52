#pragma once
// Tests only: a security storage in memory whose reads and listings match
// names as the host's transactions do ("%" the only wildcard, the first key
// in name order), the tests' root keys, and users written into it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/stream.h"
#include "platform/os/files.h"
#include "server/common/security/users/user_record.h"
#include "server/common/security/custom_storage.h"
#include "server/common/security/elgamal.h"

namespace kuv::test {

// A name matches a pattern in which only "%" stands for any run of bytes.
inline bool MatchesPattern(std::string_view name, std::string_view pattern) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '%')
    for (size_t skip = 0; skip <= name.size(); ++skip)
      if (MatchesPattern(name.substr(skip), pattern.substr(1))) return true;
  return pattern[0] != '%' && !name.empty() && name[0] == pattern[0] && MatchesPattern(name.substr(1), pattern.substr(1));
}

class TMemoryUserStorage : public TCustomStorage {
 public:
  std::map<std::string, std::string> Values;
  int Writes = 0;  // write streams opened and deletions

  std::unique_ptr<TStream> OpenStream(const std::string& name, int32_t mode, const std::vector<std::string>*) override {
    if (mode != kModeRead) ++Writes;
    for (const auto& [key, bytes] : Values)
      if (MatchesPattern(key, name)) return std::make_unique<TMemoryStream>(bytes);
    return std::make_unique<TMemoryStream>();
  }
  std::vector<std::string> List(const std::string& pattern) override {
    std::vector<std::string> keys;
    for (const auto& [key, bytes] : Values)
      if (MatchesPattern(key, pattern)) keys.push_back(key);
    return keys;
  }
  void Delete(const std::string&) override { ++Writes; }
  // Answers arrive when the test delivers them.
  void OpenStreamAsync(const std::string& name, int32_t, IntfPtr<IAsyncToken>& token, bool, TStorageReadDone done,
                       void* data) override {
    token.reset();
    pending_.push_back([this, name, done, data] {
      std::unique_ptr<TStream> stream = OpenStream(name, kModeRead, nullptr);
      done(data, nullptr, name, {}, stream);
    });
  }
  void DeliverAnswers() {
    while (!pending_.empty()) {
      auto next = std::move(pending_.front());
      pending_.erase(pending_.begin());
      next();
    }
  }
  size_t PendingAnswers() const { return pending_.size(); }

 private:
  std::vector<std::function<void()>> pending_;
};

// The message of what action raises, or "<no error>".
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

// A key pair kept for tests under tests/keys ("root" or "other").
inline TPublicKey TestKey(const std::string& name) {
  std::string text = ReadFileBytes(std::string(KUV_TEST_KEYS) + "/" + name + ".key");
  while (!text.empty() && text.back() == '\n') text.pop_back();
  TPublicKey key;
  StrToPublicKey(text, key);
  return key;
}

}  // namespace kuv::test
