#pragma once
// TTagBagView: a saved tag bag (tag_bag.cpp has the byte form) read where
// it lies, its names and values views into the bytes, so that a large bag
// (a call's context) is looked into and cut without copies.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kuv {

class TTagBagView {
 public:
  struct TEntry {
    std::string_view Name, Value;
    size_t Begin, End;  // the entry's bytes
  };

  // Nothing when the bytes are no whole tag bag (as TkuvTagBag reads it,
  // with nothing after it).
  static std::optional<TTagBagView> Of(std::string_view bytes);

  const std::vector<TEntry>& Entries() const { return entries_; }
  // The value of the first entry of that name (case ignored, as the bag does).
  std::optional<std::string_view> Find(std::string_view name) const;

 private:
  std::vector<TEntry> entries_;
};

// The value of the tag in a saved bag; empty when absent or the text is no bag.
std::string TagOfSavedBag(std::string_view bag, std::string_view name);
// Removes every entry of that name from a saved bag, in place; answers the
// first one's value (nothing when the text is no bag or has no such entry).
// A bag left with no entries becomes the empty text.
std::optional<std::string> TakeTagOfSavedBag(std::string& bag, std::string_view name);

}  // namespace kuv
