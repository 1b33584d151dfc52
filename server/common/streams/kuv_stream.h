#pragma once
// TkuvStream: typed reads and writes over an inner stream, to which Read,
// Write, Seek and SetSize pass. The byte forms (all integers little-endian)
// are listed at the top of kuv_stream.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/stream.h"
#include "platform/values/date_time.h"
#include "platform/values/variant.h"

namespace kuv {

// The four bytes 01 02 03 00 that stand for a null or empty value.
inline constexpr char kNullMarker[4] = {1, 2, 3, 0};

class TkuvStream : public TStream {
 public:
  // Over a new memory stream of its own.
  TkuvStream();
  // Over a stream that is freed with this one.
  explicit TkuvStream(std::unique_ptr<TStream> inner);
  // Over a caller's stream, which stays the caller's.
  explicit TkuvStream(TStream& inner);

  int64_t Read(void* buffer, int64_t count) override { return inner_->Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return inner_->Write(buffer, count); }
  int64_t Seek(int64_t offset, SeekOrigin origin) override { return inner_->Seek(offset, origin); }
  void SetSize(int64_t size) override { inner_->SetSize(size); }
  int64_t GetSize() override { return inner_->GetSize(); }

  TStream& Inner() const { return *inner_; }
  bool OwnsInner() const { return owned_ != nullptr; }
  // Writes back the window of an inner buffered stream.
  void Flush();

  // Fixed-size values; a short read raises "Stream read error".
  int32_t ReadInteger();
  void WriteInteger(int32_t value);
  uint16_t ReadWord();
  void WriteWord(uint16_t value);
  double ReadDouble();
  void WriteDouble(double value);
  // A double of the amount, answered x 10 000 rounded (the money form).
  int64_t ReadMoney();
  // A double of day number x 86 400 000 + milliseconds since midnight.
  TDateTime ReadDateTime();
  void WriteDateTime(TDateTime value);

  // Length-prefixed texts and bytes.
  void WriteString(std::string_view text);
  std::string ReadString();
  void WriteDataString(std::string_view bytes);
  std::string ReadDataString();
  // n characters followed by one NUL (the reader of sized texts).
  std::string ReadTerminatedString();
  void SkipString();
  // The bytes without a length.
  void WriteRaw(std::string_view bytes);
  // count exact bytes; a count above 65535 must fit in the rest of the
  // stream. Raises "Stream read error" otherwise or when short.
  std::string ReadExact(int64_t count);

  // The source's size, then that many bytes from its position.
  void WriteStream(TStream& source);
  // A count, then that many bytes into the destination.
  void ReadStream(TStream& destination);

  void WriteNullMarker();
  // True (and the 4 bytes consumed) when the marker comes next; otherwise
  // the position is restored.
  bool ReadNullMarker();

  // The type code, then the value (see kuv_stream.cpp). A value that the
  // form cannot carry is converted to a type it can (smaller integers to
  // Integer, LongWord and Int64 to Double when exact) or refused with
  // "Can not store a variant of type (<name>) in TkuvStream.WriteVariant".
  void WriteVariant(const Variant& value);
  // A type the form does not know leaves value unchanged and reads nothing more.
  void ReadVariant(Variant& value);
  Variant ReadVariant();

 private:
  std::string ReadSizedText(int64_t length, const char* tooLongText, const char* shortText);

  std::unique_ptr<TStream> owned_;
  TStream* inner_;
};

}  // namespace kuv
