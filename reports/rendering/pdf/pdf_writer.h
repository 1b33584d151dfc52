#pragma once
// TPdfWriter: the bytes of a PDF 1.4 file, written front to back.
//   header   "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n" (the second line marks the file binary)
//   object   "N 0 obj\n" body "\nendobj\n"; objects come in any order
//   stream   the body is "<<" dictionary " /Length L" [" /Filter /FlateDecode"] ">>\nstream\n",
//            L bytes, "\nendstream"
//   xref     "xref\n0 S\n", then 20 bytes per object 0 ... S-1: "0000000000 65535 f\r\n"
//            for object 0, the ten-digit offset of "N 0 obj" and " 00000 n\r\n" for the others
//   trailer  "trailer\n<< /Size S /Root R 0 R /Info I 0 R >>\nstartxref\n" the offset of
//            "xref" "\n%%EOF\n"
// Numbers are handed out by NewObject before their objects are written, so
// that objects refer forward; every number handed out is written once.
// No dates and no file identifier: equal pages give equal bytes.
// Objects are deflated and written behind the caller (TWriteBehind), in
// the order they were given: the bytes are those of writing them at once.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/stream.h"
#include "reports/rendering/pdf/pdf_write_behind.h"

struct z_stream_s;

namespace kuv {

// Deflates at kPdfDeflateLevel (zlib streams), one state kept for every
// stream: setting zlib up costs more than deflating a page.
// A page's content stream, mostly numbers and operators, comes out a fifth
// larger at level 2 than at zlib's default (6), deflated in a third of the
// time: deflating was a fifth of writing a report's pages.
inline constexpr int kPdfDeflateLevel = 2;

class TDeflater {
 public:
  TDeflater();
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  std::string Deflate(std::string_view bytes);

 private:
  std::unique_ptr<z_stream_s> stream_;
};

class TPdfWriter {
 public:
  // Writes the header.
  explicit TPdfWriter(TStream& output);
  TPdfWriter(const TPdfWriter&) = delete;
  TPdfWriter& operator=(const TPdfWriter&) = delete;

  int32_t NewObject();
  void WriteObject(int32_t number, std::string body);
  // dictionary holds the entries without "<<" and ">>" nor /Length; the
  // bytes are deflated at kPdfDeflateLevel when deflate is set.
  void WriteStream(int32_t number, std::string dictionary, std::string bytes, bool deflate);
  // The cross-reference table and the trailer, once everything given is
  // written; raises when an object handed out was not given.
  void Finish(int32_t root, int32_t info);

 private:
  // Marks the object given: raises when it was not handed out or was given before.
  void Take(int32_t number);
  // On the writing thread.
  void Put(std::string_view bytes);
  void Begin(int32_t number);
  void PutStream(int32_t number, const std::string& dictionary, std::string_view bytes, bool deflate);

  TStream& output_;
  std::vector<bool> given_;  // by number - 1
  // The writing thread's: where each object starts, by number - 1.
  TDeflater deflater_;
  int64_t position_ = 0;
  std::vector<int64_t> offsets_;
  // Last, so that it stops before what its tasks use goes.
  TWriteBehind behind_;
};

// A name object: "/" and the name, with "#" and two hexadecimal digits for
// "#", the delimiters and every byte outside "!" ... "~".
std::string PdfName(std::string_view name);
// A literal string: "(", the bytes with "\", "(" and ")" escaped and CR as
// "\r" (a reader would take a raw CR for a line feed), ")".
std::string PdfString(std::string_view bytes);
// A number as PDF writes it: whole numbers without a point, others with at
// most four decimals, never an exponent.
void AppendPdfNumber(std::string& out, double value);
std::string PdfNumber(double value);
// The bytes deflated at kPdfDeflateLevel (a zlib stream), once.
std::string Deflate(std::string_view bytes);

}  // namespace kuv
