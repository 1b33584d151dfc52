/*
 * Looks a script's text up in one process-wide map and, on a miss, parses it with no lock held and
 * then stores it. Shared ownership lets a run go on with its parse after the map is cleared.
 */
#include "host/script/parsed_scripts.h"

#include <functional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "host/script/script_parser.h"

namespace kuv {

namespace {

// With std::equal_to<> this lets find take a string_view without building a std::string.
struct TTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

class TKeptScripts {
 public:
  std::shared_ptr<const TParsedScript> Find(std::string_view script) {
    std::shared_lock reading(lock_);
    auto it = scripts_.find(script);
    return it == scripts_.end() ? nullptr : it->second;
  }
  void Keep(std::string_view script, std::shared_ptr<const TParsedScript> parsed) {
    std::unique_lock writing(lock_);
    // The limit is tested before the insert: with 512 texts kept, the next one clears them and
    // stays alone.
    if (scripts_.size() >= kKeptScripts) scripts_.clear();
    // When two threads parsed the same text, the first parse stays; the second caller still uses
    // its own.
    scripts_.try_emplace(std::string(script), std::move(parsed));
  }

 private:
  std::shared_mutex lock_;
  std::unordered_map<std::string, std::shared_ptr<const TParsedScript>, TTextHash, std::equal_to<>> scripts_;
};

TKeptScripts& KeptScripts() {
  static TKeptScripts kept;
  return kept;
}

std::shared_ptr<const TParsedScript> Parse(std::string_view script) {
  auto parsed = std::make_shared<TParsedScript>();
  parsed->Statements = ParseScript(script);
  for (const auto& statement : parsed->Statements) statement->CollectNames(parsed->Names);
  parsed->Kind = ScriptOnlyReads(parsed->Statements) ? TTransactionKind::ReadOnly : TTransactionKind::Write;
  return parsed;
}

}  // namespace

std::shared_ptr<const TParsedScript> ParsedScript(std::string_view script) {
  if (auto kept = KeptScripts().Find(script)) return kept;
  std::shared_ptr<const TParsedScript> parsed = Parse(script);
  KeptScripts().Keep(script, parsed);
  return parsed;
}

}  // namespace kuv
