#include "server/common/defs/field_type.h"

#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

struct TFieldTypeName {
  std::string_view Name;
  TFieldType Type;
};

constexpr TFieldTypeName kFieldTypeNames[] = {
    {"ftUnknown", TFieldType::ftUnknown},   {"ftString", TFieldType::ftString},
    {"ftSmallint", TFieldType::ftSmallint}, {"ftInteger", TFieldType::ftInteger},
    {"ftWord", TFieldType::ftWord},         {"ftBoolean", TFieldType::ftBoolean},
    {"ftFloat", TFieldType::ftFloat},       {"ftCurrency", TFieldType::ftCurrency},
    {"ftBCD", TFieldType::ftBCD},           {"ftDate", TFieldType::ftDate},
    {"ftTime", TFieldType::ftTime},         {"ftDateTime", TFieldType::ftDateTime},
    {"ftBytes", TFieldType::ftBytes},       {"ftVarBytes", TFieldType::ftVarBytes},
    {"ftAutoInc", TFieldType::ftAutoInc},   {"ftBlob", TFieldType::ftBlob},
    {"ftMemo", TFieldType::ftMemo},         {"ftWideString", TFieldType::ftWideString},
    {"ftReference", TFieldType::ftReference}, {"ftDataSet", TFieldType::ftDataSet},
    {"ftOraBlob", TFieldType::ftOraBlob},   {"ftOraClob", TFieldType::ftOraClob},
};

}  // namespace

int FieldTypeByName(std::string_view name) {
  for (const auto& entry : kFieldTypeNames)
    if (SameTextAscii(entry.Name, name)) return static_cast<int>(entry.Type);
  return -1;
}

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

}  // namespace kuv
