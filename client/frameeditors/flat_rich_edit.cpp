/*
 * Answers the filter-keys message before the memo's own handling sees it.
 */
#include "client/frameeditors/flat_rich_edit.h"

#include "client/frameeditors/frame_unit.h"

namespace kuv {

void TFlatRichEdit::WndProc(TMessage& message) {
  if (AnswerFilterKeys(message, true)) return;
  TDBMemo::WndProc(message);
}

}  // namespace kuv
