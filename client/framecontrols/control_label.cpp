#include "client/framecontrols/control_label.h"

namespace kuv {

void TControlLabel::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Font = Font();
  canvas.Brush = {Color(), Transparent() ? TBrushStyle::bsClear : TBrushStyle::bsSolid};
  TRect client = ClientRect();
  if (!Transparent()) canvas.FillRect(client);
  uint32_t format = AlignmentFormat() | DT_END_ELLIPSIS | DT_NOPREFIX | (WordWrap() ? DT_WORDBREAK : 0);
  canvas.DrawText(Caption(), client, format);
}

}  // namespace kuv
