#pragma once
// One access-list request of the data-edit provider: the context's texts,
// the running item counter and the records made so far.
#include <string>
#include <vector>

#include "plugins/stdplugin/basic_security_provider.h"
#include "plugins/stdplugin/key_cache_file.h"

namespace kuv {

struct TDataEditItem {
  std::string Key{};  // whole: no prefix is added
  std::string Caption{};
  std::string ObjectCaption{};
  uint8_t Kind = 0;
  std::string Action{};
  std::string GrantWord{};
  std::string ObjectName{};
  std::string KeyField{};
  uint8_t LinkFlags = 0;
  std::string Pointer{};
};

class TDataEditRequest {
 public:
  TDataEditRequest(ISPContext* context, int32_t& counter, const char* parentKey);

  // Numbers the item Counter + 1 and advances Counter; the caption's words
  // go through the caption macros; granted when the grant word is "grant".
  void AddAccessRec(const TDataEditItem& item);
  // A cached action item: key and caption behind the request's prefixes.
  void AddKeyItem(const TKeyInfo& key, const std::string& objectName, const std::string& keyField);

  const std::string& MenuPath() const { return menu_path_; }
  const std::string& ItemKeyPrefix() const { return item_key_prefix_; }
  std::vector<TAccessRec> TakeRecords() { return std::move(records_); }

 private:
  TSPContextTexts texts_;
  std::string menu_path_;        // with "\" appended when not empty
  std::string item_key_prefix_;  // the key prefix and "."
  int32_t& counter_;
  std::string parent_key_;
  std::vector<TAccessRec> records_;
};

}  // namespace kuv
