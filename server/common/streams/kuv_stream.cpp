// Byte forms of the typed stream (integers little-endian):
//
//   Integer            int32
//   Word               uint16
//   Double             8-byte IEEE double
//   Money              double of the amount (read back x 10 000, rounded)
//   DateTime           double: day number (0001-01-01 = 1) x 86 400 000 + ms since midnight
//   String             int32 length n, then n characters (none when n <= 0)
//   DataString         uint32 length n, then n bytes
//   Stream             int32 count n, then n bytes
//   Null marker        01 02 03 00
//
//   Variant            int32 type, then by type:
//     0 Empty, 1 Null      null marker (read: consumed when present; gives Null)
//     2 Smallint, 3 Integer   int32              (read: Integer)
//     4 Single, 5 Double      double             (read: Double)
//     6 Currency              double of the amount (read: Currency)
//     7 Date                  DateTime form
//     8 OleStr, 256 String    String form        (read: String)
//     11 Boolean              int16, -1 or 0     (read: non-zero is true)
//     13 Unknown              String form of the whole content of its stream
//                             interface, int32 0 without one (read: a stream
//                             interface over the bytes)
//     other                   never written (read: nothing more; the value is left as it was)
//
// A length above 65535 must fit in what remains of the stream, so a forged
// length never allocates more than the stream holds.
#include "server/common/streams/kuv_stream.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/core/exception.h"
#include "server/common/streams/buffered_stream.h"
#include "server/common/streams/copy_streams.h"
#include "server/common/streams/ole_stream_reader.h"
#include "server/common/streams/stream_adapter.h"
#include "server/common/streams/time_stamp.h"
#include "server/common/streams/variant_narrowing.h"

