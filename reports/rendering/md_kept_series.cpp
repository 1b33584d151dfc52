#include "reports/rendering/md_kept_series.h"

#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

namespace {

// The stream's bytes into text (its room kept from the last read); the
// stream's position stays where it was.
void ReadStored(TStream& stream, std::string& text) {
  const int64_t position = stream.Position();
  text.resize(size_t(stream.GetSize()));
  stream.SetPosition(0);
  stream.ReadBuffer(text.data(), int64_t(text.size()));
  stream.SetPosition(position);
}

}  // namespace

const TKeptSeries::TSeries* TKeptSeries::Find(TkuvRecordset& points, const std::vector<int32_t>& fields) {
  looked_.Stamp = points.Schema() ? points.Schema()->Stamp() : 0;
  looked_.Fields = fields;
  ReadStored(points.Index(), lookedIndex_);
  ReadStored(points.Data(), lookedData_);
  const bool same = looked_.Stamp != 0 && looked_ == kept_ && lookedIndex_ == index_ && lookedData_ == data_;
  return same ? &series_ : nullptr;
}

void TKeptSeries::Keep(const TSeries& series) {
  kept_ = looked_;
  index_.swap(lookedIndex_);
  data_.swap(lookedData_);
  series_ = series;
}

}  // namespace kuv::Reports
