#pragma once
// TkuvRegistryImpl: the settings registry kept in the host's user
// configuration store. Every key is one entry named by its upper-cased path;
// each level has a version entry re-stamped whenever a key of it is saved.
// One registry serves one method call: every open reads the store again.
//
// A key lives in the area of the registry's user and group at its level
// (level 0 the application's, 1 the group's, 2 the user's), under the
// registry's context: "context\key" is its area key.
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

  // One stored key: its text, its kind (0 values, 1 raw text) and the
  // version stamp of its level.
  struct TStoredKey {
    std::string Text;
    int32_t Type = 0;
    std::string Version;
  };
  // Read and write one key of the area through the current call's default
  // data source; writing re-stamps the level, an empty text deletes the key
  // and a missing one reads empty. A client outside the server reaches the
  // same store through the server's methods.
  virtual TStoredKey ReadAreaKey(int32_t level, const std::string& areaKey);
  virtual void WriteAreaKey(int32_t level, const std::string& areaKey, const std::string& text, int32_t type);

 private:
  // The store's name of an area key: the level, the user's or group's area, the key.
  std::string AreaPath(int32_t level, const std::string& areaKey) const;
  void CheckNoKeyOpen() const;

  int32_t RawMode = 0;
  std::string Context;
  int32_t Level = 0;
  std::string AreaKey;
  std::string KeyPath;
  std::string Version;
  TkuvValueHolder KeyValues;
  std::string RawText;
  std::string GroupName, UserName;
};

}  // namespace kuv
