#include "reports/query/md_average_parts.h"

#include <algorithm>

#include "dimmod/md_query_member.h"

namespace kuv::Reports {

std::vector<TAveragedFact> AddAverageParts(MDModel::TMDProcessor& query) {
  // "{l: ~}" is the query's own grouping, so the value is the plain
  // aggregate's; the written level gives the column a name of its own, apart
  // from a visible measure of the same aggregate (a "faturamento" beside
  // "avg(venda.valor)").
  const auto hidden = [&](const std::string& aggregate) {
    MDModel::TMDQueryMember& member = query.AddFactMember();
    member.SetExpression(aggregate + "{l: ~}");
    member.Visible = false;
    return member.ColumnName;
  };
  std::vector<TAveragedFact> averages;
  const int count = query.GetMemberCount();
  for (int m = 0; m < count; ++m) {
    const MDModel::TMDQueryMember& member = query.GetMember(m);
    const std::string argument = member.IsFact() ? AverageArgument(member.RawExpression) : std::string();
    const std::string column = member.ColumnName;
    // A column that stands twice (one measure in two items) gets its parts once.
    const bool planned = std::any_of(averages.begin(), averages.end(), [&](const TAveragedFact& f) { return f.Fact == column; });
    if (argument.empty() || planned) continue;
    averages.push_back({column, hidden("sum(" + argument + ")"), hidden("count(" + argument + ")")});
  }
  return averages;
}

}  // namespace kuv::Reports
