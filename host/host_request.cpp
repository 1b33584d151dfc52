/*
 * Sets up the requests the host runs and answers the lookups their scripts make. An outer request
 * owns its cancellation token and failed statements; a nested one points at the outer's, so the
 * outer must outlive it. Environment gives a script run the request itself as input, and names
 * then come back to Value, which tries the parameters, the tags and last the set of all parameter
 * records.
 */
#include "host/host_request.h"

#include <algorithm>

#include "host/host.h"
#include "host/host_output.h"
#include "host/script/script_rows.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"

namespace kuv {

THostRequest::THostRequest(THost& host, std::string method, THostValues params, std::string user,
                           std::string dataSource)
    : host_(host),
      method_(std::move(method)),
      params_(std::move(params)),
      user_(std::move(user)),
      data_source_(std::move(dataSource)),
      cancel_(&own_cancel_),
      failed_statements_(&own_failed_statements_) {}

// Tags, later records and the request number start fresh. The definition writers are a copy, so
// what the nested request enters or leaves does not touch the outer's list.
THostRequest::THostRequest(THostRequest& outer, std::string method, THostValues params)
    : host_(outer.host_),
      method_(std::move(method)),
      params_(std::move(params)),
      user_(outer.user_),
      group_(outer.group_),
      data_source_(outer.data_source_),
      cancel_(outer.cancel_),
      failed_statements_(outer.failed_statements_),
      task_(outer.task_),
      session_(outer.session_),
      nested_(true),
      for_caller_(outer.calls_for_caller_),
      definition_writers_(outer.definition_writers_),
      context_text_(outer.context_text_) {}

void THostRequest::LeaveDefinition(const std::string& writerGroup) {
  const auto entered = std::find(definition_writers_.rbegin(), definition_writers_.rend(), writerGroup);
  // The last entry of the group goes: leaving A from A, B, A gives A, B. A reverse iterator's
  // base() lies one past its element, hence the step by next.
  if (entered != definition_writers_.rend()) definition_writers_.erase(std::next(entered).base());
}

TScriptEnvironment THostRequest::Environment() {
  TScriptEnvironment env;
  env.Input = this;
  env.Calls = &host_;
  env.Cancel = cancel_;
  env.UserName = user_;
  env.GroupName = group_;
  return env;
}

std::optional<Variant> THostRequest::Value(const std::string& name) {
  for (const auto& [n, v] : params_)
    if (AnsiSameText(n, name)) return v;
  // The class and object an extension's transaction is called for travel as
  // request tags; its script reads them as parameters.
  for (const char* tag : {"KUVSYS_CLASS", "KUVSYS_OBJECT"}) {
    if (!AnsiSameText(name, tag)) continue;
    const std::string text = tags_.GetTag(tag);
    if (!text.empty()) return Variant(StrToInt(text));
  }
  if (AnsiSameText(name, kParameterRecordsSet)) return ParameterRecordsValue();
  return std::nullopt;
}

std::vector<THostValues> THostRequest::ParameterRecords() const {
  std::vector<THostValues> records{params_};
  records.insert(records.end(), later_records_.begin(), later_records_.end());
  return records;
}

Variant THostRequest::ParameterRecordsValue() const {
  // The rows an output makes of named values: fields typed by their values.
  IntfPtr<THostOutput> rows(new THostOutput);
  for (const THostValues& record : ParameterRecords()) {
    rows->NewRow();
    for (const auto& [name, value] : record) rows->SetValue(name, value);
  }
  IntfPtr<IkuvData> set = rows->ResultRows();
  // When no record holds a value no row is left and ResultRows gives null; the script still gets a
  // set, an empty one.
  return set ? Variant(set) : RowsValue(NewScriptRows({}));
}

}  // namespace kuv
