#include "client/methodviews/fill_dup_check.h"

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
    : existing_(target.RecordCount()), source_(sourceField) {
  existing_.SetDuplicates(THashDuplicates::Ignore);
  for (target.First(); !target.Eof(); target.Next()) {
    if (target.IsNull(targetIndex))
      targetHasNull_ = true;
    else
      existing_.AddKey(DupCheckText(target, targetIndex));
  }
}

bool TFillDupCheck::Accepts() const {
  if (source_.IsNull()) return !targetHasNull_;
  return !existing_.Contains(source_.AsVariant().ToString());
}

}  // namespace kuv
