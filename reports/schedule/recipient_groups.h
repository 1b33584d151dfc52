#pragma once
// The recipients of a schedule, grouped by the data filter their reports
// are rendered with.
//
// A recipient row is a kind (tipo_gu) and a text (grupo_usuario); its code
// is the decimal kind followed by the text:
//
// | kind  | text                         | group key (data filter of) | users          |
// |-------|------------------------------|----------------------------|----------------|
// | 0     | group path + "\" + user name | the text through last "\"  | that user      |
// | 1     | group path                   | the whole text             | its users      |
// | other | user name                    | none (no data filter)      | the name as is |
//
// The scheduler itself gives a user recipient (kind 0, or a kind 2 name that
// is a user of the store) her own group's key, whatever the row says: the
// row's path never chooses whose data she gets.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kuv::Reports {

struct TRecipient {
  int32_t Kind = 0;
  std::string Text;
};

// The code of a recipient: the decimal kind followed by the text.
std::string RecipientCode(const TRecipient& recipient);
// The recipient a code stands for: the first character is the kind.
TRecipient RecipientOfCode(const std::string& code);
// The group key of the table above (empty: no data filter).
std::string GroupKeyOf(const TRecipient& recipient);
// The user a recipient names: the text after the last "\" of a user path
// (kind 0), the text of kind 2; empty for the other kinds.
std::string RecipientUserName(const TRecipient& recipient);
// The group key of a user's group path.
inline std::string UserGroupKey(const std::string& groupPath) { return groupPath + "\\"; }

// The key a recipient's rendering is grouped by (the table's, or a user's own group's).
using TGroupKeyOf = std::function<std::string(const TRecipient&)>;

// The filter text of a group key, asked once per group path for the whole run.
class TFilterCache {
 public:
  // The filter of a group path ("quillomar_std_filter", empty when the group has none).
  using TLookup = std::function<std::string(const std::string& groupPath)>;
  explicit TFilterCache(TLookup lookup) : lookup_(std::move(lookup)) {}

  const std::string& FilterOf(const std::string& groupKey);

 private:
  TLookup lookup_;
  std::map<std::string, std::string> filters_;
};

// One rendering: the filter text and the codes rendered with it (sorted, unique).
struct TRecipientGroup {
  std::string Filter;
  std::set<std::string> Codes;
};

// The groups in order of first appearance of their filter text, group keys
// taken in sorted order; recipients of keys with the same filter share one
// group.
std::vector<TRecipientGroup> BuildRecipientGroups(const std::vector<TRecipient>& recipients, TFilterCache& cache,
                                                  const TGroupKeyOf& keyOf = GroupKeyOf);

}  // namespace kuv::Reports
