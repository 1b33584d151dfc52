#include "server/common/security/value_holder.h"

#include <cstring>

#include "platform/config/ini_document.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {
std::string KeyOf(std::string_view section, std::string_view name) {
  return AnsiUpperCase(std::string(section) + '\t' + std::string(name));
}

void PutText(std::string& out, std::string_view text) {
  int32_t length = static_cast<int32_t>(text.size());
  out.append(reinterpret_cast<const char*>(&length), 4);
  out += text;
}

// Reads the serialized form, refusing any length beyond what remains.
class TBytesReader {
 public:
  explicit TBytesReader(std::string_view bytes) : rest_(bytes) {}
  int32_t Int() {
    Need(4);
    int32_t value;
    std::memcpy(&value, rest_.data(), 4);
    rest_.remove_prefix(4);
    return value;
  }
  std::string Text() {
    int32_t length = Int();
    if (length < 0) throw Exception("Stream read error");
    Need(static_cast<size_t>(length));
    std::string text(rest_.substr(0, static_cast<size_t>(length)));
    rest_.remove_prefix(static_cast<size_t>(length));
    return text;
  }
  size_t Remaining() const { return rest_.size(); }

 private:
  void Need(size_t count) const {
    if (rest_.size() < count) throw Exception("Stream read error");
  }
  std::string_view rest_;
};
}  // namespace

void TkuvValueHolder::Clear() {
  items_.clear();
  index_.clear();
}

const TkuvValueHolder::Item* TkuvValueHolder::Find(std::string_view section, std::string_view name) const {
  auto it = index_.find(KeyOf(section, name));
  return it == index_.end() ? nullptr : &items_[it->second];
}

std::string TkuvValueHolder::ReadValue(std::string_view section, std::string_view name,
                                       std::string_view defaultValue) const {
  const Item* item = Find(section, name);
  return std::string(item ? std::string_view(item->Value) : defaultValue);
}

bool TkuvValueHolder::ValueExists(std::string_view section, std::string_view name) const {
  return Find(section, name) != nullptr;
}

void TkuvValueHolder::WriteValue(std::string_view section, std::string_view name, std::string_view value) {
  auto [it, added] = index_.emplace(KeyOf(section, name), items_.size());
  if (added)
    items_.push_back(Item{std::string(section), std::string(name), std::string(value)});
  else
    items_[it->second].Value = value;
}

void TkuvValueHolder::SaveToString(std::string& text) const {
  text = "%%01";
  int32_t count = static_cast<int32_t>(items_.size());
  text.append(reinterpret_cast<const char*>(&count), 4);
  for (const Item& item : items_) {
    PutText(text, item.Name);
    PutText(text, item.Section);
    PutText(text, item.Value);
  }
}

void TkuvValueHolder::SaveToStream(TStream& stream) const {
  std::string text;
  SaveToString(text);
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TkuvValueHolder::LoadFromString(std::string_view text) {
  Clear();
  if (text.size() >= 4 && text.substr(0, 2) == "%%")
    LoadSerialized(text.substr(4));
  else
    LoadIni(text);
}

void TkuvValueHolder::LoadFromStream(TStream& stream) {
  std::string text(static_cast<size_t>(stream.GetSize() - stream.Position()), '\0');
  stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  LoadFromString(text);
}

void TkuvValueHolder::LoadSerialized(std::string_view bytes) {
  TBytesReader reader(bytes);
  int32_t count = reader.Int();
  // Every value takes at least its three lengths.
  if (count < 0 || static_cast<size_t>(count) > reader.Remaining() / 12) throw Exception("Stream read error");
  for (int32_t i = 0; i < count; ++i) {
    std::string name = reader.Text();
    std::string section = reader.Text();
    WriteValue(section, name, reader.Text());
  }
}

void TkuvValueHolder::LoadIni(std::string_view text) {
  TIniDocument ini(text);
  for (const std::string& section : ini.Sections())
    for (const std::string& line : ini.SectionValues(section)) {
      size_t equals = line.find('=');
      WriteValue(section, std::string_view(line).substr(0, equals),
                 equals == std::string::npos ? std::string_view() : std::string_view(line).substr(equals + 1));
    }
}

}  // namespace kuv
