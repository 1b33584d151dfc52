#pragma once
// TFillDupCheck: keeps a fill from appending a row whose value in a
// no-duplicates field the target already held when the fill began. The
// target's values are taken once, as texts; rows the fill itself appends do
// not join them, so two equal rows of one fill both enter. A text that is an
// integer written the platform's way (no sign but "-", no leading zeros) is
// kept as that integer: such texts are equal exactly when their integers
// are, and a numeric value then needs no text at all. Flat sets hold both
// kinds, so looking one up costs no allocation.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/flat_index.h"
#include "platform/core/flat_integer_set.h"
#include "platform/values/variant.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

class TFillDupCheck {
 public:
  // Reads the target field's values (walking the target from its first record).
  TFillDupCheck(int32_t targetIndex, TkuvRecordset& target);
  int32_t TargetIndex() const { return targetIndex_; }
  // Whether a row whose field holds value may be appended: a null only when
  // the target held none, any other value when its text is new.
  bool Accepts(const Variant& value) const;

 private:
  // A value's text, or the integer it writes.
  struct TKey {
    bool IsInteger = false;
    int64_t Integer = 0;
    std::string Text;
  };
  static TKey KeyOf(const Variant& value);
  static TKey KeyOfText(std::string text);
  void Add(TKey key);
  bool Contains(const TKey& key) const;

  TFlatIntegerSet integers_;
  std::vector<std::string> texts_;
  std::vector<size_t> hashes_;  // of texts_, compared before the texts
  TFlatIndex textIndex_;
  int32_t targetIndex_;
  bool targetHasNull_ = false;
};

}  // namespace kuv
