/*
 * Checks address parsing and location texts against tables of cases, then runs both readers over
 * random texts. The tables pin exact results, while the random round looks at bounds and one size
 * rule.
 */
#include "client/ui/module_address.h"

#include <gtest/gtest.h>

#include <random>

namespace kuv {
namespace {

// The cases cover a comma after a dot, a comma after "&", an address that is its own target, and
// empty parts.
TEST(ModuleAddressTest, TargetsDocumentsAndParameters) {
  struct Case {
    const char* address;
    TModuleAddress expected;
  } cases[] = {
      {"_blank,sales.orders&id=5", {"_blank", "sales.orders", "&id=5"}},
      {"sales.orders,x", {"", "sales.orders,x", ""}},
      {"x&y,z", {"", "x", "&y,z"}},
      {"_blank", {"_blank", "_blank", ""}},
      {"_self&a=1", {"_self&a=1", "_self", "&a=1"}},
      {"main,", {"main", "", ""}},
      {"&", {"", "", "&"}},
      {"", {"", "", ""}},
  };
  for (const Case& c : cases) {
    TModuleAddress a = ParseModuleAddress(c.address);
    EXPECT_EQ(a.Target, c.expected.Target) << c.address;
    EXPECT_EQ(a.Document, c.expected.Document) << c.address;
    EXPECT_EQ(a.Params, c.expected.Params) << c.address;
  }
}

TEST(ModuleAddressTest, LocationsWrittenAndRead) {
  EXPECT_EQ(FormatLocation({"K", "N", ""}) + "()", "[{K}{N}{}]()");  // an empty frame
  struct Case {
    const char* text;
    int count;
    TLocation expected;
  } cases[] = {
      {"[{K}{N}{sales.orders&id=5}](x)", 3, {"K", "N", "sales.orders&id=5"}},
      {"[{a{b}c}{}{d}{e}]", 3, {"a{b}c", "", "d"}},  // balanced inner braces, a fourth part ignored
      {"[{K}{N", 1, {"K", "", ""}},                  // never closed
      {"}}{x}", 1, {"x", "", ""}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so that a part ParseLocation fails to clear shows up as "old".
    TLocation location{"old", "old", "old"};
    EXPECT_EQ(ParseLocation(c.text, location), c.count) << c.text;
    EXPECT_EQ(location.Key, c.expected.Key) << c.text;
    EXPECT_EQ(location.Name, c.expected.Name) << c.text;
    EXPECT_EQ(location.Address, c.expected.Address) << c.text;
  }
}

TEST(ModuleAddressTest, AnyTextIsReadWithinItsBounds) {
  // The fixed seed gives the same texts on every run.
  std::mt19937 random(31);
  // Mostly delimiters, so that short texts reach the splitting and nesting branches often.
  const std::string alphabet = "{}[]()&,._ab";
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 24, ' ');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    // A heap copy of exact size, so that a read past the end is caught.
    auto bytes = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), bytes.get());
    std::string_view view(bytes.get(), text.size());
    TModuleAddress address = ParseModuleAddress(view);
    // Target is left out of the sum because it can repeat the whole address, as "_self&a=1" does.
    // For "a,b&c" the sum is 1 + 2, below the 5 characters given.
    EXPECT_LE(address.Document.size() + address.Params.size(), text.size());
    TLocation location;
    ParseLocation(view, location);
  }
}

}  // namespace
}  // namespace kuv
