#pragma once
// The screen-customisation dialog of method frames: an object of the module
// "orvadel" made through the object runtime. Its class id is also the id of
// its interface. A true answer means the customisation changed.
#include <cstdint>

#include "platform/core/interface.h"

namespace kuv {

struct IRegistry;
struct IStream;

inline constexpr const char* kCustomizeDialogModule = "orvadel";

struct ICustomizeDialog : IInterface {
  static constexpr TGUID IID{0xCA1BB9FE, 0x42E4, 0x4D47, {0x9F, 0x94, 0x96, 0x00, 0x58, 0xCA, 0x50, 0x6D}};
  // Arguments in the frame's order: the customisation key, the transaction,
  // a zero flag, two empty values, the further key text, the name=value
  // lines of the frame, compact mode, custom mode, 0, the definitions (custom
  // mode only), the field to start on, the registry and the definition kind.
  virtual bool Execute(const char* key, const char* transaction, int32_t flag, const char* empty1, const char* empty2,
                       const char* furtherKey, const char* values, bool compact, bool customMode, int32_t zero,
                       IStream* definitions, const char* fieldName, IRegistry* registry, int32_t kind) = 0;
};

}  // namespace kuv