namespace kuv {

static_assert(std::endian::native == std::endian::little, "the stream forms are little-endian");

namespace {
constexpr const char* kReadStringError = "Invalid string size reading string in TkuvStream.ReadString";
constexpr const char* kReadDataStringError = "Invalid string size reading string in TkuvStream.ReadDataString";
constexpr int64_t kUncheckedLength = 65535;
// 2^63: money beyond it has no fixed-point form.
constexpr double kMoneyLimit = 9223372036854775808.0;

template <class T>
T ReadValue(TStream& stream) {
  T value;
  stream.ReadBuffer(&value, sizeof value);
  return value;
}

template <class T>
void WriteValue(TStream& stream, T value) {
  stream.WriteBuffer(&value, sizeof value);
}

int32_t CheckedLength(size_t length, const char* where) {
  if (length > static_cast<size_t>(INT32_MAX)) throw Exception(std::string("Text too long for ") + where);
  return static_cast<int32_t>(length);
}

bool CarriedByStream(TVarType type) {
  switch (type) {
    case varEmpty: case varNull: case varSmallint: case varInteger: case varSingle: case varDouble:
    case varCurrency: case varDate: case varOleStr: case varBoolean: case varUnknown: case varString:
      return true;
    default:
      return false;
  }
}
}  // namespace

TkuvStream::TkuvStream() : TkuvStream(std::make_unique<TMemoryStream>()) {}

TkuvStream::TkuvStream(std::unique_ptr<TStream> inner) : owned_(std::move(inner)), inner_(owned_.get()) {}

TkuvStream::TkuvStream(TStream& inner) : inner_(&inner) {}

void TkuvStream::Flush() {
  if (auto* buffered = dynamic_cast<TkuvBufferedStream*>(inner_)) buffered->Flush();
}

// --- fixed-size values ------------------------------------------------------

int32_t TkuvStream::ReadInteger() { return ReadValue<int32_t>(*this); }
void TkuvStream::WriteInteger(int32_t value) { WriteValue(*this, value); }
uint16_t TkuvStream::ReadWord() { return ReadValue<uint16_t>(*this); }
void TkuvStream::WriteWord(uint16_t value) { WriteValue(*this, value); }
double TkuvStream::ReadDouble() { return ReadValue<double>(*this); }
void TkuvStream::WriteDouble(double value) { WriteValue(*this, value); }

int64_t TkuvStream::ReadMoney() {
  double scaled = std::nearbyint(ReadDouble() * 10000.0);
  if (!(std::fabs(scaled) < kMoneyLimit)) throw Exception("Invalid money value in TkuvStream.ReadMoney");
  return static_cast<int64_t>(scaled);
}

TDateTime TkuvStream::ReadDateTime() { return TimeStampToDateTime(MSecsToTimeStamp(ReadDouble())); }

void TkuvStream::WriteDateTime(TDateTime value) { WriteDouble(TimeStampToMSecs(DateTimeToTimeStamp(value))); }

// --- texts ------------------------------------------------------------------

std::string TkuvStream::ReadExact(int64_t count) {
  if (count <= 0) return {};
  if (count > kUncheckedLength && count > GetSize() - Position()) throw Exception("Stream read error");
  std::string bytes(static_cast<size_t>(count), '\0');
  ReadBuffer(bytes.data(), count);
  return bytes;
}

std::string TkuvStream::ReadSizedText(int64_t length, const char* tooLongText, const char* shortText) {
  if (length > kUncheckedLength && length > GetSize() - Position()) throw Exception(tooLongText);
  try {
    return ReadExact(length);
  } catch (const Exception&) {
    throw Exception(shortText);
  }
}

void TkuvStream::WriteString(std::string_view text) {
  WriteInteger(CheckedLength(text.size(), "TkuvStream.WriteString"));
  WriteRaw(text);
}

std::string TkuvStream::ReadString() {
  int32_t length;
  if (Read(&length, sizeof length) != sizeof length) throw Exception(kReadStringError);
  return ReadSizedText(length, kReadDataStringError, kReadStringError);
}

void TkuvStream::WriteDataString(std::string_view bytes) { WriteString(bytes); }

std::string TkuvStream::ReadDataString() {
  auto length = ReadValue<uint32_t>(*this);
  if (length > kUncheckedLength && length > GetSize() - Position()) throw Exception(kReadDataStringError);
  return ReadExact(length);
}

std::string TkuvStream::ReadTerminatedString() {
  int32_t length;
  if (Read(&length, sizeof length) != sizeof length || length < 0) throw Exception(kReadStringError);
  std::string text = ReadSizedText(length, kReadStringError, kReadStringError);
  text.push_back('\0');
  return text;
}

void TkuvStream::SkipString() {
  int32_t length = ReadInteger();
  if (length > 0) Seek(length, SeekOrigin::Current);
}

void TkuvStream::WriteRaw(std::string_view bytes) { WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }

// --- streams ----------------------------------------------------------------

void TkuvStream::WriteStream(TStream& source) {
  int64_t size = source.GetSize();
  if (size > INT32_MAX) throw Exception("Stream too large for TkuvStream.WriteStream");
  WriteInteger(static_cast<int32_t>(size));
  if (size > 0) CopyStreams(source, *this, size);
}

void TkuvStream::ReadStream(TStream& destination) {
  int32_t count = ReadInteger();
  if (count > 0) CopyStreams(*this, destination, count);
}

// --- null marker ------------------------------------------------------------

void TkuvStream::WriteNullMarker() { WriteBuffer(kNullMarker, sizeof kNullMarker); }

bool TkuvStream::ReadNullMarker() {
  int64_t start = Position();
  char bytes[sizeof kNullMarker];
  if (Read(bytes, sizeof bytes) == sizeof bytes && std::memcmp(bytes, kNullMarker, sizeof bytes) == 0) return true;
  SetPosition(start);
  return false;
}

// --- variants ---------------------------------------------------------------

void TkuvStream::WriteVariant(const Variant& value) {
  Variant carried = NarrowVariantForStream(value, CarriedByStream, "TkuvStream.WriteVariant");
  TVarType type = carried.VarType();
  WriteInteger(type);
  switch (type) {
    case varEmpty: case varNull:
      WriteNullMarker();
      break;
    case varSmallint: case varInteger:
      WriteInteger(carried.ToInt());
      break;
    case varSingle: case varDouble: case varCurrency:
      WriteDouble(carried.ToDouble());
      break;
    case varDate:
      WriteDateTime(carried.ToDate());
      break;
    case varOleStr: case varString:
      WriteString(carried.RawText());
      break;
    case varBoolean:
      WriteValue<int16_t>(*this, carried.ToBool() ? -1 : 0);
      break;
    case varUnknown: {
      IntfPtr<ole::IStream> stream = carried.Query<ole::IStream>();
      if (stream) WriteString(ReadIStreamAsString(*stream));
      else WriteInteger(0);
      break;
    }
  }
}

void TkuvStream::ReadVariant(Variant& value) {
  switch (ReadInteger()) {
    case varEmpty: case varNull:
      ReadNullMarker();
      value = Variant::Null();
      break;
    case varSmallint: case varInteger:
      value = Variant(ReadInteger());
      break;
    case varSingle: case varDouble:
      value = Variant(ReadDouble());
      break;
    case varCurrency:
      value = Variant::FromCurrency(ReadMoney());
      break;
    case varDate:
      value = Variant::FromDate(ReadDateTime());
      break;
    case varOleStr: case varString:
      value = Variant(ReadString());
      break;
    case varBoolean:
      value = Variant(ReadValue<int16_t>(*this) != 0);
      break;
    case varUnknown:
      value = Variant(StreamToOleStream(std::make_unique<TMemoryStream>(ReadString())));
      break;
  }
}

Variant TkuvStream::ReadVariant() {
  Variant value;
  ReadVariant(value);
  return value;
}

}  // namespace kuv
