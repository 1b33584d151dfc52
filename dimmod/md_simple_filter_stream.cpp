// Stream form of a simple filter list (integers 32-bit little-endian, texts
// a 32-bit byte count and the bytes):
//
//   count                      filters
//   per filter:
//     variable                 text
//     operator                 1 byte: 0 in, 1 between, 2 equal
//     value count              values
//     per value: value         text
//
// An empty list is the count 0 alone. Reading also refuses an operator
// above 2.
#include "dimmod/md_simple_filter_stream.h"

#include "dimmod/md_prompt.h"
#include "dimmod/md_stream_fields.h"
#include "platform/core/exception.h"

namespace kuv::MDModel {

namespace {

// The least a filter and a value take in the stream.
constexpr int32_t kFilterBytes = 4 + 1 + 4;
constexpr int32_t kValueBytes = 4;

}  // namespace

void TMDSimpleFilterList::SaveToStream(TStream& stream) const {
  TMDStreamWriter out(stream);
  out.Int32(Count());
  for (int i = 0; i < Count(); ++i) {
    const TMDSimpleFilter& filter = Item(i);
    out.String(filter.Variable);
    out.Byte(filter.Operator);
    out.Int32(static_cast<int32_t>(filter.Values.size()));
    for (const std::string& value : filter.Values) out.String(value);
  }
}

void TMDSimpleFilterList::LoadFromStream(TStream& stream) {
  TMDStreamReader in(stream);
  TMDSimpleFilterList read;
  for (int32_t count = in.Count("filter", kFilterBytes); count > 0; --count) {
    TMDSimpleFilter& filter = read.AddFilter();
    filter.Variable = in.String();
    filter.Operator = in.Byte();
    if (filter.Operator > sfoEqual)
      throw Exception("Invalid simple filter operator: " + std::to_string(filter.Operator));
    for (int32_t values = in.Count("value", kValueBytes); values > 0; --values) filter.Values.push_back(in.String());
  }
  *this = std::move(read);
}

}  // namespace kuv::MDModel

namespace kuv::MDModel {

std::string SimpleFiltersToBytes(const TMDSimpleFilterList& filters) {
  TMemoryStream stream;
  filters.SaveToStream(stream);
  return stream.ToString();
}

void SimpleFiltersFromBytes(TMDSimpleFilterList& filters, std::string_view bytes) {
  TMemoryStream stream{std::string(bytes)};
  filters.LoadFromStream(stream);
}

}  // namespace kuv::MDModel
