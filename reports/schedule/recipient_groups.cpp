/*
 * Turns schedule recipients into the set of renderings a run needs. Each recipient yields a group
 * key, the cache turns the key into a filter text, and recipients whose filters are equal end up
 * in one group as codes. A code can later be split back into its recipient.
 */
#include "reports/schedule/recipient_groups.h"

#include <algorithm>

namespace kuv::Reports {

// The way back through RecipientOfCode holds for kinds 0 to 9 only, since it reads one digit: kind
// 12 with "x" gives "12x", read as kind 1 with "2x".
std::string RecipientCode(const TRecipient& recipient) { return std::to_string(recipient.Kind) + recipient.Text; }

TRecipient RecipientOfCode(const std::string& code) {
  if (code.empty()) return {-1, {}};
  const char kind = code.front();
  return {kind >= '0' && kind <= '9' ? kind - '0' : -1, code.substr(1)};
}

std::string GroupKeyOf(const TRecipient& recipient) {
  switch (recipient.Kind) {
    case 0: {
      const size_t slash = recipient.Text.rfind('\\');
      return slash == std::string::npos ? std::string() : recipient.Text.substr(0, slash + 1);
    }
    case 1: return recipient.Text;
    default: return {};
  }
}

std::string RecipientUserName(const TRecipient& recipient) {
  switch (recipient.Kind) {
    // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the
    // name.
    case 0: return recipient.Text.substr(recipient.Text.rfind('\\') + 1);
    case 2: return recipient.Text;
    default: return {};
  }
}

const std::string& TFilterCache::FilterOf(const std::string& groupKey) {
  // A user recipient's key ends in ""; the group's path does not.
  const std::string path =
      !groupKey.empty() && groupKey.back() == '\\' ? groupKey.substr(0, groupKey.size() - 1) : groupKey;
  auto found = filters_.find(path);
  // The empty path gets an empty filter without a lookup. References handed out stay valid, as a
  // map does not move its entries on insertion.
  if (found == filters_.end()) found = filters_.emplace(path, path.empty() ? std::string() : lookup_(path)).first;
  return found->second;
}

std::vector<TRecipientGroup> BuildRecipientGroups(const std::vector<TRecipient>& recipients, TFilterCache& cache,
                                                  const TGroupKeyOf& keyOf) {
  std::map<std::string, std::set<std::string>> byKey;
  for (const TRecipient& recipient : recipients) byKey[keyOf(recipient)].insert(RecipientCode(recipient));
  std::vector<TRecipientGroup> groups;
  for (const auto& [key, codes] : byKey) {
    const std::string& filter = cache.FilterOf(key);
    // A linear search over a vector keeps the order of first appearance, which a map by filter
    // would lose.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const TRecipientGroup& g) { return g.Filter == filter; });
    if (group == groups.end()) group = groups.insert(groups.end(), TRecipientGroup{filter, {}});
    group->Codes.insert(codes.begin(), codes.end());
  }
  return groups;
}

}  // namespace kuv::Reports
