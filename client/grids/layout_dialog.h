#pragma once
// The screen and column customisation dialog of the data grid: an object
// of the outside module "orvadel.dll" made through the object runtime, whose
// class id is also the id of its interface. It writes the layout into the
// registry under the transaction's key and the suffix; a true answer means
// the layout changed.
#include <cstdint>

#include "platform/core/interface.h"

namespace kuv {

struct IRegistry;
struct IStream;
struct IString;

inline constexpr const char* kLayoutDialogModule = "orvadel.dll";

struct IGridLayoutDialog : IInterface {
  static constexpr TGUID IID{0xCA1BB9FE, 0x42E4, 0x4D47, {0x9F, 0x94, 0x96, 0x00, 0x58, 0xCA, 0x50, 0x6D}};
  // The key suffix, the transaction, the schema kind (bit 7 clear), the
  // registry, a field name, a structure stream, 0, the store-structure flag,
  // compact mode, a list the dialog may fill (lines), three unused values
  // and a mode byte.
  virtual bool Execute(const char* suffix, const char* transaction, int32_t kind, IRegistry* registry,
                       const char* fieldName, IStream* structure, int32_t zero, bool storeStructure, bool compact,
                       IString* list, IInterface* unused1, IInterface* unused2, IInterface* unused3, uint8_t mode) = 0;
};

}  // namespace kuv
