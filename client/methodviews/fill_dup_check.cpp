#include "client/methodviews/fill_dup_check.h"

#include <algorithm>
#include <functional>

#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {

std::string DupCheckText(TkuvRecordset& recordset, int32_t position) {
  const TKUVSymbolDef& def = recordset.FieldDef(position);
  const char type = def.DataType();
  if ((type == kTypeText || type == kTypeBlob || type == kTypeRecord) && def.Size() == 0)
    return std::string(recordset.FieldText(position));
  return recordset.GetValueByIndex(position).ToString();
}

TFillDupCheck::TFillDupCheck(int32_t targetIndex, TkuvRecordset& target)
    : index_(static_cast<size_t>(std::max(target.RecordCount(), 0))), targetIndex_(targetIndex) {
  texts_.reserve(static_cast<size_t>(std::max(target.RecordCount(), 0)));
  hashes_.reserve(texts_.capacity());
  for (target.First(); !target.Eof(); target.Next()) {
    if (target.IsNull(targetIndex))
      targetHasNull_ = true;
    else
      Add(DupCheckText(target, targetIndex));
  }
}

void TFillDupCheck::Add(std::string text) {
  index_.MakeRoom(texts_.size(), [this](size_t position) { return hashes_[position]; });
  const size_t hash = std::hash<std::string>{}(text);
  uint32_t& at = index_.Slot(hash, [&](uint32_t position) { return Matches(position, hash, text); });
  if (at != TFlatIndex::kNone) return;
  at = uint32_t(texts_.size());
  texts_.push_back(std::move(text));
  hashes_.push_back(hash);
}

bool TFillDupCheck::Contains(const std::string& text) const {
  const size_t hash = std::hash<std::string>{}(text);
  return index_.Contains(hash, [&](uint32_t position) { return Matches(position, hash, text); });
}

bool TFillDupCheck::Accepts(const Variant& value) const {
  if (value.IsNull()) return !targetHasNull_;
  return !Contains(value.ToString());
}

}  // namespace kuv
