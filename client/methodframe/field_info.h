#pragma once
// One field's display information in a method frame, derived from the
// field's definition and adjusted by the frame's hooks. Byte members hold 0
// or 1 unless their meaning says otherwise; the member order is the one
// extension modules see.
#include <cstdint>
#include <string>

#include "server/common/hash/object.h"

namespace kuv {

struct TFieldInfo {
  uint8_t DefinedVisible = 0;   // visible flag of the definition
  uint8_t ExprVisible = 1;      // VisibleExpression at the last layout; 1 when not evaluated
  uint8_t Enabled = 1;          // EnabledExpression's result; 1 without one
  uint8_t Visible = 0;          // the field is shown
  uint8_t GroupToggle = 0;      // holds its group's expanded state; never shown
  uint8_t Required = 0;
  std::string Name;
  std::string Caption;          // a "|" is shown as a blank
  char DataType = '\0';
  int32_t Size = 0;
  int32_t Decimals = 0;
  std::string LookupName;       // a transaction, or a fixed "list:"/"prnlist:" text
  std::string LookupKeyField;
  std::string LookupDisplayField;
  std::string LookupCodeField;
  uint8_t HasLookup = 0;
  int32_t LookupWidth = 0;      // characters of the display part
  int32_t LookupCodeWidth = 0;  // characters of the code part
  std::string GroupName;
  uint8_t ReadOnly = 0;
  uint8_t Kind = 0;             // display kind (see FieldKindName)
  uint8_t GroupStyle = 0;       // 0 divider inside a page, 1 new page, 2 new wizard step
  uint8_t CustomLookup = 0;     // a lookup button beside the field
  uint8_t NoLinks = 0;
  uint8_t HasLabel = 0;
  uint8_t InlineHint = 0;       // the hint is a text block above the control
  uint8_t HintIsExpression = 0;
  uint8_t UserFlag1 = 0;        // for extension modules; never interpreted
  std::string VisibleExpression;
  std::string EnabledExpression;
  std::string Hint;
  std::string HintExpression;   // the hint after its leading "="
  int32_t Order = 0;
  uint8_t HasCustomEditor = 0;
  uint8_t UserFlag2 = 0;        // for extension modules; never interpreted
  uint8_t FixedList = 0;
  std::string Options;          // "EDITONLY", or a line "LIBNAME=" library
  std::string Mask;             // "*" makes a masked input
  uint8_t KeepCase = 0;
  std::string RecordTypeName;   // record type of an R field
};

// One entry of a frame's field list.
class TkuvField : public TObject {
 public:
  explicit TkuvField(const TFieldInfo& info) : Info(info) {}
  TFieldInfo Info;
};

}  // namespace kuv
