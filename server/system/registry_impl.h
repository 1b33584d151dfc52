#pragma once
// TkuvRegistryImpl: the settings registry kept in the host's user
// configuration store. Every key is one entry named by its upper-cased path;
// each level has a version entry re-stamped whenever a key of it is saved.
// One registry serves one method call: every open reads the store again.
#include <cstdint>
#include <string>

#include "server/common/objects/registry.h"
#include "server/common/security/value_holder.h"

namespace kuv {

class TkuvRegistryImpl : public TInterfacedObject, public IRegistry {
 public:
  TkuvRegistryImpl(std::string context, std::string userName, std::string groupName);
  KUV_INTERFACED(TkuvRegistryImpl, IRegistry)

  void OpenKey(int32_t level, const char* key) override;
  void ClearValues() override;
  void SetData(IString* value) override;
  void GetData(IString** value) override;
  void WriteValue(const char* name, IString* value) override;
  void ReadValue(const char* name, IString** value) override;
  bool ValueExists(const char* name) override;
  void CloseKey(bool save) override;
  void GetKeyName(IString** value) override;
  void GetAppName(IString** value) override;
  void GetUser(IString** value) override;
  void GetGroup(IString** value) override;
  void SaveToStream(IStream* stream) override;
  void LoadFromStream(IStream* stream) override;
  void SetUser(const char* name) override;
  void SetGroup(const char* name) override;
  void GetRoot(IInterface** root) override;
  void CreateChild(IRegistry** child) override;
  void GetVersion(IString** value) override;

  static std::string VersionKey(int32_t level);
  // The current local date and time as a day count, "." as decimal separator.
  static std::string NowStamp();
 protected:
  // Read and write one entry of the store through the current call's default
  // data source; an empty text deletes the entry, a missing one reads empty.
  // A client outside the server reaches the same transactions remotely.
  virtual void Load(const std::string& path, std::string& text, int32_t& type);
  virtual void Store(const std::string& path, const std::string& text, int32_t type);

 private:
  std::string KeyPathOf(int32_t level, const std::string& key) const;
  void CheckNoKeyOpen() const;

  int32_t RawMode = 0;
  std::string Context;
  int32_t Level = 0;
  std::string KeyPath;
  std::string Version;
  TkuvValueHolder KeyValues;
  std::string RawText;
  std::string GroupName, UserName;
};

}  // namespace kuv
