/*
 * Keeps registry values in one map whose string keys join level, key and name, so a test can fill
 * and inspect it directly. Code under test opens a key, which sets the prefix for the reads,
 * writes and clears that follow; Put names its level and key itself and ignores the open one.
 */
#pragma once
// Tests only: a settings registry held in memory.
#include <map>
#include <string>

#include "platform/core/exception.h"
#include "server/common/objects/com_object.h"
#include "server/common/objects/com_string.h"
#include "server/common/objects/registry.h"

namespace kuv::test {

// Values by level, key and name; GetVersion answers nothing. Reading can be
// made to fail as a corrupted cache does.
class TMemoryRegistry : public TInterfacedObject, public IRegistry {
 public:
  KUV_INTERFACED(TMemoryRegistry, IRegistry)
  std::map<std::string, std::string> Values;  // "level|key|name"
  // While set, OpenKey throws before it touches open_, so the previous prefix stays.
  bool Corrupted = false;

  void Put(int32_t level, const std::string& key, const std::string& name, const std::string& value) {
    Values[std::to_string(level) + "|" + key + "|" + name] = value;
  }
  void OpenKey(int32_t level, const char* key) override {
    if (Corrupted) throw Exception("cache ilegivel");
    // OpenKey(1, "a") gives the prefix "1|a|"; the closing bar keeps key a from matching key ab.
    open_ = std::to_string(level) + "|" + key + "|";
  }
  void ClearValues() override {
    // Before the first OpenKey the prefix is empty and every entry matches.
    std::erase_if(Values, [&](const auto& entry) { return entry.first.rfind(open_, 0) == 0; });
  }
  void SetData(IString*) override {}
  void GetData(IString**) override {}
  void WriteValue(const char* name, IString* value) override { Values[open_ + name] = IStringToStr(value); }
  void ReadValue(const char* name, IString** value) override {
    *value = StrToIString(Values[open_ + name]).Detach();
  }
  bool ValueExists(const char* name) override { return Values.count(open_ + name) != 0; }
  void CloseKey(bool) override {}
  void GetKeyName(IString**) override {}
  void GetAppName(IString**) override {}
  void GetUser(IString**) override {}
  void GetGroup(IString**) override {}
  void SaveToStream(IStream*) override {}
  void LoadFromStream(IStream*) override {}
  void SetUser(const char*) override {}
  void SetGroup(const char*) override {}
  void GetRoot(IInterface**) override {}
  void CreateChild(IRegistry**) override {}
  void GetVersion(IString**) override {}

 private:
  std::string open_;
};

}  // namespace kuv::test
