#include "reports/rendering/pages/gm_resource_table.h"

namespace kuv {

void TGmResourceTable::Clear() {
  Brushes.Clear();
  Memos.Clear();
  Fonts.Clear();
  Pens.Clear();
  Graphics.Clear();
}

void TGmResourceTable::SaveToStream(TStream& stream) {
  Brushes.SaveToStream(stream);
  Fonts.SaveToStream(stream);
  Pens.SaveToStream(stream);
  Graphics.SaveToStream(stream);
  Memos.SaveToStream(stream);
}

void TGmResourceTable::LoadFromStream(TStream& stream) {
  Brushes.LoadFromStream(stream);
  Fonts.LoadFromStream(stream);
  Pens.LoadFromStream(stream);
  Graphics.LoadFromStream(stream);
  Memos.LoadFromStream(stream);
}

}  // namespace kuv
