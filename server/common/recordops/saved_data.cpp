#include "server/common/recordops/saved_data.h"

#include "server/common/recordops/recordset_ops.h"

namespace kuv {

void ReplaceKeepingSavedData(TkuvRecordset& recordset, TkuvRecordset& replacement) {
  auto saved = std::make_unique<TkuvRecordset>();
  saved->Get(recordset);
  recordset.Get(replacement);
  Ops(recordset).Saved = std::move(saved);
}

void RestoreSavedData(TkuvRecordset& recordset) {
  std::unique_ptr<TkuvRecordset> saved = std::move(Ops(recordset).Saved);
  if (!saved) return;
  TkuvTagBag tags;
  tags.Assign(recordset.Tags());
  recordset.Get(*saved);
  recordset.Tags().Assign(tags);
}

bool HasSavedData(TkuvRecordset& recordset) { return Ops(recordset).Saved != nullptr; }

}  // namespace kuv
