#pragma once
// TFillDupCheck: keeps a fill from appending a row whose value in a
// no-duplicates field the target already held when the fill began. The
// target's values are taken once, as texts; rows the fill itself appends do
// not join them, so two equal rows of one fill both enter. A flat index finds
// them, so looking one up costs no allocation.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/flat_index.h"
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
  void Add(std::string text);
  bool Contains(const std::string& text) const;
  bool Matches(uint32_t position, size_t hash, const std::string& text) const {
    return hashes_[position] == hash && texts_[position] == text;
  }

  std::vector<std::string> texts_;
  std::vector<size_t> hashes_;  // of texts_, compared before the texts
  TFlatIndex index_;
  int32_t targetIndex_;
  bool targetHasNull_ = false;
};

// The text a value of a recordset field compares by: the stored text for A,
// I and R fields without a size, else the stored value as text.
std::string DupCheckText(TkuvRecordset& recordset, int32_t position);

}  // namespace kuv
