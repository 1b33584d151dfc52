/*
 * Stores registry keys on a server: both overrides turn a level and an area key into a remote call
 * to the address given at construction. The user and group shown are read from the session's
 * identity once, in the constructor.
 */
#include "client/methodviews/client_registry.h"

#include <memory>
#include <vector>

#include "platform/values/stored_value.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/kuv_call.h"

namespace kuv {

namespace {

// Names and values pair up by position, so the value lists built in ReadAreaKey and WriteAreaKey
// must keep this order.
const std::vector<std::string> kReadKeyNames{"level", "key"};
const std::vector<std::string> kWriteKeyNames{"level", "key", "text", "type"};

}  // namespace

TkuvClientRegistry::TkuvClientRegistry(const std::string& server, const std::string& context)
    : TkuvRegistryImpl(context, "", ""), server_(server) {
  const TClientIdentity identity = ClientSessionIdentity(server_);
  SetUser(identity.User.c_str());
  SetGroup(identity.Group.c_str());
}

TkuvRegistryImpl::TStoredKey TkuvClientRegistry::ReadAreaKey(int32_t level, const std::string& areaKey) {
  const std::vector<Variant> values{Variant(level), Variant(areaKey)};
  std::unique_ptr<TkuvClientRecordset> rows = KuvCall("kuvsystem.INTFCUST.ReadKey", kReadKeyNames, values, server_);
  rows->First();
  TStoredKey key;
  // A key that is not stored gives a default TStoredKey instead of an error.
  if (rows->Eof()) return key;
  key.Text = ValueText(rows->GetValue("text"));  // a blob: its bytes
  // A null type reads as 0.
  key.Type = rows->GetValue("type").IsNull() ? 0 : rows->GetValue("type").ToInt();
  key.Version = ValueText(rows->GetValue("version"));
  return key;
}

void TkuvClientRegistry::WriteAreaKey(int32_t level, const std::string& areaKey, const std::string& text,
                                      int32_t type) {
  const std::vector<Variant> values{Variant(level), Variant(areaKey), Variant(text), Variant(type)};
  KuvCall("kuvsystem.INTFCUST.WriteKey", kWriteKeyNames, values, server_);
}

}  // namespace kuv
