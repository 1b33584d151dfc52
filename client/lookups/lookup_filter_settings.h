#pragma once
// Where a compound lookup keeps the user's filter: the current user's
// settings registry, key <frame key>\FILTERS\<data field>:
//
// | value               | type          | meaning                                          |
// |---------------------|---------------|--------------------------------------------------|
// | "AutoFilter"        | text "0"/"1"  | apply the saved filter when the list loads       |
// | "FilterData"        | raw bytes     | the lookup's parameter recordset saved as text   |
// | "FilterDataVersion" | integer text  | version of the parameter definitions; -1 absent  |
#include <cstdint>
#include <string>

namespace kuv {

struct TLookupFilterSettings {
  bool AutoFilter = false;
  std::string FilterData;
  int32_t FilterDataVersion = -1;
};

std::string LookupFilterKey(const std::string& frameKey, const std::string& dataField);
// What the key holds; absent values read as the defaults above, and a
// version that is no number as -1.
TLookupFilterSettings ReadLookupFilterSettings(const std::string& frameKey, const std::string& dataField);
void WriteLookupAutoFilter(const std::string& frameKey, const std::string& dataField, bool autoFilter);
void WriteLookupFilterData(const std::string& frameKey, const std::string& dataField, const std::string& data,
                           int32_t version);

}  // namespace kuv
