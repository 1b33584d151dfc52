/*
 * Offers each window message to the filter-keys answer before the memo, and adds the shared flat
 * background and border to the memo's painting.
 */
#include "client/frameeditors/flat_db_memo.h"

#include "client/frameeditors/flat_edit_face.h"
#include "client/frameeditors/frame_unit.h"

namespace kuv {

void TFlatDBMemo::WndProc(TMessage& message) {
  if (AnswerFilterKeys(message, true)) return;
  TDBMemo::WndProc(message);
}

void TFlatDBMemo::Paint() {
  TDBMemo::Paint();
  PaintFlatEditBorder(*this, Canvas());
}

void TFlatDBMemo::PaintBackground(TCanvas& canvas) { PaintFlatEditBackground(*this, canvas); }

}  // namespace kuv
