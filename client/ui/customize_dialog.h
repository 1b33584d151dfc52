#pragma once
// The screen and column customisation dialog: an object of the outside
// module "orvadel.dll" made through the object runtime, whose class id is
// also the id of its interface. Method frames and data grids both open it,
// through this one operation and argument order. The dialog writes what the
// user changed into the registry under the transaction's key and the key
// given; a true answer means something changed.
#include <cstdint>

#include "platform/core/interface.h"

namespace kuv {

struct IRegistry;
struct IStream;
struct IString;

inline constexpr const char* kCustomizeDialogModule = "orvadel.dll";

// The mode byte: a designer edits the definitions handed over in the
// structure stream (a method frame's custom mode).
inline constexpr uint8_t kCustomizeNormal = 0, kCustomizeDefinitions = 1;

struct ICustomizeDialog : IInterface {
  static constexpr TGUID IID{0xCA1BB9FE, 0x42E4, 0x4D47, {0x9F, 0x94, 0x96, 0x00, 0x58, 0xCA, 0x50, 0x6D}};
  // key: the key below the transaction's (a grid's suffix, a frame's
  // customisation key); kind: the definitions' kind with bit 7 clear (0
  // result fields, 1 parameters); fieldName: the field to start on;
  // structure: definitions to edit, or none; zero: 0; storeStructure: the
  // layout keeps the structure; lines: name=value lines of the caller (a
  // frame's values; a grid hands an empty list the dialog may fill), or
  // none; furtherKey: a frame's further key text, or none; two unused
  // values; mode: kCustomizeNormal or kCustomizeDefinitions.
  virtual bool Execute(const char* key, const char* transaction, int32_t kind, IRegistry* registry,
                       const char* fieldName, IStream* structure, int32_t zero, bool storeStructure, bool compact,
                       IString* lines, IString* furtherKey, IInterface* unused1, IInterface* unused2,
                       uint8_t mode) = 0;
};

}  // namespace kuv
