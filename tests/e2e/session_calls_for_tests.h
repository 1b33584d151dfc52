#pragma once
// Tests only: calls over `kuvhost serve` made in a session the test names,
// so that one test process calls as several logged-in users. A call that
// names its session goes as it is: a refused session is not logged in again.
#include <string>
#include <utility>
#include <vector>

#include "platform/values/variant.h"
#include "server/common/process/process_context_text.h"
#include "server/common/process/process_info.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/remote/session_context.h"
#include "server/common/streams/tag_bag.h"

namespace kuv::test {

using TContextTags = std::vector<std::pair<std::string, std::string>>;

// The calling process's context: that session's key, after the given tags.
inline void SetSessionContext(const std::string& key, const TContextTags& tags = {}) {
  TkuvTagBag bag;
  for (const auto& [name, value] : tags) bag.SetTag(name, value);
  TMemoryStream saved;
  if (!tags.empty()) bag.SaveToStream(saved);
  TProcessInfoStream block;
  WriteProcessContextText(block, WithSessionKey(saved.ToString(), key));
}

// A session key of the user at the address; raises the login's failure.
inline std::string LoginAt(const std::string& address, const std::string& name, const std::string& password,
                           const std::string& workstation = "PC-1") {
  SetSessionContext({});
  std::unique_ptr<TkuvClientRecordset> rows =
      KuvCall(std::string(kLoginMethod), std::vector<std::string>{"NAME", "PASSWORD", "WORKSTATION"},
              std::vector<Variant>{Variant(name), Variant(password), Variant(workstation)}, address);
  rows->First();
  return rows->GetValue("SESSIONKEY").ToString();
}

// The rows of a call made in that session (an empty key: the client's own):
// fields joined by "|", a line per row.
inline std::string RowsIn(const std::string& address, const std::string& key, const std::string& method,
                          const std::vector<std::string>& names, const std::vector<Variant>& values,
                          const TContextTags& tags = {}) {
  SetSessionContext(key, tags);
  std::unique_ptr<TkuvClientRecordset> rows = KuvCall(method, names, values, address);
  std::string text;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    for (int32_t f = 0; f < rows->FieldCount(); ++f) text += (rows->IsNull(f) ? "" : rows->GetValueByIndex(f).ToString()) + "|";
    text += "\n";
  }
  return text;
}

// The call's error text in that session ("" when it succeeds).
inline std::string ErrorIn(const std::string& address, const std::string& key, const std::string& method,
                           const std::vector<std::string>& names, const std::vector<Variant>& values,
                           const TContextTags& tags = {}) {
  try {
    RowsIn(address, key, method, names, values, tags);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace kuv::test
