#pragma once
// Rows given by member expression put into a prepared query view's result,
// as the server would answer them: for the gallery, tests and benchmarks,
// which run items without a server.
#include <map>
#include <string>
#include <vector>

#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "reports/query/md_query_view.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

using TRows = std::vector<std::map<std::string, Variant>>;

// Members without a value stay null; the view shows the rows afterwards.
inline void AnswerQuery(TkuvMDQueryView& view, const TRows& rows) {
  MDModel::TMDProcessor& query = *view.MDQuery();
  TkuvRecordset& result = *view.GetResultRecordset();
  for (const auto& row : rows) {
    result.Append();
    for (int m = 0; m < query.GetMemberCount(); ++m) {
      const MDModel::TMDQueryMember& member = query.GetMember(m);
      if (const auto it = row.find(member.RawExpression); it != row.end()) result.SetValue(member.ColumnName, it->second);
    }
    result.PostNew();
  }
  view.Reopen();
}

}  // namespace kuv::Reports
