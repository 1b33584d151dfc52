#pragma once
// The named parameter sets of a transaction and their recent list, kept in
// the host's configuration store through three of its transactions:
// "quillomar.configuracoes.gravaparam" (parametro, tipo, chave, valor_m),
// "quillomar.configuracoes.lerparam" (parametro, tipo, chave; the value in
// the blob VALOR_M of its row, none when nothing is stored) and
// "QUILLOMAR.CONFIGURACOES.DELETEPARAM" (one positional key). The kind is
// always "M". The host keeps every entry for the calling user.
//
//   entry        parametro          chave
//   recent list  "MRU"              "SavedMethods\" + transaction + set number
//   named set    the set's name     the same
//
// Readers that find nothing under the key try once more under the older
// key "SavedMethods\" + transaction (no number).
//
// The recent list is one text: every item followed by CR LF, then the item
// index that was selected as a signed decimal number with no line end:
// "< Padrão >" CR LF "A" CR LF "B" CR LF "2".
#include <cstdint>
#include <string>
#include <vector>

namespace kuv {

inline constexpr const char* kRecentListEntry = "MRU";

std::string RecentListText(const std::vector<std::string>& items, int32_t itemIndex);
// The items of a recent list text: its lines without the last one (the
// stored index). No items for a text without lines.
std::vector<std::string> RecentListItems(const std::string& text);

class TSavedParameterSets {
 public:
  // server: the server part of the calls (empty: the client's default).
  TSavedParameterSets(std::string transaction, int32_t setNumber, std::string server);

  const std::string& Key() const { return key_; }
  const std::string& OlderKey() const { return olderKey_; }

  void SaveRecentList(const std::vector<std::string>& items, int32_t itemIndex);
  // False when no list is stored or the stored one holds no items.
  bool LoadRecentList(std::vector<std::string>& items);
  // setData: the parameter recordset in its stream form.
  void SaveSet(const std::string& name, const std::string& setData);
  // False when nothing is stored under the name.
  bool LoadSet(const std::string& name, std::string& setData);
  // Deletes the set under the key and under the older key.
  void DeleteSet(const std::string& name);

 private:
  void Write(const std::string& entry, const std::string& value);
  bool Read(const std::string& entry, std::string& value);
  bool ReadUnder(const std::string& entry, const std::string& key, bool& found, std::string& value);

  std::string transaction_, key_, olderKey_, server_;
};

}  // namespace kuv
