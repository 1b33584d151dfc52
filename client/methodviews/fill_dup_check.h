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
#include "platform/data/field.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

class TFillDupCheck {
 public:
  // Reads the target field's values (walking the target from its first record).
  TFillDupCheck(TField& sourceField, int32_t targetIndex, TkuvRecordset& target);
  // Whether the source field's current value may be appended: a null only
  // when the target held none, any other value when its text is new.
  bool Accepts() const;

 private:
  void Add(std::string text);
  bool Contains(const std::string& text) const;

  std::vector<std::string> texts_;
  TFlatIndex index_;
  TField& source_;
  bool targetHasNull_ = false;
};

// The text a value of a recordset field compares by: the stored text for A,
// I and R fields without a size, else the stored value as text.
std::string DupCheckText(TkuvRecordset& recordset, int32_t position);

}  // namespace kuv
