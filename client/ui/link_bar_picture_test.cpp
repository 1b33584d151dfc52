// A bar as the default link painter draws it: links with pictures from an
// image list and from a bitmap, an expanded group and a separator, against
// its reference picture.
#include <gtest/gtest.h>

#include "client/ui/link_list.h"
#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/input_events.h"

namespace kuv {
namespace {

const bool linkFontsPinned = test::PinTestFonts();

std::unique_ptr<TCairoDC> Square(int size, TColor color) {
  auto square = std::make_unique<TCairoDC>(size, size);
  square->State().Brush = {color, false};
  square->FillRect({0, 0, size, size});
  return square;
}

TEST(LinkBarPicture, LinksGroupSeparatorAndPictures) {
  ASSERT_TRUE(linkFontsPinned);
  TWinControl form;
  form.SetBounds(0, 0, 360, 100);
  TCustomImageList* images = form.Own(std::make_unique<TCustomImageList>());
  auto red = Square(16, RGB(200, 40, 40));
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
  exit->Image().SetPixels(Square(12, RGB(40, 120, 40)));
  exit->Changed();
  ASSERT_TRUE(more->Expanded());
  form.HandleNeeded();
  MouseMove(form, {(exit->Rect.Left + exit->Rect.Right) / 2, 10});  // hot: underlined

  TCairoDC actual(bar->Width(), bar->Height());
  bar->PaintTo(actual, 0, 0);
  test::ExpectReferencePicture(actual, "link-bar");
}

}  // namespace
}  // namespace kuv
