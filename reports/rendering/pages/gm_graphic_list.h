#pragma once
// TGmGraphicList: the pictures of a page list, compared by identity.
// List record: a 32-bit count, then per picture
//   kind   u8   0 JPEG, 1 metafile, 2 bitmap (KindOf)
//   size   u32  n
//   bytes  n    the picture as its class saves it (JPEG file, metafile, bitmap file)
// Loading appends; an unknown kind's bytes are skipped; every picture read
// gets one reference, so that the counts stay beside their pictures.
// Equal metafiles added are kept once (a table's indicator cells repeat
// theirs row after row): the entry gets one more reference.
#include <string_view>
#include <unordered_map>

#include "platform/graphics/graphic.h"
#include "reports/rendering/pages/gm_resource_list.h"

namespace kuv {

class TGmGraphicList : public TGmResourceList<TGraphic> {
 public:
  enum : uint8_t { gkJpeg = 0, gkMetafile = 1, gkOther = 2 };

  // With CompareGraphics on, a picture that is itself an entry is shared.
  bool CompareGraphics = false;

  TGraphic* Get(int32_t index) const { return Item(index); }
  int32_t IndexOf(const TGraphic* graphic) const { return PositionOf(graphic); }
  // A copy of a JPEG, metafile or bitmap picture appended with one
  // reference, or the equal metafile entry with one more; nullptr (nothing
  // added) for any other class.
  TGraphic* AddGraphic(TGraphic& graphic);
  void Release(const TGraphic* graphic) { ReleaseItem(graphic); }
  static uint8_t KindOf(const TGraphic& graphic);
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  void Clear() override {
    TGmResourceList<TGraphic>::Clear();
    metafiles_.clear();
    metafileHashes_.clear();
  }

 protected:
  void Removing(const TGraphic& graphic) override;

 private:
  // The added metafile that saves the same bytes (of that hash); nullptr when none.
  TGraphic* EqualMetafile(std::string_view bytes, size_t hash) const;

  // The added metafiles by the hash of their saved bytes, and back.
  std::unordered_multimap<size_t, TGraphic*> metafiles_;
  std::unordered_map<const TGraphic*, size_t> metafileHashes_;
};

}  // namespace kuv
