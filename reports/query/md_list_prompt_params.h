#pragma once
// A list prompt's parameter holds its values as a key list, "('SP','RJ')" or
// "(1,2)" as a check list writes it; the server reads several values of a
// prompt only from a rowset. The parameters a query view sends carry each
// such list as rows of one text field, VALUE, one row per value. A value
// without the parentheses is one value and stays a text.
#include <memory>
#include <string>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

class TkuvRecordset;

// A text that starts with "(" and ends with ")".
bool IsKeyList(const Variant& value);
// The current record of params as a new recordset of one record, its tags
// copied, in which each named field is a record field holding the rows of
// its key list.
std::unique_ptr<TkuvRecordset> ParamsWithListRows(TkuvRecordset& params, const std::vector<std::string>& listFields);

}  // namespace kuv
