/*
 * Draws the icons in code and fills the image lists once, in the constructor of the shared module.
 * AddIcons paints each shape and colour pair on its own 16 x 16 surface and adds it to a list, so
 * the order of the tables decides the icon numbers. GetMDOImages builds the module on first use
 * and hands out the same object afterwards. The two selector pictures stand apart: each call draws
 * a new surface that the caller owns.
 */
#include "reports/model/md_images.h"

#include <mutex>

namespace kuv::Reports {

namespace {

// One icon: a shape in a colour. The pictures are ours; layouts only need
// them distinct at a glance.
enum class TIconShape { Box, Disc, Diamond, Bars, Arrow, Cross };

struct TIconLook {
  TIconShape Shape;
  TColor Color;
};

// Shapes keep inside the 16 x 16 cell that AddIcons cuts out. Brush and pen are set before the
// switch, so every shape gets the icon's colour with a black outline.
void DrawIcon(TCairoDC& dc, const TIconLook& icon) {
  dc.State().Brush.Color = icon.Color;
  dc.State().Pen.Color = clBlack;
  switch (icon.Shape) {
    case TIconShape::Box: dc.Rectangle({2, 2, 14, 14}); break;
    case TIconShape::Disc: dc.Ellipse({2, 2, 14, 14}); break;
    case TIconShape::Diamond: dc.Polygon({{8, 1}, {15, 8}, {8, 15}, {1, 8}}); break;
    // Three bars rising to the right on a common base: x takes 2, 6 and 10, giving tops 12, 8 and
    // 4, each bar 3 wide and ending at 15.
    case TIconShape::Bars:
      for (int x = 2; x < 14; x += 4) dc.Rectangle({x, 14 - x, x + 3, 15});
      break;
    case TIconShape::Arrow: dc.Polygon({{2, 6}, {9, 6}, {9, 2}, {15, 8}, {9, 14}, {9, 10}, {2, 10}}); break;
    case TIconShape::Cross: dc.Polygon({{6, 1}, {10, 1}, {10, 6}, {15, 6}, {15, 10}, {10, 10}, {10, 15}, {6, 15}, {6, 10}, {1, 10}, {1, 6}, {6, 6}}); break;
  }
}

void AddIcons(TCustomImageList& list, std::initializer_list<TIconLook> icons) {
  for (const TIconLook& icon : icons) {
    TCairoDC dc(16, 16, true);
    DrawIcon(dc, icon);
    list.Add(dc, {0, 0, 16, 16});
  }
}

}  // namespace

TdmMDOImages::TdmMDOImages() {
  SetName("dmMDOImages");
  const TColor teal = RGB(0, 128, 128), orange = RGB(255, 160, 0), blue = RGB(0, 90, 200);
  const TColor green = RGB(0, 128, 0), pureBlue = RGB(0, 0, 255);
  // Position is the icon's number, and the header's constants rely on it: the teal diamond is 4
  // (imgDimension), the orange disc 5 (imgFact) and the black arrow 17 (imgLineBreak). Inserting
  // or moving an entry shifts the icons after it.
  AddIcons(MDOImageList, {{TIconShape::Box, clWhite},      {TIconShape::Bars, orange},
                          {TIconShape::Box, clSilver},     {TIconShape::Box, RGB(255, 255, 160)},
                          {TIconShape::Diamond, teal},     {TIconShape::Disc, orange},
                          {TIconShape::Bars, blue},        {TIconShape::Disc, blue},
                          {TIconShape::Diamond, orange},   {TIconShape::Box, teal},
                          {TIconShape::Arrow, teal},       {TIconShape::Arrow, orange},
                          {TIconShape::Cross, clRed},      {TIconShape::Disc, green},
                          {TIconShape::Diamond, clSilver}, {TIconShape::Bars, green},
                          {TIconShape::Cross, blue},       {TIconShape::Arrow, clBlack}});
  // Same rule for the drop marks: arrows 0 and 1 are for items, diamonds 2 and 3 for groups, and
  // in each pair red means before and blue after.
  AddIcons(DropImages, {{TIconShape::Arrow, clRed}, {TIconShape::Arrow, pureBlue}, {TIconShape::Diamond, clRed},
                        {TIconShape::Diamond, pureBlue}});
  AddIcons(imgFilters, {{TIconShape::Diamond, blue}, {TIconShape::Diamond, green}, {TIconShape::Cross, clRed}});
}

TdmMDOImages& GetMDOImages() {
  static std::once_flag once;
  static std::unique_ptr<TdmMDOImages> images;
  // Threads that arrive during the first call wait here until the module is complete. If the
  // constructor throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] { images = std::make_unique<TdmMDOImages>(); });
  return *images;
}

std::unique_ptr<TCairoDC> MakeHatch(int width, int height, TColor foreground, TColor background) {
  auto dc = std::make_unique<TCairoDC>(width, height);
  // Pixels whose coordinates add up to an even number take the foreground, so (0,0) and (1,1) are
  // set while (1,0) and (0,1) are background.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) dc->SetPixel(x, y, (x + y) % 2 == 0 ? foreground : background);
  return dc;
}

std::unique_ptr<TCairoDC> MakeSelectorGrip() {
  auto dc = std::make_unique<TCairoDC>(13, 13);
  dc->State().Brush.Color = clWhite;
  dc->State().Pen.Color = clBlack;
  dc->Rectangle({0, 0, 13, 13});
  // The cross, with an arrowhead at each end.
  dc->Line({6, 2}, {6, 11});
  dc->Line({2, 6}, {11, 6});
  // Each arrowhead is two strokes that widen away from its tip. For the top one, i = 1 gives y 3
  // from x 5 to 8 and i = 2 gives y 4 from x 4 to 9. The extra 1 centres the strokes on 6 when a
  // line leaves out its end point.
  for (int i = 1; i <= 2; ++i) {
    dc->Line({6 - i, 2 + i}, {6 + i + 1, 2 + i});
    dc->Line({6 - i, 10 - i}, {6 + i + 1, 10 - i});
    dc->Line({2 + i, 6 - i}, {2 + i, 6 + i + 1});
    dc->Line({10 - i, 6 - i}, {10 - i, 6 + i + 1});
  }
  return dc;
}

}  // namespace kuv::Reports
