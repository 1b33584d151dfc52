/*
 * Holds values the method-frame editors share, each worked out on its first call and then kept,
 * and their common answer to the filter-keys message.
 */
#include "client/frameeditors/frame_unit.h"

#include "client/ui/draw_helpers.h"
#include "platform/controls/messages.h"
#include "platform/controls/registered_messages.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/canvas.h"

namespace kuv {

uint32_t WM_KUV_FILTERKEYS() {
  static const uint32_t message = RegisterWindowMessage("WM_KUV_FILTERKEYS");
  return message;
}

bool AnswerFilterKeys(TMessage& message, bool keep) {
  // Other messages keep their Result, and false tells the caller to handle them.
  if (message.Msg != WM_KUV_FILTERKEYS()) return false;
  message.Result = keep ? 1 : 0;
  return true;
}

int FrameTextHeight() {
  static const int height = [] {
    TCairoDC bitmap(1, 1);
    return TCanvas(&bitmap).TextHeight("Ag");
  }();
  return height;
}

const TCheckBoxMetrics& FrameCheckBoxMetrics() {
  static const TCheckBoxMetrics metrics = [] {
    std::unique_ptr<TCairoDC> bitmap = CheckBoxStatesBitmap();
    // Four glyphs across and three down: a 52 by 39 bitmap gives glyphs of 13 by 13.
    return TCheckBoxMetrics{bitmap->Width() / 4, bitmap->Height() / 3, FrameTextHeight()};
  }();
  return metrics;
}

}  // namespace kuv
