/*
 * Numbers PDF objects on the caller's thread and writes them on another. WriteObject and
 * WriteStream mark the number through Take, then queue a task that records the offset and puts the
 * bytes. After construction, position_, offsets_ and deflater_ belong to those tasks until Finish
 * has waited for them. The functions at the end format names, strings and numbers and deflate
 * bytes.
 */
#include "reports/rendering/pdf/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>

#include "platform/core/exception.h"

namespace kuv {

TPdfWriter::TPdfWriter(TStream& output) : output_(output) { Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); }

int32_t TPdfWriter::NewObject() {
  // Numbers start at 1, since the cross-reference table keeps 0 for its free entry.
  given_.push_back(false);
  return int32_t(given_.size());
}

void TPdfWriter::Take(int32_t number) {
  if (number < 1 || size_t(number) > given_.size() || given_[number - 1])
    throw Exception("PDF object " + std::to_string(number) + " was not handed out or is written twice");
  given_[number - 1] = true;
}

void TPdfWriter::Put(std::string_view bytes) {
  output_.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  position_ += int64_t(bytes.size());
}

void TPdfWriter::Begin(int32_t number) {
  // Objects may arrive out of number order, so gaps hold -1 until their own turn.
  if (offsets_.size() < size_t(number)) offsets_.resize(size_t(number), -1);
  offsets_[number - 1] = position_;
  Put(std::to_string(number) + " 0 obj\n");
}

void TPdfWriter::WriteObject(int32_t number, std::string body) {
  Take(number);
  behind_.Add([this, number, body = std::move(body)] {
    Begin(number);
    Put(body);
    Put("\nendobj\n");
  });
}

void TPdfWriter::WriteStream(int32_t number, std::string dictionary, std::string bytes, bool deflate) {
  Take(number);
  behind_.Add([this, number, dictionary = std::move(dictionary), bytes = std::move(bytes), deflate] {
    PutStream(number, dictionary, bytes, deflate);
  });
}

void TPdfWriter::PutStream(int32_t number, const std::string& dictionary, std::string_view bytes, bool deflate) {
  std::string deflated;
  if (deflate) {
    // Deflated before the head is written, because /Length precedes the bytes. The view then
    // points into deflated, which must outlive the Put below.
    deflated = deflater_.Deflate(bytes);
    bytes = deflated;
  }
  Begin(number);
  std::string head = "<<";
  head += dictionary;
  head += " /Length " + std::to_string(bytes.size());
  if (deflate) head += " /Filter /FlateDecode";
  head += ">>\nstream\n";
  Put(head);
  Put(bytes);
  Put("\nendstream\nendobj\n");
}

void TPdfWriter::Finish(int32_t root, int32_t info) {
  for (size_t i = 0; i < given_.size(); ++i)
    if (!given_[i]) throw Exception("PDF object " + std::to_string(i + 1) + " was never written");
  // Only after this may position_ and offsets_ be read here. With every number given, offsets_ has
  // an entry for each.
  behind_.Wait();
  const int64_t xref = position_;
  std::string table = "xref\n0 " + std::to_string(given_.size() + 1) + "\n0000000000 65535 f\r\n";
  for (int64_t at : offsets_) {
    std::string offset = std::to_string(at);
    // An offset of 1234 becomes "0000001234 00000 n" and CR LF, exactly the 20 bytes an entry must
    // have.
    table += std::string(offset.size() < 10 ? 10 - offset.size() : 0, '0') + offset + " 00000 n\r\n";
  }
  table += "trailer\n<< /Size " + std::to_string(given_.size() + 1) + " /Root " + std::to_string(root) +
           " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  Put(table);
}

std::string PdfName(std::string_view name) {
  static constexpr std::string_view kDelimiters = "#()<>[]{}/%";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "/";
  for (unsigned char c : name) {
    // "A B" comes out as "/A#20B".
    if (c < 0x21 || c > 0x7E || kDelimiters.find(char(c)) != std::string_view::npos) {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string PdfString(std::string_view bytes) {
  std::string out = "(";
  for (char c : bytes) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    out += c;
  }
  out += ')';
  return out;
}

void AppendPdfNumber(std::string& out, double value) {
  // In ten-thousandths, printed as whole digits: a page writes numbers by
  // the hundred thousand, and the decimal digits of a whole number of
  // ten-thousandths are those of the shortest form of its quotient.
  double units = std::round(value * 10000);
  // Far beyond any page; readers refuse what does not fit their reals.
  if (!std::isfinite(units)) units = 0;
  // The limit of 1e11 units is 10,000,000 as a value, which also keeps the cast to int64_t in
  // range.
  units = std::clamp(units, -1e11, 1e11);
  const auto whole = static_cast<int64_t>(units);
  // Laid out here and appended once: appending piece by piece cost more
  // than the digits.
  char buffer[32];
  char* at = buffer;
  // The sign is taken after rounding, so -0.00001 prints as "0" and not "-0".
  if (whole < 0) *at++ = '-';
  const uint64_t magnitude = whole < 0 ? uint64_t(-whole) : uint64_t(whole);
  at = std::to_chars(at, buffer + sizeof buffer, magnitude / 10000).ptr;
  uint32_t fraction = uint32_t(magnitude % 10000);
  if (fraction != 0) {
    int digits = 4;
    // Drops trailing zeros: 12.5 is 125000 units, its fraction 5000 shrinks to 5 and one digit is
    // left.
    for (; fraction % 10 == 0; fraction /= 10) --digits;
    *at++ = '.';
    // Filled from the right so that leading zeros survive: 0.05 has fraction 5 with two digits and
    // gives "05".
    for (int i = digits - 1; i >= 0; --i, fraction /= 10) at[i] = char('0' + fraction % 10);
    at += digits;
  }
  out.append(buffer, size_t(at - buffer));
}

std::string PdfNumber(double value) {
  std::string out;
  AppendPdfNumber(out, value);
  return out;
}

TDeflater::TDeflater() : stream_(std::make_unique<z_stream_s>()) {
  if (deflateInit(stream_.get(), kPdfDeflateLevel) != Z_OK) throw Exception("Cannot set up zlib");
}

TDeflater::~TDeflater() { deflateEnd(stream_.get()); }

std::string TDeflater::Deflate(std::string_view bytes) {
  z_stream& z = *stream_;
  // deflateBound gives the most the result can take, so a single call with Z_FINISH can complete
  // the stream.
  std::string out(deflateBound(&z, uLong(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  // Reset before the status is checked, so the kept state can start a new stream even after a
  // failure.
  deflateReset(&z);
  if (status != Z_STREAM_END) throw Exception("Cannot deflate a PDF stream");
  return out;
}

// Sets up zlib anew for the one call; the writer uses its own kept deflater_ instead.
std::string Deflate(std::string_view bytes) { return TDeflater().Deflate(bytes); }

}  // namespace kuv
