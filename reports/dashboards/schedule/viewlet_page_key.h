#pragma once
// The key of a stored portal page in viewlets_agenda: "REF:" + group + "|" +
// user + "|" + context (blanks around the whole trimmed), naming the page's
// preference path in the user level (2) of the settings registry:
// "quillomar\winreg\2\" + group + "\" + user + "\" + context + "\".
// A key without the "REF:" prefix (case-sensitive) has three empty parts.
#include <string>

namespace kuv::Reports {

struct TViewletPageKey {
  std::string Group;
  std::string User;
  std::string Context;
};

// Empty parts between separators do not count (the string list that splits
// the key drops them): fewer than three parts after "REF:" raise the list's
// index error, "List index out of bounds (<first missing index>)".
TViewletPageKey ReadViewletPageKey(const std::string& key);
std::string ViewletPreferencePath(const TViewletPageKey& key);

}  // namespace kuv::Reports
