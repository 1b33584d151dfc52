#pragma once
// TFillDupCheck: keeps a fill from appending a row whose value in a
// no-duplicates field the target already held when the fill began. The
// target's values are taken once, as texts; rows the fill itself appends do
// not join them, so two equal rows of one fill both enter. They are kept in
// one flat table with open addressing: short texts live in their slots, so
// a target of 10,000 rows costs no allocation per value.
#include <cstdint>
#include <string>
#include <vector>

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

  // Slots of the texts, at least twice as many as the target's rows and a
  // power of two (half of them free, so every probe ends); used_ marks the taken ones.
  std::vector<std::string> slots_;
  std::vector<bool> used_;
  TField& source_;
  bool targetHasNull_ = false;
};

// The text a value of a recordset field compares by: the stored text for A,
// I and R fields without a size, else the stored value as text.
std::string DupCheckText(TkuvRecordset& recordset, int32_t position);

}  // namespace kuv
