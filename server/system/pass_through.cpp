#include "server/system/pass_through.h"

#include <cctype>
#include <regex>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/entry/caller_calls.h"
#include "server/system/host_routines.h"
#include "server/system/system_method_frame.h"

namespace kuv {
namespace {

// Lower-case ASCII words joined by one blank, without a trailing ";".
std::string Normalized(const std::string& script) {
  std::string text;
  for (char c : script) {
    bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (blank && (text.empty() || text.back() == ' ')) continue;
    text += blank ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty() && text.back() == ';') text.pop_back();
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A request straight from a caller, by a user outside the pass-through group,
// may run only the describe scripts and the probe; so may any request for a
// stored definition whose writer is outside it.
void CheckMayRun(IkuvInput* in, const std::string& script) {
  if (IsDescribeOrProbe(script)) return;
  RequireWritersInGroup(in, "DIRECT.PassThrough", PassThroughGroup());
  if (!IsNestedCall(in)) RequireGroup(in, "DIRECT.PassThrough", PassThroughGroup());
}

}  // namespace

bool IsDescribeOrProbe(const std::string& script) {
  static const std::regex describeTable("describe table [a-z_][a-z0-9_$]*");
  std::string text = Normalized(script);
  return text == "describe objects" || text == "select min((select dual from dual)) from dual" ||
         std::regex_match(text, describeTable);
}

void PassThrough(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  CheckMayRun(in, ParamText(in, "SCRIPT"));
  IntfPtr<IkuvCommand> command = context->Command(ParamText(in, "DATASOURCE"));
  context->PreparePassThrough(ParamText(in, "DATASOURCE"));
  // The caller wrote the script: the methods its "#call"s name run as the caller's own calls.
  CallForCaller([&] { command->Run(ParamText(in, "SCRIPT")); });
  if (RequestProperty(in, kRequestedResultTag).empty()) out->SetNoResult(true);
  out->SetResult(command.get());
}

}  // namespace kuv
