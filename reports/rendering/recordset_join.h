#pragma once
// The rowset join of the reports' recordset adapter: every left record in
// order, beside the first right record whose keys equal its own (null keys
// meet null keys). The output holds all left columns, then all right ones;
// a name met before (ignoring ASCII case) takes "_" and the number of
// earlier columns of that name (ID, then ID_1).
#include <memory>
#include <string>
#include <vector>

namespace kuv {

class TkuvRecordset;

// matchedOnly leaves out left records without a match; otherwise they come
// out once with the right columns null. Lists of different lengths raise
// "Left and Right join fields must have the same length"; a key missing on
// its side raises "Field <name> not found". left and right must differ.
std::unique_ptr<TkuvRecordset> JoinSideBySide(TkuvRecordset& left, TkuvRecordset& right,
                                              const std::vector<std::string>& leftKeys,
                                              const std::vector<std::string>& rightKeys, bool matchedOnly);

}  // namespace kuv
