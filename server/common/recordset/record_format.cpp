// A record in the data of a recordset (integers little-endian):
//
//   null-bit count n   1 byte: 4 x ceil(field count / 32), so at most 252
//   null bits          n bytes; bit i (byte i div 8, value 1 shl (i mod 8))
//                      set means field i is null
//   values             each field whose bit is clear, in schema order:
//     `+`, `N` (no decimals)       int32
//     `+`, `N` (decimals), `M`     8-byte double
//     `D`                          int32 day number (0001-01-01 = 1), int32 0
//     `T`                          int32 0, int32 milliseconds since midnight
//     `H`                          double: day number x 86 400 000 + ms
//     `B`                          int16, -1 true, 0 false
//     `A` with Size above 0        int32 length + characters (up to the first NUL)
//     `A` with Size 0, `I`, `R`    int32 length + bytes (`R`: a nested recordset stream)
//     other letters                Size bytes
//
// A reader takes any n that is a multiple of 4 and covers the field count;
// anything else, a negative length or a value past the record's end makes
// the record unreadable.
#include "server/common/recordset/record_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/core/exception.h"

namespace kuv {

namespace {
[[noreturn]] void RaiseDamaged() { throw Exception("Damaged record"); }

// Cursors over one record's bytes; neither takes anything outside the record.
class TMemoryCursor {
 public:
  TMemoryCursor(const uint8_t* bytes, int64_t length) : bytes_(bytes), length_(length) {}

  int64_t Offset() const { return pos_; }
  const uint8_t* Take(int64_t n) {
    Need(n);
    const uint8_t* p = bytes_ + pos_;
    pos_ += n;
    return p;
  }
  void TakeInto(std::string& out, int64_t n, bool terminate) { StoreBufferBytes(out, Take(n), n, terminate); }
  void Skip(int64_t n) { Take(n); }

 private:
  void Need(int64_t n) const {
    if (n < 0 || n > length_ - pos_) RaiseDamaged();
  }

  const uint8_t* bytes_;
  const int64_t length_;
  int64_t pos_ = 0;
};

// A larger record: small values through the window, large ones straight from the stream.
class TStreamCursor {
 public:
  TStreamCursor(TStream& data, TReadWindow& window, int64_t start, int64_t length)
      : data_(data), window_(window), start_(start), length_(length) {}

  int64_t Offset() const { return pos_; }
  const uint8_t* Take(int64_t n) {
    Need(n);
    const uint8_t* p = window_.At(data_, start_ + pos_, n);
    pos_ += n;
    return p;
  }
  void TakeInto(std::string& out, int64_t n, bool terminate) {
    Need(n);
    if (n <= TReadWindow::kMaxSpanBytes) {
      StoreBufferBytes(out, window_.At(data_, start_ + pos_, n), n, terminate);
    } else {
      out.resize(static_cast<size_t>(n));
      data_.SetPosition(start_ + pos_);
      data_.ReadBuffer(out.data(), n);
      if (terminate) out.push_back('\0');
    }
    pos_ += n;
  }
  void Skip(int64_t n) {
    Need(n);
    pos_ += n;
  }

 private:
  void Need(int64_t n) const {
    if (n < 0 || n > length_ - pos_) RaiseDamaged();
  }

