// Simple filter list. Integers 32-bit little-endian; a string is its byte
// count (i32) and its bytes, without terminator.
//
//   count        i32     number of filters
//   per filter:  Variable string | Operator u8 (0 in, 1 between, 2 equal) |
//                value count i32 | each value string
//
// An empty list is the single count 0.
#include "dimmod/md_simple_filter_stream.h"

#include <cstdint>

#include "dimmod/md_prompt.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

void PutInt(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutString(std::string& out, const std::string& text) {
  PutInt(out, static_cast<uint32_t>(text.size()));
  out += text;
}

[[noreturn]] void Fail() { throw Exception(std::string("Lista de filtros inválida"_w)); }

// Every read checks what remains, so a count can never reach past the end.
class TFilterBytesReader {
 public:
  explicit TFilterBytesReader(std::string_view bytes) : bytes_(bytes) {}

  uint8_t Operator() {
    const auto code = static_cast<uint8_t>(Take(1)[0]);
    if (code > 2) Fail();
    return code;
  }
  uint32_t Count() {
    const std::string_view raw = Take(4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(raw[static_cast<size_t>(i)]);
    // Each counted item takes at least four bytes.
    if (value > (bytes_.size() - at_) / 4) Fail();
    return value;
  }
  std::string String() {
    const std::string_view raw = Take(4);
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<uint8_t>(raw[static_cast<size_t>(i)]);
    return std::string(Take(length));
  }

 private:
  std::string_view Take(size_t count) {
    if (count > bytes_.size() - at_) Fail();
    const std::string_view piece = bytes_.substr(at_, count);
    at_ += count;
    return piece;
  }

  std::string_view bytes_;
  size_t at_ = 0;
};

}  // namespace

std::string SimpleFiltersToBytes(const TMDSimpleFilterList& filters) {
  std::string out;
  PutInt(out, static_cast<uint32_t>(filters.Count()));
  for (int i = 0; i < filters.Count(); ++i) {
    const TMDSimpleFilter& filter = filters.Item(i);
    PutString(out, filter.Variable);
    out += static_cast<char>(filter.Operator);
    PutInt(out, static_cast<uint32_t>(filter.Values.size()));
    for (const std::string& value : filter.Values) PutString(out, value);
  }
  return out;
}

void SimpleFiltersFromBytes(TMDSimpleFilterList& filters, std::string_view bytes) {
  filters.Clear();
  TFilterBytesReader in(bytes);
  try {
    for (uint32_t count = in.Count(); count > 0; --count) {
      TMDSimpleFilter& filter = filters.AddFilter();
      filter.Variable = in.String();
      filter.Operator = in.Operator();
      for (uint32_t values = in.Count(); values > 0; --values) filter.Values.push_back(in.String());
    }
  } catch (...) {
    filters.Clear();
    throw;
  }
}

}  // namespace kuv::MDModel
