#include "platform/controls/get_message_hook.h"

#include <algorithm>
#include <vector>

namespace kuv {

namespace {

struct TInstalledHook {
  HHOOK Handle;
  TGetMessageHook Hook;
};

thread_local std::vector<TInstalledHook> threadHooks;  // oldest first
thread_local HHOOK nextHookHandle = 1;

}  // namespace

HHOOK SetGetMessageHook(TGetMessageHook hook) {
  threadHooks.push_back({nextHookHandle, std::move(hook)});
  return nextHookHandle++;
}

bool UnhookGetMessageHook(HHOOK hook) {
  return std::erase_if(threadHooks, [hook](const TInstalledHook& h) { return h.Handle == hook; }) > 0;
}

bool CallGetMessageHooks(TMsg& msg) {
  // A hook may install or remove hooks (a drop-down closing unhooks itself):
  // run over a copy, skipping the ones removed meanwhile.
  std::vector<TInstalledHook> hooks = threadHooks;
  for (auto it = hooks.rbegin(); it != hooks.rend() && msg.Message != WM_NULL; ++it) {
    bool installed = std::any_of(threadHooks.begin(), threadHooks.end(),
                                 [&](const TInstalledHook& h) { return h.Handle == it->Handle; });
    if (installed) it->Hook(msg);
  }
  return msg.Message != WM_NULL;
}

}  // namespace kuv
