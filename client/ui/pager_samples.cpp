// The pager's samples: the horizontal style in two rows and the vertical
// style, each with its second selector selected.
#include "client/ui/gallery_samples.h"
#include "client/ui/pager.h"

namespace kuv {

namespace {

void DrawPager(TDeviceContext& dc, TPagerStyle style, int width, int height) {
  TWinControl form;
  form.SetBounds(0, 0, width, height);
  TPager* pager = form.Own(std::make_unique<TPager>());
  pager->SetParent(&form);
  pager->SetStyle(style);
  pager->SetBounds(0, 0, width, height);
  for (const char* caption : {"Cadastro", "Enderecos", "Contatos", "Observacoes"})
    pager->Selectors().Add()->SetCaption(caption);
  pager->Selectors().Items(1)->SetSelected(true);
  form.HandleNeeded();
  pager->PaintTo(dc, 0, 0);
}

}  // namespace

std::vector<TGallerySample> PagerSamples() {
  return {{"pager-horizontal", 260, 70, [](TDeviceContext& dc) { DrawPager(dc, TPagerStyle::psRoundFlat, 260, 70); }},
          {"pager-vertical", 140, 110,
           [](TDeviceContext& dc) { DrawPager(dc, TPagerStyle::psRoundFlatVert, 140, 110); }}};
}

}  // namespace kuv
