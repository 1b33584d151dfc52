#pragma once
// Validation modules: shared objects "vlib<library>.so" in the program
// folder, made through the object runtime, whose one object validates a
// field's value by function name. The field information handed to a module
// (72 bytes, little-endian):
//
//   offset  width  content
//   0       64     field name, 8-bit characters, zero-terminated
//   64      4      size of the field (signed 32-bit)
//   68      1      type letter of the field
//   69      3      not set
#include <cstdint>
#include <string>

#include "platform/core/exception.h"
#include "platform/core/interface.h"
#include "server/common/objects/com_string.h"

namespace kuv {

#pragma pack(push, 1)
struct TValidationFieldInfo {
  char Name[64];
  int32_t Size;
  char TypeLetter;
  uint8_t NotSet[3];
};
#pragma pack(pop)
static_assert(sizeof(TValidationFieldInfo) == 72);

// The name cut to 63 characters and zero-terminated; the rest zero.
TValidationFieldInfo MakeValidationFieldInfo(const std::string& name, int32_t size, char typeLetter);

inline constexpr TGUID CLSID_ValidationModule{0x8181811D, 0x9274, 0x5623, {0xD5, 0x55, 0x77, 0x61, 0x52, 0x43, 0x05, 0x97}};

struct IValidationModule : IInterface {
  static constexpr TGUID IID = CLSID_ValidationModule;
  // True when the value is valid; otherwise *errorText may receive a
  // reference to the refusal's text.
  virtual bool Validate(const char* functionName, const TValidationFieldInfo* field, IString** errorText,
                        const char* arguments) = 0;
};

// A validation function refused the value.
class EValidationError : public Exception {
 public:
  using Exception::Exception;
};

// head is "library.function". Raises "Não foi possível localizar função de
// validação" when the library name is not letters, digits and "_" or its
// module has no object; EValidationError with the module's text when the
// value is refused, the silent abort when that text is empty.
void CallValidationModule(const std::string& head, const TValidationFieldInfo& field, const std::string& arguments);

}  // namespace kuv
