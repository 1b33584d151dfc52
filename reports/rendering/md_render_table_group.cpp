/*
 * Tells whether a group begins anew at the current record, and keeps the values that the next
 * comparison needs. Fields are read live, so both functions depend on where the data set stands.
 * After a change the caller has to record the group, or the same record counts as changed again.
 */
#include "reports/rendering/md_render_table_group.h"

#include <algorithm>

#include "platform/text/ansi_case.h"

namespace kuv::Reports {

namespace {

// A missing field still adds an empty value, which keeps values and fields aligned by index.
std::vector<Variant> CurrentValues(const std::vector<TField*>& fields) {
  std::vector<Variant> values;
  values.reserve(fields.size());
  for (TField* field : fields) values.push_back(field ? field->AsVariant() : Variant());
  return values;
}

// A key whose field is missing reads as empty.
std::string KeyText(TField* field) { return field ? field->AsString() : std::string(); }

}  // namespace

void RecordGroupValues(TRenderTableGroup& group) {
  group.KeyValues = CurrentValues(group.KeyFields);
  group.CumulativeValues = CurrentValues(group.CumulativeKeyFields);
  group.Recorded = true;
}

bool GroupChanged(TRenderTableGroup& group) {
  if (!group.Recorded)
    return !std::all_of(group.KeyFields.begin(), group.KeyFields.end(),
                        [](TField* field) { return KeyText(field).empty(); });
  // The two lists may differ in length. With three key fields and one recorded value, the last two
  // fields are compared with an empty text.
  size_t recorded = std::min(group.KeyFields.size(), group.KeyValues.size());
  for (size_t i = 0; i < group.KeyFields.size(); ++i) {
    std::string was = i < recorded ? group.KeyValues[i].ToString() : std::string();
    if (!SameTextAscii(KeyText(group.KeyFields[i]), was)) return true;
  }
  return false;
}

}  // namespace kuv::Reports
