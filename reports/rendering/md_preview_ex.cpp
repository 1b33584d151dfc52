/*
 * Keeps at most one document table open: beginning another first finishes the current one, and the
 * extra height that this yields is discarded there.
 */
#include "reports/rendering/md_preview_ex.h"

namespace kuv::Reports {

TMDPreviewEx::~TMDPreviewEx() = default;

TMDDocTable& TMDPreviewEx::BeginTable(int32_t x, int32_t y, IMDBorderTableStyle* borderStyle, int32_t columnCount) {
  EndTable();
  table_ = std::make_unique<TMDDocTable>(*this, x, y, borderStyle, columnCount);
  return *table_;
}

int32_t TMDPreviewEx::EndTable() {
  if (!table_) return 0;
  table_->DrawRow();
  int32_t extra = table_->DrawFrame();
  table_.reset();
  return extra;
}

}  // namespace kuv::Reports
