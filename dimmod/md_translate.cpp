#include "dimmod/md_translate.h"

#include "dimmod/md_session.h"
#include "platform/text/ansi_case.h"
#include "server/common/hash/crc32.h"

namespace kuv::MDModel {

namespace {

// Firebird's identifier limit; a plain name longer than kMaxPlainName
// becomes its CRC form.
constexpr size_t kMaxIdentifier = 31;
constexpr size_t kMaxPlainName = 30;

bool IsKept(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

struct TBuiltName {
  std::string Name;
  uint32_t Crc = kCRC32Start;
};

// Blanks are dropped; any character but A-Z, 0-9 and "_" becomes "_" (so
// the name is always a valid identifier); the CRC covers every character
// that is not dropped, as it was in the key.
TBuiltName BuildName(const std::string& key) {
  TBuiltName built;
  built.Name.reserve(key.size());
  for (char c : key) {
    if (c == ' ') continue;
    built.Name += IsKept(c) ? c : '_';
    built.Crc = CRC32Byte(static_cast<uint8_t>(c), built.Crc);
  }
  return built;
}

std::string CrcName(uint32_t crc) { return "F_" + std::to_string(crc); }

std::string FreeName(const TMDSession& session, std::string name, uint32_t crc) {
  if (!session.UsedNames.Contains(name)) return name;
  for (int i = 0;; ++i) {
    std::string candidate = name + "_" + std::to_string(i);
    if (candidate.size() > kMaxIdentifier && name != CrcName(crc)) return FreeName(session, CrcName(crc), crc);
    if (!session.UsedNames.Contains(candidate)) return candidate;
  }
}

}  // namespace

std::string Translate(TMDSession& session, std::string_view text) {
  const std::string key = AnsiUpperCase(text);
  void* data = nullptr;
  if (session.Translations.Find(key, data)) return static_cast<TNameTranslation*>(static_cast<TObject*>(data))->Name;
  const TBuiltName built = BuildName(key);
  const char first = built.Name.empty() ? 'A' : built.Name.front();
  const bool needs_prefix = (first >= '0' && first <= '9') || first == '_';
  std::string name = built.Name;
  if (name.size() > kMaxPlainName || (needs_prefix && name.size() + 2 > kMaxIdentifier))
    name = CrcName(built.Crc);
  else if (needs_prefix)
    name = "F_" + name;
  name = FreeName(session, std::move(name), built.Crc);
  session.Translations.Add(key, static_cast<TObject*>(new TNameTranslation(name)));
  session.UsedNames.AddKey(name);
  return name;
}

std::string TranslateIfPercent(TMDSession& session, std::string_view text) {
  return text.find('%') == std::string_view::npos ? std::string(text) : Translate(session, text);
}

}  // namespace kuv::MDModel
