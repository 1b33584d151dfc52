// Key cache file. Integers little-endian; a string is a uint16 length and
// that many bytes (Windows-1252, no terminator).
//
//   | item        | width  | value                              |
//   |-------------|--------|------------------------------------|
//   | version     | byte   | 1 (read, not verified)             |
//   | stamp       | int32  | TKeyCache::Stamp                   |
//   | list count  | int32  |                                    |
//   | lists       | -      | list count key-list blocks         |
//
// Key-list block:
//   | list version v | byte   | 0 to 5; 5 when written          |
//   | name           | string |                                 |
//   | object caption | string |                                 |
//   | key count      | int32  |                                 |
//   | keys           | -      | key count key blocks            |
//
// Key block, fields by list version v:
//   | caption        | string | always                          |
//   | key number     | string | always                          |
//   | object caption | string | v > 0                           |
//   | kind           | byte   | always                          |
//   | grant word     | string | v > 2                           |
//   | action         | string | v > 1                           |
#include "plugins/stdplugin/key_cache_file.h"

namespace kuv {

namespace {

constexpr uint8_t kFileVersion = 1;
constexpr uint8_t kListVersion = 5;

class TCacheReader {
 public:
  explicit TCacheReader(std::string_view bytes) : bytes_(bytes) {}

  uint8_t Byte() { return static_cast<uint8_t>(Take(1)[0]); }
  int32_t Int32() {
    std::string_view b = Take(4);
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
  }
  std::string String() {
    std::string_view b = Take(2);
    const size_t length = static_cast<uint8_t>(b[0]) | static_cast<size_t>(static_cast<uint8_t>(b[1])) << 8;
    return std::string(Take(length));
  }
  // A count of blocks, each at least minBlock bytes long.
  int32_t Count(size_t minBlock) {
    const int32_t count = Int32();
    if (count < 0 || static_cast<size_t>(count) > Remaining() / minBlock) throw EKeyCacheDamaged("count");
    return count;
  }
  size_t Remaining() const { return bytes_.size() - pos_; }

 private:
  std::string_view Take(size_t n) {
    if (n > Remaining()) throw EKeyCacheDamaged("truncated");
    std::string_view part = bytes_.substr(pos_, n);
    pos_ += n;
    return part;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

TKeyInfo ReadKey(TCacheReader& in, uint8_t version) {
  TKeyInfo key;
  key.Caption = in.String();
  key.KeyNumber = in.String();
  if (version > 0) key.ObjectCaption = in.String();
  key.Kind = in.Byte();
  if (version > 2) in.String();  // the stored grant word: items read are always denied
  if (version > 1) key.Action = in.String();
  return key;
}

TKeyList ReadList(TCacheReader& in) {
  TKeyList list;
  const uint8_t version = in.Byte();
  if (version > kListVersion) throw EKeyCacheDamaged("list version " + std::to_string(version));
  list.Fresh = false;
  list.Name = in.String();
  list.ObjectCaption = in.String();
  const int32_t count = in.Count(5);  // caption, key number, kind
  for (int32_t i = 0; i < count; ++i) list.Keys.push_back(ReadKey(in, version));
  return list;
}

class TCacheWriter {
 public:
  void Byte(uint8_t v) { out_ += static_cast<char>(v); }
  void Int32(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void String(const std::string& text) {
    if (text.size() > 0xFFFF) throw EKeyCacheDamaged("a text longer than 65535 bytes");
    Byte(static_cast<uint8_t>(text.size()));
    Byte(static_cast<uint8_t>(text.size() >> 8));
    out_ += text;
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace

TKeyCache ReadKeyCache(std::string_view bytes) {
  TCacheReader in(bytes);
  TKeyCache cache;
  in.Byte();
  cache.Stamp = in.Int32();
  const int32_t count = in.Count(9);  // version, name, caption, key count
  for (int32_t i = 0; i < count; ++i) cache.Lists.push_back(ReadList(in));
  if (in.Remaining() != 0) throw EKeyCacheDamaged("bytes after the last list");
  return cache;
}

std::string WriteKeyCache(const TKeyCache& cache) {
  TCacheWriter out;
  out.Byte(kFileVersion);
  out.Int32(cache.Stamp);
  out.Int32(static_cast<int32_t>(cache.Lists.size()));
  for (const TKeyList& list : cache.Lists) {
    out.Byte(kListVersion);
    out.String(list.Name);
    out.String(list.ObjectCaption);
    out.Int32(static_cast<int32_t>(list.Keys.size()));
    for (const TKeyInfo& key : list.Keys) {
      out.String(key.Caption);
      out.String(key.KeyNumber);
      out.String(key.ObjectCaption);
      out.Byte(key.Kind);
      out.String(key.GrantWord);
      out.String(key.Action);
    }
  }
  return out.Take();
}

}  // namespace kuv
