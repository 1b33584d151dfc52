#pragma once
// TRenderTableGroup: one group level of a table or of a page's header
// flows while a report renders: its key fields, the key fields of every
// group before it and its own (cumulative), the values of both recorded at
// the group's last change, its band and the index of its column item.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/data/field.h"
#include "platform/values/variant.h"

namespace kuv::Reports {

class TMDColumnFlowLayout;

class TRenderTableGroup {
 public:
  std::vector<TField*> KeyFields;
  std::vector<TField*> CumulativeKeyFields;
  std::vector<Variant> KeyValues;
  std::vector<Variant> CumulativeValues;
  // False until values are recorded or loaded.
  bool Recorded = false;
  TMDColumnFlowLayout* Band = nullptr;
  // The group's item of "cols"; -1 for a group with a band.
  int32_t ColsIndex = -1;
};

using TRenderTableGroups = std::vector<std::unique_ptr<TRenderTableGroup>>;

// Key fields may be missing (nullptr): their values are empty.
// Stores the current value of each key and cumulative key field.
void RecordGroupValues(TRenderTableGroup& group);
// Compares each key field's text with its recorded value as text, ASCII
// case-insensitively. A group never recorded has changed unless all its
// key texts are empty.
bool GroupChanged(TRenderTableGroup& group);

}  // namespace kuv::Reports
