/*
 * Keeps one lookup's filter state under a registry key built from the frame key and the data
 * field; the reader and both writers get it from LookupFilterKey, so they meet at the same place.
 * The writers touch separate values, so saving a filter leaves the AutoFilter switch as it was.
 */
#include "client/lookups/lookup_filter_settings.h"

#include "platform/config/registry.h"
#include "platform/values/number_format.h"

namespace kuv {

std::string LookupFilterKey(const std::string& frameKey, const std::string& dataField) {
  return frameKey + "\\FILTERS\\" + dataField;
}

TLookupFilterSettings ReadLookupFilterSettings(const std::string& frameKey, const std::string& dataField) {
  TLookupFilterSettings settings;
  TRegistry registry;
  if (!registry.OpenKeyReadOnly(LookupFilterKey(frameKey, dataField))) return settings;
  settings.AutoFilter = registry.ReadString("AutoFilter") == "1";
  if (registry.GetDataType("FilterData") == TRegDataType::Binary) settings.FilterData = registry.ReadBinaryData("FilterData");
  // A value of another type keeps the default -1, and text such as "abc" gives -1 too.
  if (registry.GetDataType("FilterDataVersion") == TRegDataType::String)
    settings.FilterDataVersion = StrToIntDef(registry.ReadString("FilterDataVersion"), -1);
  return settings;
}

void WriteLookupAutoFilter(const std::string& frameKey, const std::string& dataField, bool autoFilter) {
  TRegistry registry;
  registry.OpenKey(LookupFilterKey(frameKey, dataField), true);
  registry.WriteString("AutoFilter", autoFilter ? "1" : "0");
}

void WriteLookupFilterData(const std::string& frameKey, const std::string& dataField, const std::string& data,
                           int32_t version) {
  TRegistry registry;
  registry.OpenKey(LookupFilterKey(frameKey, dataField), true);
  registry.WriteBinaryData("FilterData", data);
  // Stored as text because the reader skips a version of any other type.
  registry.WriteString("FilterDataVersion", std::to_string(version));
}

}  // namespace kuv
