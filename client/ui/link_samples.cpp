// The link bar's sample: links with pictures from an image list and from a
// bitmap, an expanded group and a separator, the last link hot.
#include "client/ui/gallery_samples.h"
#include "client/ui/link_list.h"
#include "platform/controls/input_events.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

namespace {

std::unique_ptr<TCairoDC> LinkSquare(int size, TColor color) {
  auto square = std::make_unique<TCairoDC>(size, size);
  square->State().Brush = {color, false};
  square->FillRect({0, 0, size, size});
  return square;
}

void DrawLinkBarSample(TDeviceContext& dc) {
  TWinControl form;
  form.SetBounds(0, 0, 360, 100);
  TCustomImageList* images = form.Own(std::make_unique<TCustomImageList>());
  auto red = LinkSquare(16, RGB(200, 40, 40));
  images->Add(*red, {0, 0, 16, 16});
  TLinkList* bar = form.Own(std::make_unique<TLinkList>());
  bar->SetParent(&form);
  bar->SetAlign(TAlign::alTop);
  bar->SetImageList(images);
  TLink* novo = bar->Links().Add();
  novo->SetCaption("&Novo");
  novo->SetImageIndex(0);
  TLinkGroup* more = bar->Links().AddGroup();
  more->SetCaption("Mais");
  more->Links().Add()->SetCaption("Copiar");
  more->Links().Add()->SetCaption("Colar");
  bar->Links().Add();  // a separator
  TLink* exit = bar->Links().Add();
  exit->SetCaption("Sair");
  exit->Image().SetPixels(LinkSquare(12, RGB(40, 120, 40)));
  exit->Changed();
  form.HandleNeeded();
  MouseMove(form, {(exit->Rect.Left + exit->Rect.Right) / 2, 10});  // hot: underlined
  bar->PaintTo(dc, 0, 0);
}

}  // namespace

std::vector<TGallerySample> LinkBarSamples() { return {{"link-bar", 360, 30, DrawLinkBarSample}}; }

}  // namespace kuv
