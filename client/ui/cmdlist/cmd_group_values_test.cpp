/*
 * Checks the name lookups of a command group on parsed lists: case folding, the answers for absent
 * names, and the empty name on groups of one and of two items.
 */
#include <gtest/gtest.h>

#include "client/ui/cmdlist/cmd_list_parser.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

TEST(CmdGroupValues, GroupsAndItemsByName) {
  TcmdListParser parser;
  EXPECT_EQ(parser.GroupCount(), 0);
  // Must be set before Parse, which hands these characters to a new scanner; otherwise "x[1]"
  // would break at its bracket.
  parser.AdditionalIdentChars = "[]";
  parser.Parse("LINK=\"a&b\";Caption=\"Altera\";_id=x[1]");
  ASSERT_EQ(parser.GroupCount(), 1);
  TcmdGroup& link = parser.Groups(0);
  EXPECT_TRUE(link.IsNamed("link"));
  EXPECT_EQ(link.Count(), 3);
  EXPECT_EQ(link.IndexOf("CAPTION"), 1);
  EXPECT_EQ(link.IndexOf("nada"), -1);
  EXPECT_EQ(link.Value("_ID"), "x[1]");  // "[]" read as identifier characters
  EXPECT_EQ(link.ValueDef("_tag", ""), "");
  EXPECT_EQ(link.ValueDef("caption", "d"), "Altera");
  TcmdGroup accented(&parser);
  accented.Name = "AÇÃO"_w;
  EXPECT_TRUE(accented.IsNamed(std::string("ação"_w)));  // accented letters fold too
}

TEST(CmdGroupValues, MissingItemRaisesItsName) {
  TcmdListParser parser;
  // The "," makes two groups: POINTER alone in the first, LINK and _id in the second.
  parser.Parse("POINTER=abc,LINK=1;_id=2");
  EXPECT_EQ(parser.Groups(0).Value(""), "abc");  // an empty name on a one-item group
  try {
    parser.Groups(1).Value("Caption");
    FAIL();
  } catch (const ESyntaxError& e) {
    EXPECT_EQ(e.Message(), "Parameter \"Caption\" not found");
  }
  EXPECT_THROW(parser.Groups(1).Value(""), ESyntaxError);  // two items: the empty name names none
  EXPECT_EQ(parser.Groups(1).ValueDef("", "d"), "d");
}

}  // namespace
}  // namespace kuv
