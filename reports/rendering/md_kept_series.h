#pragma once
// The last series a sparkline item read from its record view (one keeper
// an item), with what it
// was read from: the points' definitions (their stamp), fields and stored
// bytes. The rows of a group share their points (20,000 sales: 888 series
// over 18,373 rows), so most rows find theirs here instead of reading every
// point's record again.
#include <cstdint>
#include <string>
#include <vector>

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

class TKeptSeries {
 public:
  using TSeries = std::vector<std::vector<double>>;

  // The series kept when the points hold the same records in the same
  // definitions and the same fields are read; else nullptr.
  const TSeries* Find(TkuvRecordset& points, const std::vector<int32_t>& fields);
  // Keeps the series read from the points that the last Find looked at.
  void Keep(const TSeries& series);

 private:
  // What a series is read from, besides the points' bytes.
  struct TSource {
    uint64_t Stamp = 0;
    std::vector<int32_t> Fields;
    bool operator==(const TSource&) const = default;
  };

  TSource kept_, looked_;
  // The points' index and data as stored: the kept series' and those the
  // last Find read.
  std::string index_, data_;
  std::string lookedIndex_, lookedData_;
  TSeries series_;
};

}  // namespace kuv::Reports
