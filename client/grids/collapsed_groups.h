#pragma once
// TCollapsedGroups: the collapsed groups of a grouped recordset as sets of
// key tuples, one set per list of key fields, so that a detail row is kept
// or hidden by looking its own key up: the cost of a row does not grow with
// the number of collapsed groups. Group rows ("_level" set) always stay,
// nested group rows of a collapsed outer group included.
//
// Keys compare by value: texts exactly, numbers and dates by their number
// (an integer and the same float are one key), null only with null.
#include <string>
#include <unordered_set>
#include <vector>

#include "client/grids/group_item.h"
#include "server/common/recordops/recordset_filter.h"

namespace kuv {

class TkuvRecordset;

class TCollapsedGroups {
 public:
  // The group items of the group fields in order.
  explicit TCollapsedGroups(const std::vector<const TGroupItem*>& items);

  // Whether no group is collapsed.
  bool Empty() const { return sets_.empty(); }
  // The filter test over the grouped recordset's current record: true keeps
  // the record. Key fields the recordset lacks match no record; without a
  // "_level" field every record stays. The recordset must outlive the test.
  TFilterTest Test(TkuvRecordset& recordset) const;

 private:
  // The collapsed groups of one list of key fields.
  struct TKeySet {
    std::vector<std::string> KeyNames;
    std::unordered_set<std::string> Keys;
  };
  std::vector<TKeySet> sets_;
};

// One value as key bytes: kind, then the value; texts carry their length, so
// that a tuple's bytes are its values' bytes one after the other.
void AppendKeyValue(std::string& key, const Variant& value);

}  // namespace kuv
