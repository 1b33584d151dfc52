#pragma once
// TMDSession: what one compilation and its sub-queries share: the
// translation of expressions into column names, a counter and a name set,
// and the bracket of a build. Translations are kept from one build to the
// next unless the session resets on the end of the outermost build.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_names.h"
#include "server/common/hash/hash_list.h"
#include "server/common/hash/object.h"

namespace kuv::MDModel {

class TMDSession;
class TMDUniverse;

// A processor using a session: told when the session ends a build and when
// the session goes away.
class TMDSessionProcessor {
 public:
  virtual ~TMDSessionProcessor() = default;
  virtual void ResetPlan() = 0;
  // Detaches the processor (it calls RemoveProcessor).
  virtual void SetSession(TMDSession* session) = 0;
};

class TNameTranslation : public TObject {
 public:
  explicit TNameTranslation(std::string name) : Name(std::move(name)) {}
  std::string Name;
};

class TMDSession {
 public:
  TMDSession(TMDUniverse* universe, bool resetOnEnd);
  // Detaches every processor first.
  ~TMDSession();
  TMDSession(const TMDSession&) = delete;
  TMDSession& operator=(const TMDSession&) = delete;

  void BeginBuild();
  // At the end of the outermost build: the processors reset their plans, the
  // universe is purged and (with reset on end) the names are forgotten. An
  // EndBuild without a build does nothing.
  void EndBuild();
  bool Busy() const { return BusyCount > 0; }
  // Forgets the translated names and the reserved ones.
  void ForgetNames();
  int32_t NextNumber() { return Counter++; }
  // False when the name was reserved before.
  bool ReserveName(std::string_view name);
  void AddProcessor(TMDSessionProcessor* processor);
  void RemoveProcessor(TMDSessionProcessor* processor);

  TMDUniverse* Universe;
  THashList Translations;  // upper-cased expression -> TNameTranslation (owned)
  THashList UsedNames;
  int32_t BusyCount = 0;
  int32_t Counter = 0;
  std::vector<TMDSessionProcessor*> Processors;
  THashList NameSet;
  TStringList BuildNames;
  bool ResetOnEnd;
};

}  // namespace kuv::MDModel
