#pragma once
// The inline directives of SQL statements: each turns its arguments (SQL
// templates) into SQL text, binding values where it needs them.
//
// | directive                 | SQL                                            |
// |---------------------------|------------------------------------------------|
// | #if(c, a, b)              | iif(c, a, b)                                   |
// | #null_to_z(x)             | coalesce(x, 0)                                 |
// | #null_to_n(x, n)          | coalesce(x, n)                                 |
// | #null_to_s(x, s)          | coalesce(x, s)                                 |
// | #lpad(x, n, c)            | lpad(x, n, c)                                  |
// | #private(), #nofilter(),  | nothing (work tables are private to the run;   |
// | #rpl(no)                  | the host has no data filters or replication)   |
// | #now()                    | current_timestamp                              |
// | #user()                   | ? bound to the call's user name                |
// | #group()                  | ? bound to the call's group (its path's last   |
// |                           | element)                                       |
// | #return(c1, ...)          | returning c1, ... (the statement yields a row; |
// |                           | an insert's missing key: returned_key.h)       |
//
// "#replace(", "#replacet(", "#select(", "#view(", "#viewname()" and
// "#rowset(" are forms of their own (sql_template.h).
#include <cstddef>
#include <string_view>
#include <vector>

#include "host/script/sql_template.h"

namespace kuv {

using TMacroExpander = void (*)(TSqlRender& out, const std::vector<TSqlTemplate>& args);

struct TScriptMacro {
  std::string_view Name;  // lower case, without "#"
  size_t MinArgs;
  size_t MaxArgs;
  TMacroExpander Expand;
};

// The directive of that name (ignoring case); null when there is none.
const TScriptMacro* FindScriptMacro(std::string_view name);

}  // namespace kuv
