#include "client/methodviews/fill_dup_check.h"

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

TFillDupCheck::TFillDupCheck(TField& sourceField, int32_t targetIndex, TkuvRecordset& target) : source_(sourceField) {
  size_t size = 16;
  while (size < 2 * static_cast<size_t>(target.RecordCount())) size *= 2;
  slots_.resize(size);
  used_.resize(size);
  for (target.First(); !target.Eof(); target.Next()) {
    if (target.IsNull(targetIndex))
      targetHasNull_ = true;
    else
      Add(DupCheckText(target, targetIndex));
  }
}

void TFillDupCheck::Add(std::string text) {
  const size_t mask = slots_.size() - 1;
  for (size_t i = std::hash<std::string>{}(text) & mask;; i = (i + 1) & mask) {
    if (!used_[i]) {
      used_[i] = true;
      slots_[i] = std::move(text);
      return;
    }
    if (slots_[i] == text) return;
  }
}

bool TFillDupCheck::Contains(const std::string& text) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = std::hash<std::string>{}(text) & mask; used_[i]; i = (i + 1) & mask)
    if (slots_[i] == text) return true;
  return false;
}

bool TFillDupCheck::Accepts() const {
  if (source_.IsNull()) return !targetHasNull_;
  return !Contains(source_.AsVariant().ToString());
}

}  // namespace kuv
