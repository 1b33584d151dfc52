/*
 * Both sparkline lookups go through Find, which compares the stamp and names kept for an item with
 * the current ones and searches the recordset only when they differ. Small adapters let it read a
 * single path or a list of values alike. Progress needs no recordset, as its names follow from the
 * field alone.
 */
#include "reports/rendering/md_indicator_lookups.h"

#include "reports/items/tables/md_table_sparkline_item.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

const TProgressFields& TIndicatorLookups::Progress(const std::string& field) {
  auto [at, added] = progress_.try_emplace(field);
  // Built on the first request only: "sales" gives "max_sales" and "min_sales".
  if (added) {
    at->second.Max = "max_" + field;
    at->second.Min = "min_" + field;
    at->second.Required = {at->second.Max, at->second.Min};
  }
  return at->second;
}

// names(i) for i below count; found again when the definitions or the
// names differ from the last search's.
template <class Names>
const std::vector<int32_t>& TIndicatorLookups::Find(TFound& found, const TkuvRecordset& rows, const Names& names) {
  const uint64_t stamp = rows.Schema() ? rows.Schema()->Stamp() : 0;
  const size_t count = names.Count();
  // Stamp 0, as without a schema, never matches, so the fields are then searched on every call.
  bool same = stamp != 0 && stamp == found.Stamp && count == found.Names.size();
  for (size_t i = 0; same && i < count; ++i) same = names(i) == found.Names[i];
  if (same) return found.Fields;
  found.Stamp = stamp;
  found.Names.clear();
  found.Fields.clear();
  for (size_t i = 0; i < count; ++i) {
    found.Names.push_back(names(i));
    found.Fields.push_back(rows.FieldIndex(found.Names.back()));
  }
  return found.Fields;
}

namespace {

struct TPathName {
  const TMDTableLayoutSparklineItem& Item;
  size_t Count() const { return 1; }
  const std::string& operator()(size_t) const { return Item.DataSetPath; }
};

struct TValueNames {
  TMDDataItemList& Values;
  size_t Count() const { return size_t(Values.Count()); }
  const std::string& operator()(size_t i) const { return Values.Item(int(i))->ResultFieldName; }
};

}  // namespace

int32_t TIndicatorLookups::PathField(const TMDTableLayoutSparklineItem& item, const TkuvRecordset& rows) {
  // TPathName counts one name, so front() has an element.
  return Find(paths_[&item], rows, TPathName{item}).front();
}

const std::vector<int32_t>& TIndicatorLookups::PointFields(const TMDTableLayoutSparklineItem& item,
                                                           const TkuvRecordset& points) {
  // Kept apart from paths_, or an item's two searches would overwrite each other.
  return Find(points_[&item], points, TValueNames{item.Section(ssValues)});
}

}  // namespace kuv::Reports
