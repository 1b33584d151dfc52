#include "server/common/security/admin_group.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/cp1252.h"

namespace kuv {
namespace {

TEST(AdminGroup, OnlyTheGroupNameInAnyCaseIsTheAdministrators) {
  struct Case {
    std::string group;
    bool admin;
  };
  const Case cases[] = {
      {"ADMIN", true},           {"admin", true},          {"Admin", true},         {"aDmIn", true},
      {"root\\ADMIN", false},    {"ADMIN\\", false},       {"", false},             {"ADMINS", false},
      {"ADM", false},            {" ADMIN", false},        {"ADMIN ", false},       {std::string("ADMIN\0", 6), false},
      {std::string("ÁDMIN"_w), false}, {std::string("ADMÍN"_w), false}, {"USUARIOS", false}, {"ADMIN;GRUPO", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAdminGroup(c.group), c.admin) << c.group;
}

// Whatever byte stands in for one letter, only that letter in either case
// makes the name the administrators' group: no accented or other
// Windows-1252 letter folds onto an ASCII one.
TEST(AdminGroup, NoOtherByteFoldsOntoALetterOfTheName) {
  const std::string name = kAdminGroup;
  for (size_t at = 0; at < name.size(); ++at)
    for (int byte = 0; byte < 256; ++byte) {
      std::string group = name;
      group[at] = static_cast<char>(byte);
      const bool letter = byte == name[at] || byte == name[at] - 'A' + 'a';
      EXPECT_EQ(IsAdminGroup(group), letter) << "byte " << byte << " at " << at;
    }
}

TEST(AdminGroup, GroupNamesMatchIgnoringCaseOfAccentedLettersToo) {
  EXPECT_TRUE(SameGroupName("finanças"_w, "FINANÇAS"_w));
  EXPECT_FALSE(SameGroupName("FINANCAS", "FINANÇAS"_w));
  EXPECT_FALSE(SameGroupName("VENDAS", "root\\VENDAS"));
}

}  // namespace
}  // namespace kuv