  TStream& data_;
  TReadWindow& window_;
  const int64_t start_;
  const int64_t length_;
  int64_t pos_ = 0;
};

template <class Cursor>
int32_t TakeLength(Cursor& cursor) {
  int32_t length;
  std::memcpy(&length, cursor.Take(4), 4);
  if (length < 0) RaiseDamaged();
  return length;
}

template <class Cursor>
void ReadValue(Cursor& cursor, int64_t recordOffset, const TFieldLayout& field, bool eagerBlobs, std::string& value,
               int64_t& blobPosition) {
  switch (field.Kind) {
    case TValueKind::Text:
      cursor.TakeInto(value, TakeLength(cursor), true);
      break;
    case TValueKind::Long: {
      blobPosition = recordOffset + cursor.Offset();
      int32_t length = TakeLength(cursor);
      if (eagerBlobs) {
        cursor.TakeInto(value, length, false);
      } else {
        value.clear();
        cursor.Skip(length);
      }
      break;
    }
    default:
      cursor.TakeInto(value, field.FixedSize, false);
      break;
  }
}

template <class Cursor>
void SkipValue(Cursor& cursor, const TFieldLayout& field) {
  if (field.Kind == TValueKind::Text || field.Kind == TValueKind::Long) cursor.Skip(TakeLength(cursor));
  else cursor.Skip(field.FixedSize);
}

template <class Cursor>
void ReadFields(Cursor& cursor, int64_t offset, std::span<const TFieldLayout> fields, std::span<const uint8_t> wanted,
                bool eagerBlobs, TRecordBuffer& buffer) {
  uint8_t n = *cursor.Take(1);
  if (n % 4 != 0 || static_cast<size_t>(n) * 8 < fields.size()) RaiseDamaged();
  // The bits are read from a copy: a stream cursor may move its window on.
  buffer.NullBits.LoadFromBytes(cursor.Take(n), n);
  const uint8_t* bits = buffer.NullBits.Bytes();
  for (size_t i = 0; i < fields.size(); ++i) {
    if ((bits[i / 8] >> (i % 8)) & 1) continue;
    if (!wanted.empty() && !wanted[i]) SkipValue(cursor, fields[i]);
    else ReadValue(cursor, offset, fields[i], eagerBlobs, buffer.Values[i], buffer.BlobPositions[i]);
  }
}
}  // namespace

namespace {
// The offsets of the leading fixed-size fields, in one allocation: a
// recordset prepares its fields whenever its schema is set or loaded.
std::vector<int32_t> PrefixOffsets(std::span<const TFieldLayout> fields) {
  size_t fixed = 0;
  while (fixed < fields.size() && fields[fixed].Kind != TValueKind::Text && fields[fixed].Kind != TValueKind::Long)
    ++fixed;
  std::vector<int32_t> offsets(fixed + 1);
  for (size_t k = 0; k < fixed; ++k) offsets[k + 1] = offsets[k] + fields[k].FixedSize;
  return offsets;
}
}  // namespace

TFixedPrefix::TFixedPrefix(std::span<const TFieldLayout> fields) : Offsets(PrefixOffsets(fields)) {}

namespace {
// How many of the first `count` fields the prefix places: all its fields up
// to count when none of them is null, else none.
size_t PlacedByPrefix(const uint8_t* bits, const TFixedPrefix& prefix, size_t count) {
  size_t fixed = std::min(prefix.Offsets.size() - 1, count);
  return NoneNullBefore(bits, fixed) ? fixed : 0;
}
}  // namespace

int32_t NullBitBytesFor(int32_t fieldCount) { return (fieldCount + 31) / 32 * 4; }

void ReadRecord(TStream& data, TReadWindow& window, int64_t offset, int64_t length,
                std::span<const TFieldLayout> fields, bool eagerBlobs, TRecordBuffer& buffer,
                std::span<const uint8_t> wanted) {
  if (length <= kWholeRecordBytes) {
    TMemoryCursor cursor(window.At(data, offset, length), length);
    ReadFields(cursor, offset, fields, wanted, eagerBlobs, buffer);
  } else {
    TStreamCursor cursor(data, window, offset, length);
    ReadFields(cursor, offset, fields, wanted, eagerBlobs, buffer);
  }
}

void LocateRecord(TStream& data, TReadWindow& window, int64_t offset, int64_t length,
                  std::span<const TFieldLayout> fields, bool eagerBlobs, TRecordBuffer& buffer,
                  const TFixedPrefix& prefix) {
  if (length > kWholeRecordBytes) {
    buffer.Unfix();
    std::fill(buffer.Located.begin(), buffer.Located.end(), TStoredField{});
    ReadRecord(data, window, offset, length, fields, eagerBlobs, buffer);
    return;
  }
  // One copy of the whole record: the window's bytes may go with its next
  // read. Records of a table mostly have one length: the string is then only
  // overwritten.
  const uint8_t* bytes = window.At(data, offset, length);
  auto size = static_cast<size_t>(length);
  buffer.Unfix();
  if (buffer.Record.size() != size) buffer.Record.resize(size);
  std::memcpy(buffer.Record.data(), bytes, size);
  const auto* record = reinterpret_cast<const uint8_t*>(buffer.Record.data());
  try {
    LocateFields(record, length, fields, buffer.Located, prefix);
  } catch (...) {
    // Entries left from the record before would point into freed bytes.
    std::fill(buffer.Located.begin(), buffer.Located.end(), TStoredField{});
    throw;
  }
  buffer.NullBits.LoadFromBytes(record + 1, record[0]);
  buffer.FixedLayout = prefix.Offsets.size() == fields.size() + 1 && NoneNullBefore(record + 1, fields.size());
  if (!buffer.HasLongFields) return;
  for (size_t i = 0; i < fields.size(); ++i) {
    TStoredField& located = buffer.Located[i];
    if (!IsLongKind(fields[i].Kind) || !located.Data) continue;
    buffer.BlobPositions[i] = offset + (located.Data - record) - 4;
    if (eagerBlobs) buffer.Values[i].assign(reinterpret_cast<const char*>(located.Data), static_cast<size_t>(located.Size));
    else buffer.Values[i].clear();
    located = {};
  }
}

void LocateFields(const uint8_t* record, int64_t length, std::span<const TFieldLayout> fields,
                  std::span<TStoredField> out, const TFixedPrefix& prefix) {
  // Every scan of records passes here once per record: one pointer walks the
  // record, and each step is checked against its end.
  if (length < 1) RaiseDamaged();
  uint8_t n = record[0];
  if (n % 4 != 0 || static_cast<size_t>(n) * 8 < fields.size() || n > length - 1) RaiseDamaged();
  const uint8_t* bits = record + 1;
  const uint8_t* at = bits + n;
  const uint8_t* end = record + length;
  size_t i = PlacedByPrefix(bits, prefix, fields.size());
  if (i > 0) {
    if (end - at < prefix.Offsets[i]) RaiseDamaged();
    for (size_t k = 0; k < i; ++k) out[k] = TStoredField{at + prefix.Offsets[k], fields[k].FixedSize};
    at += prefix.Offsets[i];
  }
  for (; i < fields.size(); ++i) {
    if ((bits[i / 8] >> (i % 8)) & 1) {
      out[i] = {};
      continue;
    }
    const TFieldLayout& field = fields[i];
    int32_t size = field.FixedSize;
    if (field.Kind == TValueKind::Text || field.Kind == TValueKind::Long) {
      if (end - at < 4) RaiseDamaged();
      std::memcpy(&size, at, 4);
      at += 4;
      if (size < 0) RaiseDamaged();
    }
    if (end - at < size) RaiseDamaged();
    out[i] = {at, size};
    at += size;
  }
}

void AppendNullBits(const TBits& bits, std::string& out) { bits.AppendTo(out); }

void AppendLengthPrefixed(std::string_view bytes, std::string& out) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw Exception("Value too long for a record");
  auto length = static_cast<int32_t>(bytes.size());
  out.append(reinterpret_cast<const char*>(&length), 4);
  out.append(bytes);
}

void AppendBufferedValue(const TFieldLayout& field, std::string_view value, std::string& out) {
  switch (field.Kind) {
    case TValueKind::Text:
      AppendLengthPrefixed(value.substr(0, std::min(value.find('\0'), value.size())), out);
      break;
    case TValueKind::Long:
      AppendLengthPrefixed(value, out);
      break;
    default: {
      auto size = static_cast<size_t>(field.FixedSize);
      out.append(value.substr(0, size));
      if (value.size() < size) out.append(size - value.size(), '\0');
      break;
    }
  }
}

size_t BufferedValueBytes(const TFieldLayout& field, std::string_view value) {
  if (field.Kind == TValueKind::Text || field.Kind == TValueKind::Long) return 4 + value.size();
  return static_cast<size_t>(field.FixedSize);
}

void ReleaseLargeScratch(std::string& bytes) {
  if (bytes.capacity() > kKeptScratchBytes) std::string().swap(bytes);
  else bytes.clear();
}

}  // namespace kuv
