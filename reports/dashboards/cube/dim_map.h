#pragma once
// TkuvDimMap: the texts of a cube's text dimensions, each stored once, in
// the order they first came. Its stream:
//
//   entry     int32 length (little-endian), then the text's bytes (no end mark)
//
// The key of a text is the offset at which its entry starts (the first is 0).
// An index from text to key is kept beside the stream; it may be dropped and
// is rebuilt from the stream when a text is next asked for.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kuv {

class TkuvDimMap {
 public:
  // The key of the text, its entry appended first when missing.
  int32_t KeyOf(std::string_view text);
  // The text of a key. Raises "Invalid dimension key <k>" for a key that is
  // not within the stream or whose length runs past its end.
  std::string Text(int64_t key) const;
  void DropIndex();
  const std::string& Bytes() const { return bytes_; }

 private:
  void RebuildIndex();

  std::string bytes_;
  std::unordered_map<std::string, int32_t> index_;
  bool indexed_ = true;
};

}  // namespace kuv
