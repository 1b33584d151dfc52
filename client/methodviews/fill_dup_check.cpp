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

TFillDupCheck::TFillDupCheck(TField& sourceField, int32_t targetIndex, TkuvRecordset& target)
    : index_(static_cast<size_t>(std::max(target.RecordCount(), 0))), source_(sourceField) {
  for (target.First(); !target.Eof(); target.Next()) {
    if (target.IsNull(targetIndex))
      targetHasNull_ = true;
    else
      Add(DupCheckText(target, targetIndex));
  }
}

void TFillDupCheck::Add(std::string text) {
  const auto hashOf = [this](size_t position) { return std::hash<std::string>{}(texts_[position]); };
  index_.MakeRoom(texts_.size(), hashOf);
  uint32_t& at = index_.Slot(std::hash<std::string>{}(text), [&](uint32_t position) { return texts_[position] == text; });
  if (at != TFlatIndex::kNone) return;
  at = uint32_t(texts_.size());
  texts_.push_back(std::move(text));
}

bool TFillDupCheck::Contains(const std::string& text) const {
  return index_.Contains(std::hash<std::string>{}(text), [&](uint32_t position) { return texts_[position] == text; });
}

bool TFillDupCheck::Accepts() const {
  if (source_.IsNull()) return !targetHasNull_;
  return !Contains(source_.AsVariant().ToString());
}

}  // namespace kuv
