/*
 * Compares the conversion with fixed byte pairs: empty text, plain ASCII, and single bytes that
 * become two or three, as 80 becomes E2 82 AC.
 */
#include "reports/rendering/pages/ansi_to_utf8.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(AnsiToUtf8, EncodesWindows1252Bytes) {
  struct Case {
    std::string Text, Utf8;
  } cases[] = {
      {"", ""},
      {"\xE9", "\xC3\xA9"},
      {"\x80", "\xE2\x82\xAC"},
      {"\x81", "\xC2\x81"},
      {"\x8D\x8F\x90\x9D", "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"plain ASCII 123", "plain ASCII 123"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiToUtf8Text(c.Text), c.Utf8);
}

}  // namespace
}  // namespace kuv
