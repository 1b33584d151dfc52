/*
 * Answers a running method's questions about its own call, such as its parameters, task and tags.
 * The object keeps only a reference to the host's request and reads it again for each question, so
 * the request must outlive it. Lookups by name go through ParamIndex and Value, on which Rowset
 * and Text build their conversions.
 */
#include "host/host_input.h"

#include "host/host.h"
#include "host/host_services.h"
#include "host/host_transactions.h"
#include "host/workstation_log.h"
#include "server/common/entry/caller_workstation_tag.h"
#include "server/common/entry/definition_writers.h"
#include "host/script/script_rows.h"
#include "platform/values/stored_value.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"

namespace kuv {

THostInput::THostInput(THostRequest& request) : request_(request) {}

std::string THostInput::ParamName(int32_t index) {
  if (index < 0 || index >= ParamCount()) throw Exception("Parameter index out of range: " + std::to_string(index));
  return request_.Params()[index].first;
}

int32_t THostInput::ParamIndex(const std::string& name) {
  const THostValues& params = request_.Params();
  // When names repeat or differ only in case, the first one wins.
  for (size_t i = 0; i < params.size(); ++i)
    if (AnsiSameText(params[i].first, name)) return static_cast<int32_t>(i);
  return -1;
}

Variant THostInput::ValueByIndex(int32_t index) {
  if (index < 0 || index >= ParamCount()) throw Exception("Parameter index out of range: " + std::to_string(index));
  return request_.Params()[index].second;
}

Variant THostInput::Value(const std::string& name) {
  int32_t i = ParamIndex(name);
  // An unknown name gives an empty Variant, while ValueByIndex throws on a bad position;
  // ParamIndex tells a missing parameter from an empty one.
  return i < 0 ? Variant() : request_.Params()[i].second;
}

IntfPtr<IkuvData> THostInput::Rowset(const std::string& name) {
  // A saved recordset holds zero bytes: it arrives as a stream value, like
  // long texts. Saved without definitions, it has the fields of the record
  // type of the method's parameter.
  IntfPtr<IkuvData> rows(ExpectedRows(StoredValue(Value(name)), ParameterRecordType(request_.Method(), name)).get());
  // Callers get either a rowset or this exception, not null.
  if (!rows) throw Exception("Parameter " + name + " is not a rowset");
  return rows;
}

// A long text arrives as a stream value.
std::string THostInput::Text(const std::string& name) { return ValueText(Value(name)); }

IntfPtr<IkuvHostServices> THostInput::HostServices() {
  return IntfPtr<IkuvHostServices>(new THostServices(request_.Host(), request_.User(), request_.Group(), request_.Session(), request_.Task()));
}

std::string THostInput::ServerFolder() { return ProgramFolder(); }

std::string THostInput::Property(const std::string& tag) {
  // The host's own tags are matched before the request's, so a tag of the same name sent by the
  // caller cannot replace them.
  if (AnsiSameText(tag, kNestedRequestTag)) return request_.CheckedAsCaller() ? "" : "1";
  if (AnsiSameText(tag, kCallerWorkstationTag)) return ContextWorkstation(request_.ContextText());
  if (AnsiSameText(tag, kTaskProgressTag)) return request_.Host().Tasks().Step(request_.Task());
  if (AnsiSameText(tag, kDefinitionWritersTag)) return DefinitionWritersTag(request_.DefinitionWriters());
  return request_.Tags().GetTag(tag);
}

void THostInput::SetTaskText(const std::string& text) { request_.Host().Tasks().SetStep(request_.Task(), text); }

}  // namespace kuv
