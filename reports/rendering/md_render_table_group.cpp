#include "reports/rendering/md_render_table_group.h"

#include <algorithm>

#include "platform/text/ansi_case.h"

namespace kuv::Reports {

namespace {

std::vector<Variant> CurrentValues(const std::vector<TField*>& fields) {
  std::vector<Variant> values;
  values.reserve(fields.size());
  for (TField* field : fields) values.push_back(field->AsVariant());
  return values;
}

}  // namespace

void RecordGroupValues(TRenderTableGroup& group) {
  group.KeyValues = CurrentValues(group.KeyFields);
  group.CumulativeValues = CurrentValues(group.CumulativeKeyFields);
  group.Recorded = true;
}

bool GroupChanged(TRenderTableGroup& group) {
  if (!group.Recorded)
    return !std::all_of(group.KeyFields.begin(), group.KeyFields.end(),
                        [](TField* field) { return field->AsString().empty(); });
  size_t recorded = std::min(group.KeyFields.size(), group.KeyValues.size());
  for (size_t i = 0; i < group.KeyFields.size(); ++i) {
    std::string was = i < recorded ? group.KeyValues[i].ToString() : std::string();
    if (!SameTextAscii(group.KeyFields[i]->AsString(), was)) return true;
  }
  return false;
}

}  // namespace kuv::Reports
