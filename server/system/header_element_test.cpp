#include "server/system/header_element.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"

namespace kuv {
namespace {

using Lines = std::vector<std::string>;

struct Parsed {
  int at;
  Lines attributes;
};

Parsed Parse(std::string_view text, const Lines& names) {
  Parsed p;
  p.at = ParseHeaderElement(text, names, p.attributes);
  return p;
}

TEST(HeaderElement, DeclarationThenElementWithBlanksAroundValues) {
  Parsed p = Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                   "<cube name=\"Vendas\" caption = \" Vendas 2 \">\r\n<dimension name=\"x\"/></cube>",
                   {"cube"});
  EXPECT_EQ(p.at, 0);
  EXPECT_EQ(p.attributes, (Lines{"name=Vendas", "caption=Vendas 2"}));
}

TEST(HeaderElement, FindsTheFirstListedElementIgnoringCase) {
  struct Case {
    const char* text;
    int at;
    Lines attributes;
  } cases[] = {
      // The attributes stop at the next tag; "<", ">" and "=" inside quotes are value.
      {"<root><FACT name=\"f\" expr=\"a<b>=c\"><dimension name=\"d\"/>", 0, {"name=f", "expr=a<b>=c"}},
      {"<dimension name=\"d\" /><fact name=\"f\">", 1, {"name=d"}},
      // A tab or a line break ends the name, and so does "/" of an empty element.
      {"<fact\tname=\"t\">", 0, {"name=t"}},
      {"<fact\r\nname=\"crlf\">", 0, {"name=crlf"}},
      {"<x/><fact/>", 0, {}},
      {"<!-- a=\"b\" --><other name=\"o\">", -1, {}},
      {"no tags at all", -1, {}},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.text, {"fact", "dimension"});
    EXPECT_EQ(p.at, c.at) << c.text;
    EXPECT_EQ(p.attributes, c.attributes) << c.text;
  }
}

TEST(HeaderElement, ReadsOnlyTheFirstKilobyte) {
  // The quote that opens late's value is the last byte read.
  const std::string name(kHeaderBytes - 20, 'n');
  Parsed p = Parse("<cube name=\"" + name + "\" late=\"x\">", {"cube"});
  EXPECT_EQ(p.at, 0);
  EXPECT_EQ(p.attributes, Lines{"name=" + name});
}

TEST(HeaderElement, EqualsOrQuoteBeforeTheNameIsMissingTagName) {
  for (const char* text : {"<=\"x\">", "<\"x\">", "<a b=\"1\"><=>"}) {
    std::vector<std::string> attributes;
    try {
      ParseHeaderElement(text, {"cube"}, attributes);
      ADD_FAILURE() << text;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Missing tag name") << text;
    }
  }
}

}  // namespace
}  // namespace kuv
