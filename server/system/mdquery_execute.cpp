#include "server/system/mdquery_execute.h"

#include <cctype>
#include <memory>

#include "dimmod/kuv_md_compilation.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_simple_filter_stream.h"
#include "dimmod/mdq_parser.h"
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

// The text with the insides of its text constants blanked, found as the
// expression scanner finds them: what the compiler reads as a text is never
// a call, and everything else stays as it is.
std::string WithoutTextConstants(std::string_view text) {
  TScanner scanner;
  MDExpr::SetExpressionScannerRules(scanner);
  scanner.SetText(text);
  std::string code(text);
  const TTokenList& tokens = scanner.Tokens();
  for (int i = 0; i < tokens.Count(); ++i) {
    const TToken& token = *tokens.Items(i);
    if (token.Kind == tkString) code.replace(static_cast<size_t>(token.Start), static_cast<size_t>(token.Length),
                                             static_cast<size_t>(token.Length), ' ');
  }
  return code;
}

// Whether the arguments of a call open at `at`: blanks, then "(", or the
// "{" of a comment the call may carry before them.
bool OpensArguments(std::string_view code, size_t at) {
  while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at]))) ++at;
  return at < code.size() && (code[at] == '(' || code[at] == '{');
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
  request.Measures = MDModel::ParseReportMeasures(ParamText(in, "MEASURES"));
  request.Prompts =
      MDModel::PromptValuesOf(*in, {"UNIVERSE", "QUERY", "CONDITIONS", "FILTERS", "NOFILTER", "LEVELS", "MEASURES"});
  return request;
}

// Whether the query writes: any kind but a select (a serialize inserts rows).
bool QueryWrites(const std::string& text) {
  MDExpr::TMDQParser parser;
  parser.Parse(text);
  const MDExpr::TMDQRootBlock* root = parser.Root();
  return root && (root->SerializeBlock() != nullptr || root->DeleteBlock() != nullptr);
}

bool RequestCallsLiteral(const TkuvMDQueryRequest& request, const std::string& dataFilter) {
  for (const std::string* text : {&request.QueryText, &request.ConditionText, &dataFilter, &request.SpecialLevels})
    if (CallsLiteral(*text)) return true;
  for (const MDModel::TReportMeasure& measure : request.Measures)
    if (CallsLiteral(measure.Expression)) return true;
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

// A database failure of the filtered query that the query without the
// filter does not have is the filter's; any other is the query's own.
IntfPtr<IkuvData> Run(const TkuvMDQueryRequest& request, const std::string& dataFilter,
                      const TkuvMDCompilation& compiled, IkuvCommand& command) {
  try {
    return compiled.Run(command);
  } catch (const Exception& e) {
    if (dataFilter.empty()) throw;
    TkuvMDCompilation(request).Run(command);
    throw Exception(DataFilterDatabaseErrorText(dataFilter, e.Message()));
  }
}

}  // namespace

bool CallsLiteral(std::string_view text) {
  static constexpr std::string_view kWord = "literal";
  const std::string code = WithoutTextConstants(text);
  for (size_t at = 0; at + kWord.size() <= code.size(); ++at) {
    if (!SameTextAscii(std::string_view(code).substr(at, kWord.size()), kWord)) continue;
    if (at > 0 && IsWordChar(code[at - 1])) continue;
    if (OpensArguments(code, at + kWord.size())) return true;
  }
  return false;
}

void MdQueryExecute(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  const TkuvMDQueryRequest request = RequestOf(in);
  const std::string dataFilter = TaskDataFilter(in);
  if (RequestCallsLiteral(request, dataFilter)) RequireGroupOfCallerAndWriters(in, "literal()", PassThroughGroup());
  if (QueryWrites(request.QueryText)) RequireGroup(in, "consulta que grava", PassThroughGroup());
  const std::unique_ptr<TkuvMDCompilation> compiled = Compile(request, dataFilter);
  IntfPtr<IkuvCommand> command = context->Command(compiled->Universe.DataSourceName());
  out->SetResult(Run(request, dataFilter, *compiled, *command).get());
}

}  // namespace kuv
