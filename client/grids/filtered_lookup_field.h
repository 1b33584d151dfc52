#pragma once
// TFilteredLookupField: the lookup column of a field whose values come from
// a transaction filtered by what the user types. FilterParam names the
// transaction's parameter that takes the typed text.
#include <string>

#include "platform/data/field.h"

namespace kuv {

class TFilteredLookupField : public TField {
 public:
  TFilteredLookupField(TDataSet& dataSet, std::string fieldName, int32_t size, TFieldKind kind)
      : TField(dataSet, std::move(fieldName), TFieldType::ftString, size, kind) {}
  std::string FilterParam;
};

}  // namespace kuv
