/*
 * Covers what can be tested without a database: how worker switches are counted in an argument
 * list, and that the module methods refuse a caller without the ADMIN group before doing anything
 * else.
 */
#include "server/system/module_methods.h"

#include <gtest/gtest.h>

#include "server/system/method_test_support.h"

namespace kuv {
namespace {

TEST(ModuleMethods, WorkerZeroPairsNeedExactlyZeroAfterTheSwitch) {
  // "00" fails because the value is compared as text, not as a number. A list starting with
  // "-worker" gives 0 because the first place belongs to the program, and a switch at the end has
  // no value to look at.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"kuvhost", "-Worker", "0", "-x"}, 1}, {{"kuvhost", "-worker", "00"}, 0},
      {{"kuvhost", "-worker", "1"}, 0},       {{"kuvhost", "serve", "-worker", "0"}, 1},
      {{"-worker", "0"}, 0},                  {{"kuvhost", "-worker", "0", "-WORKER", "0"}, 2},
      {{"kuvhost", "-worker"}, 0}};
  for (const auto& [args, pairs] : cases) EXPECT_EQ(WorkerZeroPairs(args), pairs) << ::testing::PrintToString(args);
}

TEST(ModuleMethods, EveryMethodNeedsTheAdminGroup) {
  const std::pair<const char*, TKuvMethodProc> methods[] = {{"Compiler", &ModuleCompiler},
                                                            {"Install", &ModuleInstall},
                                                            {"UnInstall", &ModuleUnInstall},
                                                            {"Upgrade", &ModuleUpgrade},
                                                            {"Initialize", &ModuleInitialize}};
  for (const auto& [name, routine] : methods) {
    IntfPtr<TTestInput> in(new TTestInput("/nonexistent/", {{"FILE_MINST", Variant("/nonexistent/x.minst")}}));
    IntfPtr<TTestOutput> out(new TTestOutput);
    try {
      // The null data pool and the absent pack make the order matter: a method that used either
      // before the group check would crash or raise another message.
      routine(in.get(), out.get(), nullptr);
      ADD_FAILURE() << name;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), std::string("Acesso negado: MODULE.") + name + " exige o grupo ADMIN");
    }
    EXPECT_TRUE(out->rows_.empty());
  }
}

}  // namespace
}  // namespace kuv
