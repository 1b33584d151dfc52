#include "server/common/remote/locator_texts.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

const std::string kLibraryQuery = "SERVER_IMPLEMENTS_LIBRARY_3 quillomar";

TEST(LocatorTextsTest, WrittenForms) {
  EXPECT_EQ(LocatorUdpQuery(kLibraryQuery), "#COMMAND#SERVER_IMPLEMENTS_LIBRARY_3 quillomar#END#");
  EXPECT_EQ(LocatorServerQuery(kLibraryQuery, "srv:7000"), "#COMMAND#SERVER_IMPLEMENTS_LIBRARY_3 quillomar srv:7000#END#");
  EXPECT_EQ(LocatorReply(kLibraryQuery, "10.0.0.5", 0), "#RESPONSE#SERVER_IMPLEMENTS_LIBRARY_3 quillomar 10.0.0.5#END#");
  EXPECT_EQ(LocatorReply(kLibraryQuery, "10.0.0.5", 60000),
            "#RESPONSE#SERVER_IMPLEMENTS_LIBRARY_3 quillomar 10.0.0.5#END##TIMEOUT060000#");
  EXPECT_EQ(LocatorReply(kLibraryQuery, "h", 5000000), "#RESPONSE#SERVER_IMPLEMENTS_LIBRARY_3 quillomar h#END##TIMEOUT999999#");
  EXPECT_EQ(ParseLocatorCommand("#COMMAND#a b#END#"), "a b");
  EXPECT_EQ(ParseLocatorCommand("#COMMAND##END#"), "");
  EXPECT_FALSE(ParseLocatorCommand("#COMMAND#a b"));
  EXPECT_FALSE(ParseLocatorCommand("#COMMAND#END#"));
}

TEST(LocatorTextsTest, RepliesThatAnswerTheQuery) {
  struct Case {
    std::string reply;
    std::optional<std::string> address;
    std::optional<uint32_t> lifetime;
  };
  const std::string head = "#RESPONSE#" + kLibraryQuery + " ";
  const Case cases[] = {
      {head + "10.0.0.5#END#", "10.0.0.5", std::nullopt},
      {head + "10.0.0.5#END##TIMEOUT060000#", "10.0.0.5", 60000},
      {head + "10.0.0.5#END##TIMEOUT06x000#", "10.0.0.5", 0},  // digits that are no number
      {head + "srv%10.0.0.5:7000#END#X", std::nullopt, std::nullopt},
      {"#RESPONSE#server_implements_library_3 QUILLOMAR h#END#", "h", std::nullopt},  // case of a..z
      {"#RESPONSE#SERVER_IMPLEMENTS_LIBRARY_3 other h#END#", std::nullopt, std::nullopt},  // another query
      {"#RESPONSE#" + kLibraryQuery + "#END#", std::nullopt, std::nullopt},
      {head + "#END#", std::nullopt, std::nullopt},                 // no address
      {head + "10.0.0.5 x#END#", std::nullopt, std::nullopt},       // a blank in the address
      {head + "10.0.0.5\n#END#", std::nullopt, std::nullopt},       // a control character
      {head + "10.0.0.5", std::nullopt, std::nullopt},              // cut short
      {"#COMMAND#" + kLibraryQuery + " 10.0.0.5#END#", std::nullopt, std::nullopt},
      {"#TIMEOUT060000#", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<TLocatorReply> parsed = ParseLocatorReply(c.reply, kLibraryQuery);
    ASSERT_EQ(parsed.has_value(), c.address.has_value()) << c.reply;
    if (!parsed) continue;
    EXPECT_EQ(parsed->Address, *c.address) << c.reply;
    EXPECT_EQ(parsed->Lifetime, c.lifetime) << c.reply;
  }
  EXPECT_EQ(ParseLocatorReply(head + "srv%10.0.0.5:7000#END#", kLibraryQuery)->Address, "srv%10.0.0.5:7000");
}

}  // namespace
}  // namespace kuv
