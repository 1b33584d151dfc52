#pragma once
// Access lists: the grantable items of one form or object class, seen by
// every module through the interfaces below. The order of the operations is
// fixed: lists cross module boundaries.
#include <cstdint>
#include <string>

#include "platform/core/interface.h"
#include "server/common/objects/com_string.h"

namespace kuv {

// One entry. Kind 1 and a non-empty Pointer mark entries that are neither
// indexed by key nor part of the checksum.
struct TAccessRec {
  uint16_t Number = 0;
  uint8_t Kind = 0;
  uint8_t Marked = 0;
  std::string Caption;
  std::string Key;
  std::string Action;  // "pointer&" + key: shows the entry of that key
  std::string Category;
  uint8_t Granted = 0;  // never stored
  std::string ParentKey;
  std::string KeyPrefix;
  std::string Note;  // never stored
  std::string Text1;
  std::string Text2;
  std::string Condition;  // an option that must be on for the item
  std::string Text3;
  std::string Option;  // an option that can switch the item off; empty: "qorba"
  uint8_t KeyKind = 0;
  uint8_t Level = 0;
  std::string Pointer;

  bool operator==(const TAccessRec&) const = default;
};

// Text operations hand out the item's single IString with its text replaced:
// take the text before asking the item (or its list) for the next one.
struct IAccessItem : IInterface {
  static constexpr TGUID IID{0xC9492D46, 0xC877, 0x4B12, {0x91, 0xD5, 0xFB, 0xB4, 0x43, 0x7F, 0xFE, 0x98}};
  virtual void Caption(IString** out) = 0;
  virtual void Key(IString** out) = 0;
  virtual void Action(IString** out) = 0;
  virtual uint8_t Kind() = 0;
  virtual uint8_t Marked() = 0;
  virtual uint32_t Number() = 0;
  virtual void Category(IString** out) = 0;
  virtual uint8_t Granted() = 0;
  virtual void ParentKey(IString** out) = 0;
  virtual void KeyPrefix(IString** out) = 0;
  virtual void Note(IString** out) = 0;
  virtual void Text1(IString** out) = 0;
  virtual void Text2(IString** out) = 0;
  virtual void Condition(IString** out) = 0;
  virtual void Text3(IString** out) = 0;
  virtual void Option(IString** out) = 0;
  virtual uint8_t KeyKind() = 0;
  virtual uint8_t Level() = 0;
  virtual void Pointer(IString** out) = 0;
};

// A list hands out its single item object, re-pointed by every item request.
struct IAccessList : IInterface {
  static constexpr TGUID IID{0x2A149DA2, 0xBFF5, 0x43A4, {0x97, 0x9F, 0x74, 0x7A, 0x8E, 0x38, 0xD2, 0x8B}};
  virtual int32_t Count() = 0;
  // index from 0 to Count() - 1; others raise "List index out of bounds (i)".
  virtual void Item(int32_t index, IAccessItem** out) = 0;
  // nil when absent.
  virtual void ItemByKey(const char* key, IAccessItem** out) = 0;
  virtual int32_t Checksum() = 0;
  // values: one per line.
  virtual void FilterByCategory(const char* values, IAccessList** out) = 0;
  virtual void FilterByKind(uint8_t kind, IAccessList** out) = 0;
  virtual void FilterByKeyPrefix(const char* text, IAccessList** out) = 0;
  virtual void FilterByText1(const char* text, IAccessList** out) = 0;
  virtual void FilterByText2(const char* text, IAccessList** out) = 0;
};

struct INamedAccessList : IAccessList {
  static constexpr TGUID IID{0x35B1DEF9, 0x8DD9, 0x4D50, {0x85, 0xE4, 0xC9, 0x6B, 0x5A, 0x75, 0xAB, 0x56}};
  virtual void Name(IString** out) = 0;
};

// Every field of an item (Granted and Note included).
TAccessRec AccessRecOf(IAccessItem& item);
// The item at index, as a record.
TAccessRec AccessRecAt(IAccessList& list, int32_t index);
// The name of a list that has one; empty otherwise.
std::string AccessListName(IAccessList& list);

// 1 when the name part of an action (the text before a first "&", and of that
// the part after a first ",") starts with "#", 2 when that part is empty, else 0.
uint8_t KeyKind(const std::string& action);

}  // namespace kuv
