/*
 * Checks how a format list is split into items and how a name is matched against them.
 */
#include "reports/methods/report_format.h"

#include <gtest/gtest.h>

namespace kuv::Reports {
namespace {

TEST(ReportFormat, MatchesWholeItemsOfTheListWithoutCase) {
  struct TCase {
    const char* formats;
    const char* name;
    bool matches;
  };
  // A trailing blank belongs to the item, so "html " does not match, and an empty name never
  // matches because empty items are dropped. The last case needs accented Windows-1252 letters to
  // be upper-cased too.
  const TCase cases[] = {
      {"PDF", "pdf", true},          {"pdf", "PDF", true},         {"PDF, raw", "pdf", true},
      {"PDF, raw", "raw", true},     {"pdfx", "pdf", false},       {"xpdf", "pdf", false},
      {"html,pdf", "pdf", true},     {"   html", "html", true},    {"html ", "html", false},
      {"\"pdf\",xls", "pdf", true},  {"'p,df'", "p,df", true},     {"\"a\"\"b\"", "a\"b", true},
      {"", "pdf", false},            {",,pdf,", "pdf", true},      {"raw", "", false},
      {"a\xE7\xE3o", "A\xC7\xC3O", true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ReportFormatMatches(c.formats, c.name), c.matches) << c.formats << " / " << c.name;
}

TEST(ReportFormat, ItemsKeepTheirOrder) {
  // The blank between the closing quote and the comma is added to the quoted item, hence "X, Y ".
  EXPECT_EQ(ReportFormatItems(" pdf, 'x, y' ,raw"), (std::vector<std::string>{"PDF", "X, Y ", "RAW"}));
}

}  // namespace
}  // namespace kuv::Reports
