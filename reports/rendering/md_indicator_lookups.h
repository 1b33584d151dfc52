#pragma once
// What the indicator cells of the tables find by name, kept from row to
// row: a progress item's total field names, and a sparkline item's field in
// the page dataset and its values' fields among the points. Every data row
// asked for them again (about 1,500 instructions a row at 20,000 sales).
// A field position holds while the definitions it was found in keep their
// stamp and the item asks for the same names.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

class TMDTableLayoutSparklineItem;

// The fields of the total record that scale a progress item's value field.
struct TProgressFields {
  std::string Max;
  std::string Min;
  // Max and Min, as the total record's search asks for them.
  std::vector<std::string> Required;
};

class TIndicatorLookups {
 public:
  const TProgressFields& Progress(const std::string& field);
  // The field of the rows that the item's data-set path names; -1 for none.
  int32_t PathField(const TMDTableLayoutSparklineItem& item, const TkuvRecordset& rows);
  // The points' field of each of the item's values; -1 for a name the
  // points lack.
  const std::vector<int32_t>& PointFields(const TMDTableLayoutSparklineItem& item, const TkuvRecordset& points);

 private:
  struct TFound {
    uint64_t Stamp = 0;
    std::vector<std::string> Names;
    std::vector<int32_t> Fields;
  };
  template <class Names>
  static const std::vector<int32_t>& Find(TFound& found, const TkuvRecordset& rows, const Names& names);

  std::unordered_map<std::string, TProgressFields> progress_;
  std::unordered_map<const TMDTableLayoutSparklineItem*, TFound> paths_;
  std::unordered_map<const TMDTableLayoutSparklineItem*, TFound> points_;
};

}  // namespace kuv::Reports
