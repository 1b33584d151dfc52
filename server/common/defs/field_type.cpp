#include "server/common/defs/field_type.h"

#include <iterator>

#include "platform/text/ansi_case.h"

namespace kuv {

TFieldType FieldTypeOf(char dataType, uint16_t size, uint8_t decimals) {
  switch (dataType) {
    case kTypeAutoInc:
    case kTypeNumber: return decimals == 0 ? TFieldType::ftInteger : TFieldType::ftFloat;
    case kTypeText: return size > 0 ? TFieldType::ftString : TFieldType::ftMemo;
    case kTypeBoolean: return TFieldType::ftBoolean;
    case kTypeDate: return TFieldType::ftDate;
    case kTypeTime: return TFieldType::ftTime;
    case kTypeDateTime: return TFieldType::ftDateTime;
    case kTypeMoney: return TFieldType::ftCurrency;
    case kTypeBlob:
    case kTypeRecord: return TFieldType::ftBlob;
    default: return TFieldType::ftUnknown;
  }
}

int StorageSizeOf(char dataType, uint16_t size, uint8_t decimals) {
  switch (dataType) {
    case kTypeAutoInc:
    case kTypeNumber: return decimals == 0 ? 4 : 8;
    case kTypeText: return size > 0 ? size + 1 : 0;  // a memo keeps its text elsewhere
    case kTypeBoolean: return 2;
    case kTypeDate:
    case kTypeTime:
    case kTypeDateTime:
    case kTypeMoney: return 8;
    default: return size;
  }
}

namespace {

constexpr std::string_view kFieldTypeNames[] = {
    "ftUnknown",  "ftString",     "ftSmallint",  "ftInteger",    "ftWord",     "ftBoolean",    "ftFloat",
    "ftCurrency", "ftBCD",        "ftDate",      "ftTime",       "ftDateTime", "ftBytes",      "ftVarBytes",
    "ftAutoInc",  "ftBlob",       "ftMemo",      "ftGraphic",    "ftFmtMemo",  "ftParadoxOle", "ftDBaseOle",
    "ftTypedBinary", "ftCursor",  "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",        "ftArray",
    "ftReference", "ftDataSet",   "ftOraBlob",   "ftOraClob",    "ftVariant",  "ftInterface",  "ftIDispatch",
    "ftGuid",     "ftTimeStamp",  "ftFMTBcd"};

}  // namespace

std::string_view FieldTypeName(int fieldType) {
  constexpr int count = static_cast<int>(std::size(kFieldTypeNames));
  return fieldType >= 0 && fieldType < count ? kFieldTypeNames[fieldType] : std::string_view();
}

int FieldTypeByName(std::string_view name) {
  for (size_t i = 0; i < std::size(kFieldTypeNames); ++i)
    if (SameTextAscii(kFieldTypeNames[i], name)) return static_cast<int>(i);
  return -1;
}

}  // namespace kuv
