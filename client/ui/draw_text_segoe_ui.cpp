/*
 * Draws one line of text in a given colour and opacity, either as a filled glyph path or through a
 * temporary layer, and restores the context's state afterwards.
 */
#include "client/ui/draw_text_segoe_ui.h"

#include "platform/graphics/cairo_dc.h"

namespace kuv {

void DrawTextSegoeUI(TDeviceContext& dc, TPoint origin, const std::string& text, TColor color, uint8_t alpha, int size,
                     TFontStyles style, bool outline) {
  const TFontState font{"Segoe UI", size, (style & fsBold) != 0, (style & fsItalic) != 0, (style & fsUnderline) != 0,
                        (style & fsStrikeOut) != 0};
  dc.SaveDC();
  dc.State().Font = font;
  if (outline) {
    dc.FillPath(TPath().Text(origin.X, origin.Y, text), TPathBrush{color, alpha});
  } else {
    // Text has no opacity of its own: drawn on a clear layer, laid over at alpha.
    const TPoint extent = dc.TextExtent(text);
    // Just as large as the text, which was measured after the font was set on dc.
    TCairoDC layer(extent.X, extent.Y, true);
    // The layer has a state of its own, so the font is set here again.
    layer.State().Font = font;
    layer.State().TextColor = color;
    layer.State().BkMode = TBkMode::bmTransparent;
    layer.TextOut(0, 0, text);
    dc.AlphaBlend(layer, {0, 0, extent.X, extent.Y}, {origin.X, origin.Y, origin.X + extent.X, origin.Y + extent.Y},
                  alpha);
  }
  dc.RestoreDC();
}

}  // namespace kuv
