#pragma once
// The rows a served call answers with, built in a spare recordset that its
// worker thread keeps from its last answer of the same fields: preparing a
// recordset's fields costs a small call more than running its method.
#include <vector>

#include "host/script/script_rows.h"

namespace kuv {

class THostOutput;
class TkuvRecordset;

class TAnswerRows {
 public:
  // The output's whole result, or rows of its named values (as ResultRows).
  explicit TAnswerRows(const THostOutput& output);
  // Rows of named values become the thread's spare; rows made in a
  // transaction's definitions are kept for its next answer.
  ~TAnswerRows();
  TAnswerRows(const TAnswerRows&) = delete;
  TAnswerRows& operator=(const TAnswerRows&) = delete;

  // Null when the output has no rows.
  TkuvRecordset* Recordset() const;

 private:
  TScriptRows rows_;
  std::vector<TScriptColumn> columns_;  // of rows of named values; empty otherwise
};

}  // namespace kuv
