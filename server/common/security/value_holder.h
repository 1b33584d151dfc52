#pragma once
// TkuvValueHolder: string values keyed by section and name (ignoring case),
// kept in the order they were first written.
//
// Serialized form (integers little-endian, signed 32-bit):
//   "%%01", count, then per value: name, section, value, each a length and
//   that many bytes.
// Loading takes any text that starts with "%%" and two more characters as
// that form; anything else is read as ini text, one value per line
// "name=value" of each section.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kuv {

class TStream;

class TkuvValueHolder {
 public:
  void Clear();
  std::string ReadValue(std::string_view section, std::string_view name,
                        std::string_view defaultValue) const;
  bool ValueExists(std::string_view section, std::string_view name) const;
  void WriteValue(std::string_view section, std::string_view name, std::string_view value);
  size_t Count() const { return items_.size(); }

  void SaveToStream(TStream& stream) const;
  void SaveToString(std::string& text) const;
  // Replace every value; a damaged serialized form raises "Stream read error".
  void LoadFromStream(TStream& stream);
  void LoadFromString(std::string_view text);

 private:
  struct Item {
    std::string Section, Name, Value;
  };
  const Item* Find(std::string_view section, std::string_view name) const;
  void LoadSerialized(std::string_view bytes);
  void LoadIni(std::string_view text);

  std::vector<Item> items_;
  std::unordered_map<std::string, size_t> index_;  // upper-case section, tab, name
};

}  // namespace kuv
