#include "server/common/recordops/key_order_rows.h"

#include <algorithm>
#include <bit>

namespace kuv {

namespace {
// Parts of at least this many places, and no more parts than kMostParts
// (beyond a few hundred streams, writing stops being sequential for the
// memory system).
constexpr size_t kLeastPartShift = 11;
constexpr size_t kMostParts = 1024;
}  // namespace

void TKeyOrderRows::PlanParts(size_t count) {
  shift_ = std::max(kLeastPartShift, static_cast<size_t>(std::bit_width(count / kMostParts)));
  part_starts_.assign((count >> shift_) + 1, 0);
  part_ends_.assign(part_starts_.size(), 0);
  starts_.resize(count);
}

void TKeyOrderRows::Index() {
  // Each stretch is put in key order inside a cache-sized scratch and copied
  // back whole: reading in key order then walks the rows one after the other.
  std::vector<uint32_t> lengths;
  std::vector<char> scratch;
  for (size_t part = 0; part < part_ends_.size(); ++part) {
    size_t first = part << shift_;
    size_t begin = part_starts_[part];
    size_t end = part_ends_[part];
    lengths.assign(std::min(starts_.size(), first + (size_t{1} << shift_)) - first, 0);
    auto walk = [&](auto visit) {
      for (size_t at = begin; at < end;) {
        uint32_t place;
        uint32_t length;
        std::memcpy(&place, Data() + at, sizeof place);
        std::memcpy(&length, Data() + at + sizeof place, sizeof length);
        visit(place, Data() + at + kHeaderBytes, length);
        at += kHeaderBytes + length;
      }
    };
    walk([&](uint32_t place, const char*, uint32_t length) { lengths[place - first] = length; });
    size_t at = begin;
    for (size_t k = 0; k < lengths.size(); ++k) {
      starts_[first + k] = at;
      at += lengths[k];
    }
    if (at == begin) continue;
    scratch.resize(at - begin);
    walk([&](uint32_t place, const char* row, uint32_t length) {
      std::memcpy(scratch.data() + (starts_[place] - begin), row, length);
    });
    std::memcpy(Data() + begin, scratch.data(), scratch.size());
  }
}

}  // namespace kuv
