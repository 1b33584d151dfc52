/*
 * Ties a running request to the libraries it calls: a scope puts the request's context in a
 * per-thread slot, libraries fetch it through the exported C routines, and what they ask of it
 * goes back to the same THostRequest. Another thread finds no context until one is installed there
 * too. The context holds the request by reference, so the request must outlive its use.
 */
#include "host/host_server_context.h"

#include "host/host_request.h"
#include "host/recordset_call.h"
#include "platform/core/exception.h"
#include "platform/core/string_stream.h"
#include "server/common/objects/stream_istream_adapter.h"

namespace kuv {
namespace {
thread_local IntfPtr<IkuvServerContext> tCurrent;
}

std::string THostServerContext::MethodName() { return request_.Method(); }
std::string THostServerContext::UserName() { return request_.User(); }

// The context text is ignored; the nested call goes by request_ alone.
void THostServerContext::Execute(const std::string& method, const std::string&, IStream* params,
                                 IntfPtr<IStream>& result, uint8_t& kind) {
  TRecordsetCallResult answer = CallWithRecordsets(request_, method, params);
  kind = answer.Kind;
  // The answer's bytes are read once, and given back to the system with
  // the stream: a report's rows (megabytes) are not held again while its
  // pages are laid out.
  result = StreamToIStream(std::make_unique<TStringStream>(std::move(answer.Bytes)));
}

void THostServerContext::CallForCaller(const std::function<void()>& body) {
  // Puts back the earlier value instead of false, so a nested CallForCaller leaves the outer one's
  // setting on, also when body throws.
  struct TForCaller {
    explicit TForCaller(THostRequest& request) : request_(request), before_(request.CallsForCaller()) {
      request_.SetCallsForCaller(true);
    }
    ~TForCaller() { request_.SetCallsForCaller(before_); }
    THostRequest& request_;
    bool before_;
  } scope(request_);
  body();
}

void THostServerContext::EnterDefinition(const std::string& writerGroup) { request_.EnterDefinition(writerGroup); }

void THostServerContext::LeaveDefinition(const std::string& writerGroup) { request_.LeaveDefinition(writerGroup); }

// previous_ is saved before tCurrent changes; nested scopes must therefore end in reverse order,
// on the thread that opened them.
TServerContextScope::TServerContextScope(IkuvServerContext* context) : previous_(tCurrent) { tCurrent = context; }
TServerContextScope::~TServerContextScope() { tCurrent = previous_; }

}  // namespace kuv

// The broker-bridge routines, exported by the host program itself.
extern "C" {
__attribute__((visibility("default"))) void GetContext(kuv::IkuvServerContext** context) {
  *context = kuv::tCurrent.get();
  // The caller gets its own reference to release, or null when nothing is installed.
  if (*context) (*context)->AddRef();
}
__attribute__((visibility("default"))) void SetContext(kuv::IkuvServerContext* context) { kuv::tCurrent = context; }
__attribute__((visibility("default"))) bool GetInServerEnv() { return true; }
// The argument is ignored: GetInServerEnv answers true regardless.
__attribute__((visibility("default"))) void SetInServerEnv(bool) {}
}
