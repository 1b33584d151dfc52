// The PDF byte writer against a file laid out by hand from its table, and
// the escaping of names, strings and numbers.
#include "reports/rendering/pdf/pdf_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/exception.h"

namespace kuv {
namespace {

// Both numbers are taken first and then written in reverse, so the file shows object 2 ahead of
// object 1 while the table still lists them by number. Offsets follow from the lengths: 15 + 56 =
// 71 for object 1, whose 30 bytes put the table at 101.
TEST(PdfWriter, WritesObjectsXrefAndTrailerAsTheLayoutSays) {
  TMemoryStream out;
  TPdfWriter writer(out);
  const int32_t root = writer.NewObject(), stream = writer.NewObject();
  // The false leaves the three bytes undeflated, so they can be compared as they stand. The
  // dictionary text brings its own leading space, and the writer adds /Length after it.
  writer.WriteStream(stream, " /K 1", "xyz", false);  // written before the object that refers to it
  writer.WriteObject(root, "<< /B 2 0 R >>");
  writer.Finish(root, root);
  // Offsets counted by hand: the header is 15 bytes, object 2 is 56.
  const std::string expected =
      "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"
      "2 0 obj\n<< /K 1 /Length 3>>\nstream\nxyz\nendstream\nendobj\n"
      "1 0 obj\n<< /B 2 0 R >>\nendobj\n"
      "xref\n0 3\n"
      "0000000000 65535 f\r\n"
      "0000000071 00000 n\r\n"
      "0000000015 00000 n\r\n"
      "trailer\n<< /Size 3 /Root 1 0 R /Info 1 0 R >>\nstartxref\n101\n%%EOF\n";
  // Table entries end in CR LF because the PDF format fixes each at 20 bytes, which lets a reader
  // reach entry n by multiplication.
  EXPECT_EQ(out.ToString(), expected);
}

TEST(PdfWriter, DeflatesAStream) {
  TMemoryStream out;
  TPdfWriter writer(out);
  const int32_t object = writer.NewObject();
  const std::string content(1000, 'a');
  writer.WriteStream(object, "", content, true);
  writer.Finish(object, object);
  const std::string bytes = out.ToString();
  // The dictionary comes before the data, so the first "stream\n" is the keyword itself, and 7 is
  // its length. The newline before "endstream" is not part of the data.
  const size_t start = bytes.find("stream\n") + 7, end = bytes.find("\nendstream");
  ASSERT_NE(bytes.find("/Filter /FlateDecode"), std::string::npos);
  EXPECT_EQ(bytes.substr(start, end - start), Deflate(content));
  std::string inflated(content.size(), '\0');
  // On entry size is the room in the buffer, and uncompress sets it to the bytes produced. A short
  // result would leave zero bytes at the end and fail the comparison with content.
  uLongf size = uLongf(inflated.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(bytes.data() + start), uLong(end - start)),
            Z_OK);
  EXPECT_EQ(inflated, content);
  EXPECT_EQ(static_cast<unsigned char>(Deflate(content)[1]), 0x5E) << "zlib header of levels 2 to 5";
}

// Every number handed out must be written exactly once before Finish, since each needs an offset
// in the cross-reference table. Here 1 and 2 are handed out, so 3 is refused, a second write of 1
// is refused, and Finish fails because 2 has no bytes.
TEST(PdfWriter, RefusesObjectsNotHandedOutWrittenTwiceOrNeverWritten) {
  TMemoryStream out;
  TPdfWriter writer(out);
  const int32_t a = writer.NewObject(), b = writer.NewObject();
  EXPECT_THROW(writer.WriteObject(3, "null"), Exception);
  writer.WriteObject(a, "null");
  EXPECT_THROW(writer.WriteObject(a, "null"), Exception);
  EXPECT_THROW(writer.Finish(a, a), Exception) << "object " << b << " never written";
}

// Objects are written behind the caller: many more than wait at once, in
// the order given (not by number), each where the cross-reference says.
TEST(PdfWriter, ObjectsComeOutInTheOrderGivenWhereTheTableSays) {
  TMemoryStream out;
  TPdfWriter writer(out);
  std::vector<int32_t> numbers;
  for (int i = 0; i < 60; ++i) numbers.push_back(writer.NewObject());
  std::vector<int32_t> order;
  // The step of 7 visits each index once: 0, 7, 14 and so on to 56, then 63 % 60 = 3. The objects
  // are therefore written as 1, 8, 15 ... 57, 4 ...
  for (int i = 0; i < 60; ++i) order.push_back(numbers[(i * 7) % 60]);  // 7 and 60 share no factor
  for (int32_t number : order) {
    // Odd numbers become deflated streams of growing length, from 50 bytes to 2950, and even ones
    // stay tiny, so the work per object differs widely while the order must hold.
    if (number % 2) writer.WriteStream(number, "", std::string(size_t(number) * 50, char('a' + number % 26)), true);
    else writer.WriteObject(number, "(" + std::to_string(number) + ")");
  }
  writer.Finish(order[0], order[1]);
  const std::string bytes = out.ToString();
  const size_t table = bytes.find("xref\n0 61\n");
  ASSERT_NE(table, std::string::npos);
  size_t previous = 0;
  for (int32_t number : order) {
    // The leading newline keeps the search for object 1 from matching inside "11 0 obj". The
    // offset in the table is that of the digit, one past the newline.
    const size_t line = bytes.find("\n" + std::to_string(number) + " 0 obj\n");
    ASSERT_NE(line, std::string::npos) << number;
    const size_t at = line + 1;
    EXPECT_GT(at, previous) << number;
    previous = at;
    const std::string entry = bytes.substr(table + 11 + 20 * size_t(number), 20);
    EXPECT_EQ(std::stoll(entry.substr(0, 10)), int64_t(at)) << number;
  }
}

// An output that refuses bytes: its error reaches the caller, no later
// than Finish, and the writer can still be let go.
TEST(PdfWriter, AnOutputErrorReachesTheCaller) {
  class TFullStream : public TMemoryStream {
   public:
    int64_t Write(const void* buffer, int64_t count) override {
      // A write that would pass 4000 bytes is refused whole, with 0 as the count taken. The
      // hundred objects below hold 10000 bytes of content alone, so the limit is certainly
      // reached.
      return GetSize() + count > 4000 ? 0 : TMemoryStream::Write(buffer, count);
    }
  } out;
  TPdfWriter writer(out);
  // Writing and finishing sit in one lambda because the error may surface at a later WriteObject
  // or only at Finish; either satisfies the test.
  auto writeMany = [&] {
    for (int i = 0; i < 100; ++i) writer.WriteObject(writer.NewObject(), std::string(100, 'x'));
    writer.Finish(1, 1);
  };
  EXPECT_THROW(writeMany(), Exception);
}

// In names, delimiters, the space, # and bytes beyond ASCII turn into # and two hex digits, while
// the comma stays. Strings escape parentheses even when they balance, and the carriage return,
// which a PDF reader would otherwise take for a line feed; other high bytes pass unchanged.
TEST(PdfWriter, EscapesNamesStringsAndWritesPlainNumbers) {
  const struct {
    std::string In, Name;
  } names[] = {
      {"Arial,Bold", "/Arial,Bold"},
      {"Times New Roman", "/Times#20New#20Roman"},
      {"a#b/c(d)", "/a#23b#2Fc#28d#29"},
      {"<[{%}]>", "/#3C#5B#7B#25#7D#5D#3E"},
      {"S\xE3o", "/S#E3o"},
      {"", "/"},
  };
  for (const auto& c : names) EXPECT_EQ(PdfName(c.In), c.Name) << c.In;
  const struct {
    std::string In, String;
  } strings[] = {
      {"plain", "(plain)"},
      {"a\\b", "(a\\\\b)"},
      {"(x) y)", "(\\(x\\) y\\))"},
      {"line\rnext", "(line\\rnext)"},
      {"\xE7\xE3 \x80", "(\xE7\xE3 \x80)"},
  };
  for (const auto& c : strings) EXPECT_EQ(PdfString(c.In), c.String) << c.In;
  // Numbers keep at most four decimals and never an exponent, which PDF does not allow. -0.00001
  // rounds to zero and loses its sign, -2.00049 becomes -2.0005, and large values stop at 10000000
  // either way. NaN gives 0, and so does 1e305, which times 10000 would exceed a double.
  const struct {
    double In;
    const char* Out;
  } numbers[] = {{0, "0"}, {-0.0, "0"}, {12, "12"}, {-3.5, "-3.5"}, {0.1, "0.1"}, {1.0 / 3, "0.3333"},
                 {841.68, "841.68"}, {1e20, "10000000"}, {-1e20, "-10000000"}, {-0.00001, "0"},
                 {0.00005, "0.0001"}, {-2.00049, "-2.0005"}, {7.0102, "7.0102"}, {-0.25, "-0.25"},
                 {9999999.99996, "10000000"}, {1e305, "0"}, {std::nan(""), "0"}};
  for (const auto& c : numbers) EXPECT_EQ(PdfNumber(c.In), c.Out) << c.In;
}

}  // namespace
}  // namespace kuv
