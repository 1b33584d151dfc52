#include "server/system/mdquery_execute.h"

#include <memory>

#include "dimmod/kuv_md_compilation.h"
#include "dimmod/md_simple_filter_stream.h"
#include "platform/text/ansi_case.h"
#include "server/common/security/group_data_filter.h"
#include "server/system/host_routines.h"
#include "server/system/pass_through.h"
#include "server/system/system_method_frame.h"

namespace kuv {
namespace {

using MDModel::TkuvMDCompilation;
using MDModel::TkuvMDQueryRequest;

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The data filter the call's task carries, from the host alone.
std::string TaskDataFilter(IkuvInput* in) {
  IntfPtr<IkuvRequestInfo> info = Supports<IkuvRequestInfo>(in);
  return info ? DataFilterOfProgress(info->Property(kTaskProgressTag)) : std::string();
}

TkuvMDQueryRequest RequestOf(IkuvInput* in) {
  TkuvMDQueryRequest request;
  const std::string universe = ParamText(in, "UNIVERSE");
  if (!universe.empty()) request.UniverseFile = universe;
  request.QueryText = ParamText(in, "QUERY");
  request.ConditionText = ParamText(in, "CONDITIONS");
  // No FILTERS at all is no filter; sent bytes must be a whole list.
  const std::string filters = ValueBytes(ParamValue(in, "FILTERS"));
  if (!filters.empty()) MDModel::SimpleFiltersFromBytes(request.Filters, filters);
  request.NoFilter = HasValue(ParamValue(in, "NOFILTER")) && ParamValue(in, "NOFILTER").ToBool();
  request.SpecialLevels = ParamText(in, "LEVELS");
  request.Prompts = MDModel::PromptValuesOf(*in, {"UNIVERSE", "QUERY", "CONDITIONS", "FILTERS", "NOFILTER", "LEVELS"});
  return request;
}

bool RequestCallsLiteral(const TkuvMDQueryRequest& request, const std::string& dataFilter) {
  for (const std::string* text : {&request.QueryText, &request.ConditionText, &dataFilter, &request.SpecialLevels})
    if (CallsLiteral(*text)) return true;
  for (int i = 0; i < request.Filters.Count(); ++i) {
    const MDModel::TMDSimpleFilter& filter = request.Filters.Item(i);
    if (CallsLiteral(filter.Variable)) return true;
    for (const std::string& value : filter.Values)
      if (CallsLiteral(value)) return true;
  }
  return false;
}

// A failure that the data filter alone causes (the query compiles without
// it) names the filter; any other is the query's own.
std::unique_ptr<TkuvMDCompilation> Compile(const TkuvMDQueryRequest& request, const std::string& dataFilter) {
  try {
    return std::make_unique<TkuvMDCompilation>(request, dataFilter);
  } catch (const Exception& e) {
    if (dataFilter.empty()) throw;
    TkuvMDCompilation unfiltered(request);
    throw Exception(DataFilterErrorText(dataFilter, e.Message()));
  }
}

}  // namespace

bool CallsLiteral(std::string_view text) {
  static constexpr std::string_view kWord = "literal";
  for (size_t at = 0; at + kWord.size() <= text.size(); ++at) {
    if (!SameTextAscii(text.substr(at, kWord.size()), kWord)) continue;
    const bool startsWord = at == 0 || !IsWordChar(text[at - 1]);
    const size_t end = at + kWord.size();
    if (startsWord && (end == text.size() || !IsWordChar(text[end]))) return true;
  }
  return false;
}

void MdQueryExecute(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  const TkuvMDQueryRequest request = RequestOf(in);
  const std::string dataFilter = TaskDataFilter(in);
  if (RequestCallsLiteral(request, dataFilter)) RequireGroup(in, "literal()", PassThroughGroup());
  const std::unique_ptr<TkuvMDCompilation> compiled = Compile(request, dataFilter);
  IntfPtr<IkuvCommand> command = context->Command(compiled->Universe.DataSourceName());
  out->SetResult(compiled->Run(*command).get());
}

}  // namespace kuv
