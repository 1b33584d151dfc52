#pragma once
// The settings registry: keys of named text values or one raw text, kept at
// three levels (0 application, 1 group, 2 user). Out texts are handed over
// with one reference the caller owns.
#include <cstdint>

#include "platform/core/istream.h"
#include "server/common/objects/com_string.h"

namespace kuv {

struct IRegistry : IInterface {
  static constexpr TGUID IID{0xE0D7AF5F, 0x8BE6, 0x485E, {0xB8, 0x6B, 0x81, 0xEB, 0x29, 0x0B, 0xE5, 0xC1}};
  virtual void OpenKey(int32_t level, const char* key) = 0;
  virtual void ClearValues() = 0;
  virtual void SetData(IString* value) = 0;  // the key's whole data text
  virtual void GetData(IString** value) = 0;
  virtual void WriteValue(const char* name, IString* value) = 0;
  virtual void ReadValue(const char* name, IString** value) = 0;
  virtual bool ValueExists(const char* name) = 0;
  virtual void CloseKey(bool save) = 0;
  virtual void GetKeyName(IString** value) = 0;
  virtual void GetAppName(IString** value) = 0;
  virtual void GetUser(IString** value) = 0;
  virtual void GetGroup(IString** value) = 0;
  virtual void SaveToStream(IStream* stream) = 0;
  virtual void LoadFromStream(IStream* stream) = 0;
  virtual void SetUser(const char* name) = 0;
  virtual void SetGroup(const char* name) = 0;
  virtual void GetRoot(IInterface** root) = 0;
  virtual void CreateChild(IRegistry** child) = 0;
  // The version stamp of the open key's level; empty where the store keeps none.
  virtual void GetVersion(IString** value) = 0;
};

}  // namespace kuv
