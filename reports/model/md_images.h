#pragma once
// The document images: the image lists that layouts draw at design time
// (item icons, drop marks, filter icons), 16 x 16 pictures drawn by our own
// code, and the two monochrome pictures of the page selector. The module is
// made once per process; report threads may ask for it at the same time.
#include <memory>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/image_list.h"

namespace kuv::Reports {

// Icons of MDOImageList the layouts name.
inline constexpr int imgDimension = 4;
inline constexpr int imgFact = 5;
inline constexpr int imgLineBreak = 17;
// Drop marks of DropImages: an item goes before or after the target, a
// group before or after the target group.
inline constexpr int imgDropBefore = 0;
inline constexpr int imgDropAfter = 1;
inline constexpr int imgGroupDropBefore = 2;
inline constexpr int imgGroupDropAfter = 3;

class TdmMDOImages : public TComponent {
 public:
  TdmMDOImages();

  TCustomImageList MDOImageList;  // 18 item and group icons
  TCustomImageList DropImages;    // 4 drop marks
  TCustomImageList imgFilters;    // 3 filter icons
  TCustomImageList imgGrayBrush;  // none

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TdmMDOImages");
    TComponent::AddClassNames(names);
  }
};

// The module, made on the first call; every call answers the same one.
TdmMDOImages& GetMDOImages();

// The selector's pictures: "HATCH", a 2 x 2 checkerboard whose set pixels
// take the foreground colour, repeated over width x height; "SELECTOR", the
// 13 x 13 grip (black frame and four-way arrow on white).
std::unique_ptr<TCairoDC> MakeHatch(int width, int height, TColor foreground, TColor background);
std::unique_ptr<TCairoDC> MakeSelectorGrip();

}  // namespace kuv::Reports
