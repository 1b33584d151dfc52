#include "server/common/remote/recordset_framing.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "server/common/remote/package_format.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {
constexpr uint8_t kVersion = 1;
constexpr uint8_t kFlagDefinitions = 0x01;
constexpr uint8_t kFlagSharedFiles = 0x08;
}  // namespace

size_t TRecordsetFraming::Step(std::span<const uint8_t> bytes) {
  if (done_ || bytes.empty()) return 0;
  size_t n;
  if (chunk_left_ > 0) {
    n = static_cast<size_t>(std::min<int64_t>(chunk_left_, static_cast<int64_t>(bytes.size())));
    chunk_left_ -= static_cast<int64_t>(n);
  } else {
    n = std::min(bytes.size(), fields_.back() - field_have_);
    std::memcpy(field_ + field_have_, bytes.data(), n);
    field_have_ += n;
    if (field_have_ == fields_.back()) FieldDone();
  }
  taken_ += static_cast<int64_t>(n);
  done_ = fields_.empty() && chunk_left_ == 0;
  return n;
}

void TRecordsetFraming::FieldDone() {
  uint8_t width = fields_.back();
  fields_.pop_back();
  field_have_ = 0;
  if (!version_read_) {
    version_read_ = true;
    // Another version's outline is unknown: its end could not be found.
    if (field_[0] > kVersion) throw EPackageError(std::string(kProtocolErrorText));
    return;
  }
  if (!flags_read_) {  // the chunks the flags announce, the tag chunk first
    flags_read_ = true;
    uint8_t flags = field_[0];
    fields_ = flags & kFlagSharedFiles ? std::vector<uint8_t>{2, 2} : std::vector<uint8_t>{4, 4};
    if (flags & kFlagDefinitions) fields_.push_back(4);
    fields_.push_back(4);
    return;
  }
  if (width == 2) {
    chunk_left_ = field_[0] | (field_[1] << 8);
    return;
  }
  chunk_left_ = std::max(0, GetInt32(field_));
}

}  // namespace kuv
