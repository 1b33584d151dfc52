#pragma once
// The host's side of the broker bridge: the server context of each request,
// installed in the calling thread while the request runs, and the routines
// the libraries bind to by name among the host program's exports.
#include <string>

#include "server/common/entry/caller_calls.h"
#include "server/common/entry/definition_writers.h"
#include "server/common/entry/server_context.h"

namespace kuv {

class THostRequest;

struct THostLogOptions {
  int32_t LinePrefix = 0;
  int32_t LogLevel = 0;
  int32_t LogMode = 0;
};

class THostServerContext : public TInterfacedObject,
                           public IkuvServerContext,
                           public IkuvCallerCalls,
                           public IkuvDefinitionWriters {
 public:
  THostServerContext(THostRequest& request, THostLogOptions log) : request_(request), log_(log) {}
  KUV_INTERFACED(THostServerContext, IkuvServerContext, IkuvCallerCalls, IkuvDefinitionWriters)

  std::string MethodName() override;
  std::string UserName() override;
  // Runs another method or transaction on this thread, as a request made by
  // this one: the parameters are a recordset stream (its first record, and
  // the data-source tag), the result a recordset stream (kind 1 rows, 3 no
  // rows) or the error text (kind 2).
  void Execute(const std::string& method, const std::string& contextText, IStream* params, IntfPtr<IStream>& result,
               uint8_t& kind) override;
  // The requests body makes on this thread are checked as the caller's own.
  void CallForCaller(const std::function<void()>& body) override;
  // The requests made from now on carry the definition's writer (definition_writers.h).
  void EnterDefinition(const std::string& writerGroup) override;
  void LeaveDefinition(const std::string& writerGroup) override;
  int32_t LinePrefix() override { return log_.LinePrefix; }
  int32_t LogLevel() override { return log_.LogLevel; }
  int32_t LogMode() override { return log_.LogMode; }

 private:
  THostRequest& request_;
  THostLogOptions log_;
};

// Installs a context in the calling thread for one scope, restoring the one before.
class TServerContextScope {
 public:
  explicit TServerContextScope(IkuvServerContext* context);
  ~TServerContextScope();
  TServerContextScope(const TServerContextScope&) = delete;
  TServerContextScope& operator=(const TServerContextScope&) = delete;

 private:
  IntfPtr<IkuvServerContext> previous_;
};

}  // namespace kuv
