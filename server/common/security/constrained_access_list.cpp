/*
 * Filters a source access list once, in the constructor, and keeps only the source positions of
 * the items that passed. Later reads go through those positions to the source, which the list
 * holds a reference to. The checksum walks the filtered items and is kept after the first request,
 * so it does not follow changes made to the source afterwards.
 */
#include "server/common/security/constrained_access_list.h"

#include "platform/values/number_format.h"
#include "server/common/hash/crc32.h"
#include "server/common/hash/hash_map.h"

namespace kuv {
namespace {

bool AllowedByOptions(const THashMap& options, const TAccessRec& rec) {
  std::string value;
  // An option that is not set passes; set to "0", "-1" or "abc" it leaves the item out before
  // Condition is looked at.
  if (options.TryGetValue(rec.Option.empty() ? "qorba" : rec.Option, value) && StrToIntDef(value, 0) < 1)
    return false;
  if (!rec.Condition.empty() && options.TryGetValue(rec.Condition, value)) return StrToIntDef(value, 0) > 0;
  return true;
}

std::string ChecksumLine(const TAccessRec& rec) {
  std::string line;
  // Field order, the bar after each field and the seven-bit masks all feed the checksum, so a
  // change to one changes the result for the same items.
  for (const std::string& text : {rec.Caption, rec.Key, rec.Action, std::to_string(rec.Marked & 0x7F),
                                  std::to_string(rec.Kind & 0x7F), std::to_string(rec.Number), rec.Category,
                                  rec.ParentKey, rec.KeyPrefix, rec.Condition, rec.Text3, rec.Option,
                                  std::to_string(rec.KeyKind), std::to_string(rec.Level)})
    line += text + "|";
  return line;
}

}  // namespace

TConstrainedAccessList::TConstrainedAccessList(IAccessList* source, const std::string& options,
                                               TAccessFilterEvent filter, void* filterData, bool markedOnly)
    : source_(source), options_(options) {
  THashMap map(100);
  map.SetCompareMode(THashCompare::IgnoreCase);
  map.LoadFromText(options);
  for (int32_t i = 0, n = source_->Count(); i < n; ++i) {
    IntfPtr<IAccessItem> item;
    source_->Item(i, item.Receive());
    const TAccessRec rec = AccessRecOf(*item);
    if ((rec.Marked == 0 && markedOnly) || !AllowedByOptions(map, rec)) continue;
    bool take = true;
    if (filter) filter(filterData, *item, take);
    if (take) indexes_.push_back(i);
  }
}

void TConstrainedAccessList::Item(int32_t index, IAccessItem** out) {
  CheckIndex(index);
  // With indexes_ holding 0, 2 and 5, index 1 reads source item 2.
  source_->Item(indexes_[static_cast<size_t>(index)], out);
}

int32_t TConstrainedAccessList::Checksum() {
  if (!checksum_) {
    uint32_t reg = CRC32String(options_);
    for (int32_t i = 0, n = Count(); i < n; ++i) {
      const TAccessRec rec = AccessRecAt(*this, i);
      if (!rec.Pointer.empty() || rec.Kind == 1) continue;
      const std::string line = ChecksumLine(rec);
      reg = CRC32Buffer(reg, line.data(), line.size());
    }
    checksum_ = static_cast<int32_t>(reg);
  }
  return *checksum_;
}

}  // namespace kuv
