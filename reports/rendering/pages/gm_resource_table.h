#pragma once
// TGmResourceTable: the shared resources of one page list. Its record is
// the lists' records in the order brushes, fonts, pens, pictures, memos.
#include "reports/rendering/pages/gm_equal_resource_list.h"
#include "reports/rendering/pages/gm_graphic_list.h"
#include "reports/rendering/pages/gm_memo_list.h"

namespace kuv {

class TGmResourceTable {
 public:
  TGmBrushList Brushes;
  TGmCustomMemoList Memos;
  TGmFontList Fonts;
  TGmPenList Pens;
  TGmGraphicList Graphics;

  void Clear();
  void SaveToStream(TStream& stream);
  void LoadFromStream(TStream& stream);
};

}  // namespace kuv
