// Byte form of a tag bag (integers little-endian int32):
//
//   count                  int32
//   count times, in list order:
//     name                 int32 length + characters (an empty name is only the 0)
//     value                int32 length + bytes
//
// Read: names as the typed stream's ReadString, values as its ReadDataString,
// with their length tests; a repeated name keeps its first value.
#include "server/common/streams/tag_bag.h"

#include "server/common/streams/kuv_stream.h"

namespace kuv {

std::string TkuvTagBag::GetTag(std::string_view name) const {
  auto it = tags_.find(name);
  return it == tags_.end() ? std::string() : it->second.Value;
}

void TkuvTagBag::SetTag(std::string_view name, std::string_view value) {
  tags_[std::string(name)].Value = std::string(value);
}

void TkuvTagBag::Assign(const TkuvTagBag& other) {
  if (&other != this) tags_ = other.tags_;
}

void TkuvTagBag::SaveToStream(TStream& stream) const {
  TkuvStream out(stream);
  out.WriteInteger(Count());
  for (const auto& [name, tag] : tags_) {
    out.WriteString(name);
    out.WriteDataString(tag.Value);
  }
}

void TkuvTagBag::LoadFromStream(TStream& stream) {
  Clear();
  TkuvStream in(stream);
  int32_t count = in.ReadInteger();
  for (int32_t i = 0; i < count; ++i) {
    std::string name = in.ReadString();
    std::string value = in.ReadDataString();
    tags_.try_emplace(std::move(name), TTag{std::move(value)});
  }
}

}  // namespace kuv
