#pragma once
// "MDQUERY.Execute": a multidimensional query compiled and run on the server,
// in the call's transaction, as the caller. Input: UNIVERSE (the universe
// file), QUERY (the query text), CONDITIONS (condition text joined to the
// query's), FILTERS (a simple filter list in its byte form), NOFILTER, LEVELS,
// MEASURES (optional: the calling report's own measures, as the text of its
// "measures" element, known to this call only), and every other parameter a prompt value (a rowset for a list prompt). The
// rows follow the definitions the caller requested (KUVRESULT/REQUESTED/1.0).
// While the call's task shows "FILTER:" + a security group's data filter
// (group_data_filter.h), that filter is one more condition; one that does not
// compile fails the query with DataFilterErrorText, one that fails in the
// database (the query without it runs) with DataFilterDatabaseErrorText.
//
// Safe form: "literal(...)" hands raw SQL to the database, so a query,
// condition, filter or sent measure that calls it runs only for users of the pass-through
// group; nested calls are checked too, since they carry the session's user
// and group. The compiler's own literal rewrites are not in the sent text.
#include <string_view>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// Whether the text calls "literal" (ASCII case ignored): the word, then its
// arguments or a comment before them, anywhere outside a text constant (a
// quoted text as the expression scanner reads it: 'literal(x)' is a value).
bool CallsLiteral(std::string_view text);

void MdQueryExecute(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
