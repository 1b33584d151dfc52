#pragma once
// What the method-frame unit sets up once: the filter-keys message, the
// height of a line of text and the measures of the check-box glyphs.
#include <cstdint>

namespace kuv {

// The message registered as "WM_KUV_FILTERKEYS": a control that answers it
// with 1 keeps keys such as Enter for itself instead of letting the frame
// move the focus.
uint32_t WM_KUV_FILTERKEYS();
struct TMessage;
// When message is the filter-keys message: answers it with keep (1 or 0)
// and answers true.
bool AnswerFilterKeys(TMessage& message, bool keep);

// The height of "Ag" in a new bitmap's default font.
int FrameTextHeight();

struct TCheckBoxMetrics {
  int GlyphWidth = 0, GlyphHeight = 0;
  int CaptionHeight = 0;
};
// The glyph size read off the check-box states bitmap (4 x 3 glyphs), and
// the frame's text height.
const TCheckBoxMetrics& FrameCheckBoxMetrics();

}  // namespace kuv
