#include "host/answer_rows.h"

#include <algorithm>
#include <utility>

#include "host/host_output.h"
#include "host/script/kept_answer_rows.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

// A larger answer's bytes are not held between calls.
constexpr int64_t kMostSpareBytes = 65536;

struct TSpareRows {
  std::vector<TScriptColumn> Columns;
  TScriptRows Rows;
};

thread_local TSpareRows tSpare;

bool SameColumns(const std::vector<TScriptColumn>& a, const std::vector<TScriptColumn>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TScriptColumn& x, const TScriptColumn& y) {
    return x.Name == y.Name && x.Type == y.Type && x.Size == y.Size && x.Decimals == y.Decimals;
  });
}

}  // namespace

TAnswerRows::TAnswerRows(const THostOutput& output) {
  if (IkuvData* whole = output.Result()) {
    rows_ = RowsOfData(whole);
    return;
  }
  columns_ = output.ResultColumns();
  if (columns_.empty()) return;
  if (tSpare.Rows && SameColumns(tSpare.Columns, columns_)) {
    rows_ = std::move(tSpare.Rows);
    rows_->Recordset().Clear();
  } else {
    rows_ = NewScriptRows(columns_);
  }
  output.AppendResultRows(*rows_);
}

TAnswerRows::~TAnswerRows() {
  if (columns_.empty()) {
    KeepAnswerRows(rows_);
    return;
  }
  if (!rows_ || rows_->Recordset().Data().GetSize() > kMostSpareBytes) return;
  tSpare.Columns = std::move(columns_);
  tSpare.Rows = std::move(rows_);
}

TkuvRecordset* TAnswerRows::Recordset() const { return rows_ ? &rows_->Recordset() : nullptr; }

}  // namespace kuv
