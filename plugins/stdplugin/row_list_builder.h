#pragma once
// What the business-row providers share: captions behind the menu path and
// "\" (also when the path is empty), keys behind the key prefix and ".",
// every record numbered Counter before Counter advances, and the context's
// first two texts and the parent key copied in.
#include <optional>
#include <string>
#include <vector>

#include "plugins/stdplugin/basic_security_provider.h"

namespace kuv {

// Kind, flag, granted and target class of a provider's records.
struct TRowItemStyle {
  uint8_t Kind = 0;
  uint8_t Flag = 0;
  uint8_t Granted = 0;
  uint8_t TargetClass = 0;
};

class TRowListBuilder {
 public:
  TRowListBuilder(ISPContext* context, int32_t& counter, const char* parentKey);

  // caption and id after their prefixes.
  void Add(const std::string& caption, const std::string& id, const std::string& action, const TRowItemStyle& style);
  // caption and key as they are; the parent key given replaces the request's.
  void AddWhole(const std::string& caption, const std::string& key, const std::string& action,
                const TRowItemStyle& style, const std::string& parentKey);

  const TSPContextTexts& Texts() const { return texts_; }
  // A new access list of the records.
  void Take(IAccessList** list);

 private:
  TSPContextTexts texts_;
  int32_t& counter_;
  std::string parent_key_;
  std::vector<TAccessRec> records_;
};

}  // namespace kuv
