#pragma once
// TGmValueList: the named-value list of every page record, a variant tag
// bag with typed accessors. Forms in the bag:
//
//   accessor          variant type   bytes
//   boolean           11             2
//   integer           3              4, signed
//   extended          5 (double)     8: the 80-bit value narrowed to a double
//   string            256            32-bit length + bytes
//   extended point    256            length 20 + X, Y as 10-byte extended values
//   extended rect     256            length 40 + Left, Top, Right, Bottom likewise
//   integer point     256            as an extended point
//
// Each getter answers its default when the name is absent; a point or
// rectangle getter also when the stored text is empty, and otherwise takes
// exactly 20 or 40 bytes (a shorter text raises "Invalid point value").
#include <string>
#include <string_view>

#include "reports/rendering/pages/gm_units.h"
#include "server/common/streams/variant_tag_bag.h"

namespace kuv {

class TGmValueList : public TkuvVariantTagBag {
 public:
  void SetBoolean(std::string_view name, bool value) { SetValue(name, Variant(value)); }
  bool GetBoolean(std::string_view name, bool def) const;
  void SetInteger(std::string_view name, int32_t value) { SetValue(name, Variant(value)); }
  int32_t GetInteger(std::string_view name, int32_t def) const;
  void SetExtended(std::string_view name, Extended value) { SetValue(name, Variant(double(value))); }
  Extended GetExtended(std::string_view name, Extended def) const;
  void SetString(std::string_view name, std::string_view value) { SetValue(name, Variant(value)); }
  std::string GetString(std::string_view name, std::string_view def) const;
  void SetExtPoint(std::string_view name, TGmExtPoint value);
  TGmExtPoint GetExtPoint(std::string_view name, TGmExtPoint def) const;
  void SetExtRect(std::string_view name, const TGmExtRect& value);
  TGmExtRect GetExtRect(std::string_view name, const TGmExtRect& def) const;
  void SetIntPoint(std::string_view name, TPoint value) { SetExtPoint(name, {Extended(value.X), Extended(value.Y)}); }

 private:
  // The raw bytes under name: empty when absent or empty.
  std::string Raw(std::string_view name, size_t size) const;
};

}  // namespace kuv
