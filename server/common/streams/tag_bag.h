#pragma once
// TkuvTagBag: named texts that travel with a recordset, kept in the
// platform's sorted-list order (names compare case-insensitively in the
// locale's order; adding a name that is present keeps the present entry).
// The byte form is listed at the top of tag_bag.cpp.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"

namespace kuv {

// The value of one tag (any bytes).
struct TTag {
  std::string Value;
};

class TkuvTagBag {
 public:
  // Empty when the name is absent.
  std::string GetTag(std::string_view name) const;
  // Replaces the value of a present name, else adds the name.
  void SetTag(std::string_view name, std::string_view value);
  // Removes the name; false when it is absent.
  bool RemoveTag(std::string_view name) { return tags_.erase(std::string(name)) > 0; }
  void Clear() { tags_.clear(); }
  void Assign(const TkuvTagBag& other);
  int Count() const { return static_cast<int>(tags_.size()); }

  void SaveToStream(TStream& stream) const;
  // Clears, then reads; a failure raises the typed stream's texts (or its
  // read error) and leaves the entries read before it.
  void LoadFromStream(TStream& stream);

  // In list order.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const auto& [name, tag] : tags_) visit(name, tag.Value);
  }

 private:
  // Transparent: a name is looked up as given, without a string built for it.
  struct TNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return AnsiCompareText(a, b) < 0; }
  };
  std::map<std::string, TTag, TNameLess> tags_;
};

}  // namespace kuv
