#include "dimmod/kuv_md_compilation.h"

#include "dimmod/md_condition_text.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_query_text.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

// A list prompt's value: the first field of each row of the rowset.
Variant ListValue(IkuvData& rows) {
  std::vector<Variant> items;
  for (rows.First(); !rows.Eof(); rows.Next()) items.push_back(rows.ValueByIndex(0));
  Variant list = Variant::CreateArray(0, static_cast<int32_t>(items.size()) - 1);
  for (size_t i = 0; i < items.size(); ++i) list.SetElement(static_cast<int32_t>(i), items[i]);
  return list;
}

// The sent conditions beside the query's own: alone, or as one more group,
// so that an "or" among them cannot loosen the query's conditions.
void AddConditions(TMDConditionList& conditions, const std::string& text) {
  TMDConditionList sent;
  ParseConditions(sent, text, "");
  if (sent.Count() == 0) return;
  if (conditions.Count() == 0) {
    conditions.Assign(&sent);
    return;
  }
  TMDCondition& group = conditions.AddCondition();
  group.SetLogical(loAnd);
  group.Conditions().Assign(&sent);
}

}  // namespace

TPromptValues PromptValuesOf(IkuvInput& in, std::initializer_list<const char*> own) {
  TPromptValues values;
  for (int32_t i = 0; i < in.ParamCount(); ++i) {
    const std::string name = in.ParamName(i);
    bool isOwn = false;
    for (const char* ownName : own) isOwn = isOwn || SameTextAscii(name, ownName);
    if (isOwn) continue;
    const Variant value = in.ValueByIndex(i);
    IntfPtr<IkuvData> rows = value.IsInterface() ? value.Query<IkuvData>() : IntfPtr<IkuvData>();
    values.emplace_back(name, rows ? ListValue(*rows) : value);
  }
  return values;
}

TkuvMDCompilation::TkuvMDCompilation(const TkuvMDQueryRequest& request, const std::string& dataFilter)
    : prompts_(request.Prompts) {
  Universe.LoadFromFile(request.UniverseFile);
  SetReportMeasures(*Universe.Measures, request.Measures);
  Query.SetUniverse(&Universe);
  Query.SetQueryText(request.QueryText);
  AddSpecialLevels(Query, request.SpecialLevels);
  AddConditions(Query.Conditions, request.ConditionText);
  AddConditions(Query.Conditions, dataFilter);
  Query.SimpleFilters.Assign(request.Filters);
  Query.NoFilter = request.NoFilter;
  // The call is the run: a prompt it gives no value asks nothing.
  Query.Prompts.ValueOf = [this](const std::string& name) {
    for (const auto& [given, value] : prompts_)
      if (SameTextAscii(given, name)) return value;
    return Variant();
  };
  // Each value is a prompt of its own too, for the members that name it.
  for (const auto& [name, value] : prompts_) {
    TMDPrompt& prompt = Query.Prompts.AddPrompt();
    prompt.Name = name;
    prompt.TakeValues(Query.Prompts.ValueOf);
  }
  Query.Prepare(Script);
}

IntfPtr<IkuvData> TkuvMDCompilation::Run(IkuvCommand& command) const {
  for (const auto& [name, value] : prompts_) command.SetParam(name, value);
  return command.Run(Script);
}

}  // namespace kuv::MDModel
