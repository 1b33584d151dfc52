#include "client/ui/gallery_samples.h"

#include "client/ui/dm_panel.h"
#include "client/ui/draw_helpers.h"
#include "client/ui/html/draw_html_text.h"
#include "client/ui/paint_manager.h"
#include "client/ui/std_painter.h"
#include "platform/controls/custom_control.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

namespace {

// Gradients both ways, a grip, the four round corners of a tab and the three
// check glyphs.
void DrawHelpersSample(TDeviceContext& dc) {
  GradientFillRect(dc, RGB(127, 157, 185), clWhite, true, {4, 4, 84, 24});
  GradientFillRect(dc, RGB(200, 60, 20), RGB(20, 60, 200), false, {4, 28, 84, 68});
  DrawGrip(dc, {90, 4, 96, 68});
  dc.State().Brush = {ColorToRGB(clBtnFace), false};
  dc.FillRect({102, 4, 142, 34});
  TColor tab = RGB(80, 110, 160);
  DrawRoundCorner(dc, tab, 102, 1, 1, 4);
  DrawRoundCorner(dc, tab, 141, 1, -1, 4);
  DrawRoundCorner(dc, tab, 102, -1, 1, 33);
  DrawRoundCorner(dc, tab, 141, -1, -1, 33);
  for (int state = 0; state < 3; ++state) DrawCheckBoxGlyph(dc, {102 + state * 16, 40, 118 + state * 16, 56}, state);
}

// A control painted by the default painter, with its edit text.
void DrawSimpleControlSample(TDeviceContext& dc) {
  TWinControl edit;
  edit.SetBounds(0, 0, 120, 24);
  StdPainter::PaintEditBackground(&edit, &dc, {2, 2, 122, 26});
  StdPainter::DrawEditText(&edit, &dc, "Quillomar", TFontState{"Liberation Sans", 10}, {2, 2, 122, 26});
  StdPainter::PaintEditBorder(&edit, &dc, {2, 2, 122, 26});
}

// A custom control that draws the canvas's shapes and text.
class TShapesSample : public TCustomControl {
 protected:
  void Paint() override {
    TCanvas& canvas = Canvas();
    canvas.Brush.Color = RGB(127, 157, 185);
    canvas.Ellipse({6, 6, 46, 36});
    canvas.Brush.Color = RGB(240, 220, 120);
    canvas.RoundRect({52, 6, 96, 36}, 12, 12);
    canvas.Brush.Color = RGB(200, 60, 20);
    canvas.Polygon({{102, 36}, {122, 6}, {142, 36}});
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font = TCanvasFont{{"Liberation Sans", 9}, clBlack};
    TRect words{6, 42, 96, 80};
    canvas.DrawText("Words break inside their rectangle, centred", words, DT_WORDBREAK | DT_CENTER);
    TRect cut{102, 42, 150, 56};
    canvas.DrawText("Ellipsis at the end", cut, DT_SINGLELINE | DT_END_ELLIPSIS);
  }
};

// A translucent badge drawn with anti-aliased paths and blended on top.
class TBadgeSample : public TGraphicControl {
 protected:
  void Paint() override {
    TDeviceContext& dc = *Canvas().Handle();
    TCairoDC layer(Width(), Height(), true);
    TPathBrush glow{RGB(20, 80, 200), 255, true, RGB(20, 80, 200), 40, 0, 0, double(Width()), 0};
    layer.FillPath(TPath().Circle(Width() / 2.0, Height() / 2.0, Height() / 2.0 - 1), glow);
    layer.StrokePath(TPath().Arc(Width() / 2.0, Height() / 2.0, Height() / 2.0 - 3, 90, -270), clWhite, 220, 2);
    dc.AlphaBlend(layer, {0, 0, Width(), Height()}, {0, 0, Width(), Height()}, 200);
  }
};

// A form with the shapes control and the badge over it, through PaintTo.
void DrawControlsSample(TDeviceContext& dc) {
  TCustomControl form;
  form.SetBounds(0, 0, 160, 112);
  form.SetColor(RGB(236, 233, 216));
  TShapesSample shapes;
  shapes.SetColor(clWhite);
  shapes.SetBounds(4, 4, 152, 84);
  shapes.SetParent(&form);
  TBadgeSample badge;
  badge.SetBounds(120, 80, 30, 30);
  badge.SetParent(&form);
  form.PaintTo(dc, 0, 0);
}

// A header panel over a footer panel, drawn by the default panel painter.
void DrawPanelBandsSample(TDeviceContext& dc) {
  for (auto [style, top] : {std::pair{TdmPanelStyle::psHeader, 0}, {TdmPanelStyle::psFooter, 40}}) {
    TdmPanel panel;
    panel.SetStyle(style);
    panel.SetBounds(0, 0, 60, 40);
    dc.SaveDC();
    dc.State().Origin.Y += top;
    panel.RenderBackground(dc, 60, 40);
    dc.RestoreDC();
  }
}

// One paragraph of formatted text: bold, italic, colour, sizes, tabs and a centred paragraph.
void DrawHtmlParagraphSample(TDeviceContext& dc) {
  TCanvas canvas(&dc);
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect rect{6, 6, 254, 134};
  DrawHtmlText(canvas,
               "Pedido <b>1042</b> de <i>Quillomar</i>: <font color=\"#C03020\">atrasado</font> desde "
               "<font size=\"12\" face=\"Liberation Serif\">segunda</font>, com <u>dois</u> itens."
               "<br><tab>Valor<tab><b>R$ 1.250,00</b><br><tab>Frete<tab>R$ 80,00"
               "<p align=\"center\"><font size=\"10\" color=\"#2050A0\"><b>Entrega</b> <i>prevista</i> para sexta</font>",
               TCanvasFont{{"Liberation Sans", 9}, clBlack}, false, rect);
}

}  // namespace

const std::vector<TGallerySample>& GallerySamples() {
  static const std::vector<TGallerySample> samples = {
      {"drawing-helpers", 150, 72, DrawHelpersSample},
      {"simple-control", 126, 30, DrawSimpleControlSample},
      {"controls", 160, 112, DrawControlsSample},
      {"panel-bands", 60, 80, DrawPanelBandsSample},
      {"html-paragraph", 260, 140, DrawHtmlParagraphSample},
  };
  return samples;
}

}  // namespace kuv
