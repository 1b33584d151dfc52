// Extension modules: how a transaction's modules are named and found, and
// how a frame's handlers are loaded from copies of the test module.
#include "client/methodframe/extensions/mfe_handlers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "client/methodframe/extensions/mfe_test_module.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {
namespace {

TEST(MFEModuleNames, TransactionNamesAndFileNames) {
  struct TNameCase {
    const char* transaction;
    const char* moduleName;
  };
  // The cut at the last "." comes before the replacement: "a!x.b.c" becomes "a!x.b", then "a_x_b".
  // A "!" never counts as the cutting point.
  const TNameCase names[] = {
      {"a.b.c", "a_b"},
      {"quillomar.clientes.Cadastro", "quillomar_clientes"},
      {"a!x.b.c", "a_x_b"},  // "!" like "."
      {"a.b!c.d", "a_b_c"},
      {"a.b", "a"},
      {"a.b.c.d", "a_b_c"},
      {"semponto", ""},
  };
  for (const TNameCase& c : names) EXPECT_EQ(ModuleNameOfTransaction(c.transaction), c.moduleName) << c.transaction;

  // The names probe the edges of the match: "a_bc.mfe" holds "A_B" without the "_" after it,
  // "x_a_b_z.mfe" holds "A_B_" in the middle, and two entries differ only in case and must both be
  // kept.
  const std::vector<std::string> files = {"A_B_X.MFE", "a_b.mfe", "a_b_y.mfe", "a_bc.mfe", "x_a_b_z.mfe",
                                          "A_B.MFE",   "a_c_b.mfe", "b.mfe"};
  struct TFindCase {
    const char* name;
    std::vector<std::string> found;
  };
  const TFindCase finds[] = {
      {"a_b", {"A_B_X.MFE", "a_b.mfe", "a_b_y.mfe", "x_a_b_z.mfe", "A_B.MFE"}},
      {"A_b", {"A_B_X.MFE", "a_b.mfe", "a_b_y.mfe", "x_a_b_z.mfe", "A_B.MFE"}},
      {"b", {"A_B_X.MFE", "a_b_y.mfe", "x_a_b_z.mfe", "b.mfe"}},  // "B_" anywhere in the name, or "B.MFE"
      {"a_c", {"a_c_b.mfe"}},
      {"zz", {}},
      {"", {}},
  };
  for (const TFindCase& c : finds) {
    // Filled beforehand so that a search which finds nothing must also empty the result.
    std::vector<std::string> found{"stale"};
    EXPECT_EQ(FindModules(files, c.name, found), !c.found.empty()) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
  }
}

// The calls logged by the module copy behind the object, or a readable mark when the object does
// not answer IMFETestLog.
std::string Calls(IInterface* object) {
  IntfPtr<IMFETestLog> log = Supports<IMFETestLog>(object);
  return log ? Utf16ToCp1252(log->Calls()) : "<no log>";
}

// Global because the replacement routine is a plain function with no parameter through which to
// reach the test object; SetUp empties it for each test.
std::vector<std::pair<std::string, std::string>> g_boxes;
int32_t RecordBox(const std::string& text, const std::string& caption, uint32_t) {
  g_boxes.emplace_back(text, caption);
  return IDOK;
}

class MFEHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    // Exchange hands back the routine in place before, which TearDown must restore so that later
    // tests do not go on recording here.
    saved_box_ = MessageBoxRoutine().Exchange(&RecordBox);
  }
  void TearDown() override { MessageBoxRoutine().Exchange(saved_box_); }

  // A copy of the test module in the apps folder; each copy loads on its own.
  void PutModule(const std::string& name) {
    // Succeeds when the folder is already there, so a test can put several modules.
    std::filesystem::create_directories(folder_ / "apps");
    std::filesystem::copy_file(KUV_MFE_TEST_MODULE, folder_ / ("apps/" + name));
  }
  // Listed like a module because of its name, but its content cannot be loaded, which drives the
  // failure path of LoadModule.
  void PutBroken(const std::string& name) { folder_.Put("apps/" + name, "not a module"); }

  ScratchFolder folder_;
  TMessageBoxProc saved_box_ = nullptr;
};

// The modules are put in reverse order to show the sorting, and "A_teste.MFE" shows that the
// extension matches in either case. The ".dll" file and the file outside the apps folder must stay
// out.
TEST_F(MFEHandlersTest, TheListHoldsTheAppsFolderModulesAsFirstListed) {
  PutModule("b_teste.mfe");
  PutModule("A_teste.MFE");
  folder_.Put("apps/a_teste.dll", "x");
  folder_.Put("a_fora.mfe", "x");
  TMFEModuleList modules(folder_ / "apps");
  EXPECT_EQ(modules.Names(), (std::vector<std::string>{"A_teste.MFE", "b_teste.mfe"}));
  PutModule("c_teste.mfe");
  EXPECT_EQ(modules.Names().size(), 2u);  // listed once
  EXPECT_EQ(modules.PathOf("b_teste.mfe"), folder_ / "apps/b_teste.mfe");
}

// The module name is "quillomar_clientes". One file matches through the "_" after it, one by being
// equal up to ".MFE", and the broken one matches but cannot be made; the "produtos" file does not
// match. That leaves two handlers and no box.
TEST_F(MFEHandlersTest, ATransactionLoadsItsModulesWithTheFullNameAndSkipsBrokenOnes) {
  PutModule("quillomar_clientes_teste.mfe");
  PutModule("QUILLOMAR_CLIENTES.MFE");
  PutModule("quillomar_produtos_teste.mfe");
  PutBroken("quillomar_clientes_quebrado.mfe");
  TMFEModuleList modules(folder_ / "apps");
  TMFEHandlers handlers(modules);
  handlers.Add(nullptr);  // cleared by the load
  handlers.LoadForTransaction("quillomar.clientes.Cadastro");
  ASSERT_EQ(handlers.Items().size(), 2u);
  // Exactly one line each: every copy of the module keeps its own log, so a log shared between the
  // copies would show two lines here.
  for (const auto& handler : handlers.Items())
    EXPECT_EQ(Calls(handler.get()), "CreateHandler quillomar.clientes.Cadastro\n");
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(MFEHandlersTest, AFailingCustomisationExtensionShowsItsBoxWhileTheOthersLoad) {
  PutBroken("quebrado_x.mfe");
  PutModule("extra_teste.mfe");
  PutModule("outra_teste.mfe");
  TMFEModuleList modules(folder_ / "apps");
  TMFEHandlers handlers(modules);
  // "quebrado" finds a file that fails and gives the one box, " extra " is trimmed and loads, the
  // empty piece and "nenhum" find nothing and stay silent, and "outra" still loads after the
  // failure. The result is two handlers in list order.
  handlers.LoadExtensions("quebrado; extra ;;nenhum;outra", "a.b!c.Cadastro");
  ASSERT_EQ(handlers.Items().size(), 2u);
  // The "!" survives because only module names have it replaced; the handler is asked for with the
  // transaction as given.
  EXPECT_EQ(Calls(handlers.Items()[0].get()), "CreateHandler a.b!c.Cadastro\n");
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].first, std::string("Extensão ( quebrado_x.mfe ) não pode ser carregada !"_w));
  EXPECT_EQ(g_boxes[0].second, "Error");
}

}  // namespace
}  // namespace kuv
