/*
 * Runs the customisation access check over a table of callers, targets and save levels, with ana
 * as the calling user in each case.
 */
#include "server/system/customization_methods.h"

#include <gtest/gtest.h>

#include "platform/text/cp1252.h"
#include "server/system/method_test_support.h"

using namespace kuv;

namespace {

TEST(CustomizationAccess, OtherUsersGroupsAndSharedLevelsNeedAdmin) {
  const struct {
    const char* callerGroup;
    const char* user;
    const char* group;
    int saveLevel;
    bool allowed;
  } cases[] = {
      {"VENDAS", "", "", 2, true},         {"VENDAS", "ANA", "vendas", 2, true},
      {"VENDAS", "bia", "", 2, false},     {"VENDAS", "", "COMPRAS", -1, false},
      {"VENDAS", "", "", 1, false},        {"VENDAS", "", "", 0, false},
      {"VENDAS", "", "", -1, true},        {"ADMIN", "bia", "COMPRAS", 0, true},
  };
  for (const auto& c : cases) {
    // The caller is ana in lower case, so the row that names ANA and vendas passes only when user
    // and group are compared without regard to case.
    IntfPtr<TTestInput> in(new TTestInput("", {}));
    in->user_ = "ana";
    in->group_ = c.callerGroup;
    SCOPED_TRACE(std::string(c.callerGroup) + " " + c.user + " " + c.group + " " + std::to_string(c.saveLevel));
    if (c.allowed) {
      EXPECT_NO_THROW(CheckCustomizationAccess(in.get(), c.user, c.group, c.saveLevel));
    } else {
      try {
        CheckCustomizationAccess(in.get(), c.user, c.group, c.saveLevel);
        // ADD_FAILURE records the failure without throwing, so the handler below sees only what
        // the check itself threw.
        ADD_FAILURE() << "allowed";
      } catch (const Exception& e) {
        EXPECT_EQ(e.what(), std::string("Acesso negado: personalização de outro usuário ou nível exige o grupo ADMIN"_w));
      }
    }
  }
}

}  // namespace
