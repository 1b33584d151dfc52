#pragma once
// Tests only: rows as comparable texts, and the rows of hand-written SQL
// run by an administrator, for checking what a view or item answered.
#include <algorithm>
#include <string>
#include <vector>

#include "server/common/recordset/recordset.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/in_process_host_for_tests.h"

namespace kuv::test {

inline const TTestUser& Ana() { return kTestUsers[0]; }
inline const TTestUser& Admin() { return kTestUsers[2]; }

// The rows, each row its first cells as text joined by "|", sorted.
inline std::vector<std::string> RowsOf(TkuvRecordset& rows, int32_t fields) {
  std::vector<std::string> lines;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    std::string line;
    for (int32_t f = 0; f < fields; ++f) line += (rows.IsNull(f) ? "" : rows.GetValueByIndex(f).ToString()) + "|";
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The rows of the SQL run by an administrator; the client is ana again afterwards.
inline std::vector<std::string> AdminSql(const std::string& sql, int32_t fields) {
  LogClientInAs(Admin());
  auto rows = KuvCall("kuvsystem.direct.passthrough", std::vector<std::string>{"DATASOURCE", "SCRIPT"},
                      std::vector<Variant>{Variant("QUILLOMAR"), Variant(sql)});
  LogClientInAs(Ana());
  return RowsOf(*rows, fields);
}

}  // namespace kuv::test
