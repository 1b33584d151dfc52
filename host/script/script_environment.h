#pragma once
// What a script run receives from its command: the parameters bound on it,
// the call's inputs (the fallback of a parameter the command did not bind),
// the handler of "#call", the call's user and its cancellation.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/script/cancel_token.h"
#include "host/script/script_rows.h"
#include "platform/values/variant.h"

namespace kuv {

// Parameters by name, ignoring case. A rowset parameter is a value holding an
// IkuvData (RowsValue).
class TScriptParams {
 public:
  void Set(const std::string& name, Variant value);
  const Variant* Find(const std::string& name) const;

 private:
  std::map<std::string, Variant> values_;  // by upper-case name
};

// The call's inputs, asked for a parameter the command did not bind.
class IScriptInput {
 public:
  // The input of that name (ignoring case), or nothing when the call has none.
  virtual std::optional<Variant> Value(const std::string& name) = 0;

 protected:
  ~IScriptInput() = default;
};

struct TScriptCallArgument {
  std::string Name;  // empty for a positional argument
  Variant Value;     // an IkuvData (RowsValue) for a rowset argument
};

// Runs "#call": a business transaction or a library method, by full name, in
// process. A script on the same data source that the handler runs on this
// thread shares the caller's transaction (TTransactionScope nests).
class IScriptCallHandler {
 public:
  // The method's rows; null when it returns none.
  virtual IntfPtr<IkuvData> Call(const std::string& method, const std::vector<TScriptCallArgument>& arguments) = 0;

 protected:
  ~IScriptCallHandler() = default;
};

struct TScriptEnvironment {
  TScriptParams Params;
  IScriptInput* Input = nullptr;
  IScriptCallHandler* Calls = nullptr;
  TCancelToken* Cancel = nullptr;
  std::string UserName;   // what "#user()" gives
  std::string GroupName;  // what "#group()" gives: the last element of the group path
  // The interface whose result definitions the script's answer takes (empty:
  // its own columns): a script of one select makes its rows in them at once.
  std::string AnswerDefinition;
};

// The parameter bound on the command, else the call's input of that name;
// nothing when there is neither.
std::optional<Variant> FindScriptParam(const TScriptEnvironment& environment, const std::string& name);

}  // namespace kuv
