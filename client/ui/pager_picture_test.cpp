// The pager's own looks against their reference pictures: the horizontal
// style in two rows and the vertical style, each with a selected selector.
#include <gtest/gtest.h>

#include "client/ui/pager.h"
#include "client/ui/reference_picture_for_tests.h"

namespace kuv {
namespace {

const bool pagerFontsPinned = test::PinTestFonts();

void PaintPagerPicture(TPagerStyle style, int width, int height, const char* reference) {
  ASSERT_TRUE(pagerFontsPinned);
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
  TCairoDC actual(width, height);
  pager->PaintTo(actual, 0, 0);
  test::ExpectReferencePicture(actual, reference);
}

TEST(PagerPicture, HorizontalInTwoRows) { PaintPagerPicture(TPagerStyle::psRoundFlat, 260, 70, "pager-horizontal"); }

TEST(PagerPicture, Vertical) { PaintPagerPicture(TPagerStyle::psRoundFlatVert, 140, 110, "pager-vertical"); }

}  // namespace
}  // namespace kuv
