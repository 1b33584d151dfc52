/*
 * Runs the data-edit provider against a small interface library written to a test folder, with a
 * fake context and fake business calls. Tests pass a command text to Fill or Shapes and compare
 * the records, either field by field or as one joined text per item. NewProvider is the hinge of
 * the cache tests: dropping the old provider writes the cache file, and the new one reads it at
 * its first object. Further tests cover changed library dates, failing builds, damaged cache files
 * and randomly altered commands.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "plugins/stdplugin/cadastros_library_for_tests.h"
#include "plugins/stdplugin/data_edit_sp.h"
#include "plugins/stdplugin/name_crc.h"
#include "plugins/stdplugin/plugin_settings.h"
#include "plugins/stdplugin/sp_fakes_for_tests.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/interfaces/interfaces_test_util.h"
#include "server/common/loader/file_stamp.h"

namespace kuv {
namespace {

using sp_test::Row;

// Caption|action|kind|key field|object name.
std::string ItemShape(const TAccessRec& r) {
  return r.Caption + "|" + r.Action + "|" + std::to_string(r.Kind) + "|" + r.Text2 + "|" + r.Text1;
}

class DataEditSP : public InterfaceFolderTest {
 protected:
  void SetUp() override {
    InterfaceFolderTest::SetUp();
    WriteCadastros(Path("cadastros.kuv"));
    // The one workflow class there is, in the upper case the provider searches for; so of the test
    // objects only clientes.Cadastro gets a workflow item.
    calls_.Answers["KUVWORKFLOW.MODELS.ListAllActive"] = {Row({{"SOURCECLASS", "CADASTROS.CLIENTES.CADASTRO"}})};
    NewProvider();
  }
  void TearDown() override {
    // The provider goes before the folder fixture is torn down, because its destructor still
    // writes the cache file there.
    provider_.reset();
    InterfaceFolderTest::TearDown();
  }

  void NewProvider() {
    // Released before the next one is made, so that the old provider's cache file is on disk when
    // the new one first looks for it.
    provider_.reset();
    made_ = NewCOMObject<TDataEditSP>();
    provider_ = made_;
    // Must be set before the first Fill: the cache is read at the first object group and not
    // again.
    made_->CacheFile = Path(kKeyCacheFile);
    made_->SetBusinessCall(calls_.Routine());
  }

  std::vector<TAccessRec> Fill(const std::string& command) {
    IntfPtr<IAccessList> list;
    // The counter is a member and runs on, so a second Fill in the same test continues the
    // numbering of the first.
    provider_->FillAccessList(context_.get(), command.c_str(), counter_, caption_.get(), "pai", list.Receive());
    return sp_test::Records(*list);
  }
  std::vector<std::string> Shapes(const std::string& command) {
    std::vector<std::string> shapes;
    for (const TAccessRec& r : Fill(command)) shapes.push_back(ItemShape(r));
    return shapes;
  }

  static std::string Object(const char* name) { return std::string("#dataform&OBJECT=\"") + name + "\";VIEW=\"vw\""; }

  // The items of clientes.Cadastro when built from the library.
  static std::vector<std::string> ClientItems() {
    // Two methods give two items each: Altera gives the edit item (kind 4) and the read-only one
    // (14), Insere gives the insert item (3) and the copy (13).
    const std::string m = "vw&Method=\"cadastros.clientes.Cadastro.";
    return {"Cadastros\\Inclui Cliente|" + m + "Insere\",Option=\"ClearOnSubmit\"|3|CODIGO|cadastros.Registro",
            "Cadastros\\Altera Cliente|" + m + "Altera\";Key=data.CODIGO,Option=\"CloseOnSubmit\"|4|CODIGO|cadastros.Registro",
            "Cadastros\\Consulta Cliente|" + m + "Altera\";Key=data.CODIGO,Option=\"ReadOnly\"|14|CODIGO|cadastros.Registro",
            "Cadastros\\Exclui|#dataform&Method=\"cadastros.clientes.Cadastro.Exclui\";Key=data.CODIGO,"
            "Option=\"CloseOnSubmit\"|5|CODIGO|cadastros.Registro",
            "Cadastros\\Lista|cadastros.clientes.Cadastro.Lista|6|CODIGO|cadastros.Registro",
            "Cadastros\\Copiar|" + m + "Insere\";Key=data.CODIGO,Option=\"CloseOnSubmit,IsCopy\"|13|CODIGO|"
            "cadastros.Registro"};
  }
  static std::vector<std::string> FromCache(std::vector<std::string> items) {
    // Cuts off key field and object name, which cached items lack:
    // "...Lista|6|CODIGO|cadastros.Registro" becomes "...Lista|6||". The "data.CODIGO" inside an
    // action has no bar before it and is not hit.
    for (std::string& item : items) item = item.substr(0, item.find("|CODIGO|")) + "||";
    return items;
  }

  IntfPtr<sp_test::TFakeContext> context_{new sp_test::TFakeContext};
  sp_test::TFakeCalls calls_;
  // A plain pointer to the same object, for the members the interface does not offer; provider_ is
  // what keeps it alive.
  TDataEditSP* made_ = nullptr;
  IntfPtr<ISecurityProvider> provider_;
  IntfPtr<TString> caption_{new TString};
  int32_t counter_ = 10;
};

TEST_F(DataEditSP, PointerLinkAndAccessKeyGroups) {
  // Only L2 counts as a standard link here, so L1 must have its form replaced while L2 keeps it.
  made_->Links = {"L2"};
  const std::vector<TAccessRec> records = Fill(
      "ignored.form&POINTER=\"cli\";Caption=\"Clientes\";_defaccess=\"GRANT\","
      "LINK=\"STANDARD.TDataEdit&Method=x\";_id=\"L1\";Caption=\"Ver\";OBJECTACTION=\"1\";DEFAULTEDIT=\"1\";_keyw=\"kw\","
      "LINK=\"standard.tdataedit&y\";_id=\"L2\";Caption=\"Padrao\";_tag=\"9\";DEFAULTEDIT=\"1\","
      "ACCESSKEY=\"Chave\";_id=\"K1\",OUTRO=\"x\"");
  // Five groups give four records, as OUTRO is none of the known names.
  ASSERT_EQ(records.size(), 4u);
  const TAccessRec& pointer = records[0];
  EXPECT_EQ(pointer.Number, 11);  // Counter + 1
  EXPECT_EQ(pointer.Key, "cad.0");
  EXPECT_EQ(pointer.Caption, "Cadastros\\Clientes");
  EXPECT_EQ(pointer.Action, "cli");
  EXPECT_EQ(pointer.Pointer, "cli");
  EXPECT_EQ(pointer.Kind, 2);
  // The command says "GRANT": the grant word is compared ignoring case.
  EXPECT_EQ(pointer.Granted, 1);
  EXPECT_EQ(pointer.ParentKey, "pai");
  EXPECT_EQ(pointer.Condition + "/" + pointer.Text3 + "/" + pointer.Option, "um/dois/tres");
  const TAccessRec& link = records[1];
  EXPECT_EQ(link.Key, "L1");  // not prefixed
  EXPECT_EQ(link.Action, "#dataform&Method=x");
  // OBJECTACTION gives 1 and DEFAULTEDIT gives 2, together 3.
  EXPECT_EQ(link.Level, 3);
  EXPECT_EQ(link.Category, "kw");
  EXPECT_EQ(link.Kind, 2);
  EXPECT_EQ(link.KeyKind, 1);  // the form part starts with "#"
  const TAccessRec& standard = records[2];
  EXPECT_EQ(standard.Action, "standard.tdataedit&y");  // a standard link keeps its form
  EXPECT_EQ(standard.Kind, 9);
  EXPECT_EQ(standard.Level, 2);
  // No _defaccess leaves the grant word empty, which means denied.
  EXPECT_EQ(standard.Granted, 0);
  EXPECT_EQ(records[3].Key, "cad.K1");
  EXPECT_EQ(records[3].Caption, "Cadastros\\Chave");
  EXPECT_EQ(records[3].Kind, 8);
  EXPECT_EQ(counter_, 14);  // the last item's number
}

TEST_F(DataEditSP, ObjectItemsBuiltThenCached) {
  std::vector<std::string> built = ClientItems();
  built.push_back("Cadastros\\Workflow|_blank," + PluginSettings().WorkflowViewer +
                  "&sourceclass=\"CADASTROS.CLIENTES.CADASTRO\",sourcekey=data.CODIGO|12|CODIGO|cadastros.Registro");
  EXPECT_EQ(Shapes(Object("cadastros.clientes.Cadastro")), built);
  EXPECT_EQ(IStringToStr(caption_.get()), "Registro");

  // Emptied so that the check below proves the cached path sets the caption too.
  caption_->SetText("");
  std::vector<TAccessRec> cached = Fill(Object("cadastros.clientes.Cadastro"));
  std::vector<std::string> shapes;
  for (const TAccessRec& r : cached) shapes.push_back(ItemShape(r));
  EXPECT_EQ(shapes, FromCache(ClientItems()));  // no workflow item, no object name or key field
  EXPECT_EQ(IStringToStr(caption_.get()), "Registro");
  EXPECT_EQ(cached[0].Key, "cad." + NameCrcText("{cadastros.clientes.Cadastro.Insere}"));
  // The read-only item has a suffix of its own in the hashed name; with the plain method name it
  // would share its key with the edit item.
  EXPECT_EQ(cached[2].Key, "cad." + NameCrcText("{cadastros.clientes.Cadastro.AlteraConsultar}"));
  EXPECT_EQ(cached[5].Key, "cad." + NameCrcText("{cadastros.clientes.Cadastro.InsereCopiar}"));
  EXPECT_EQ(calls_.Calls.size(), 1u);  // the workflow classes are read once

  // The cache file is written when the provider goes, and a new provider reads it.
  EXPECT_FALSE(FileExists(Path(kKeyCacheFile)));
  NewProvider();
  ASSERT_TRUE(FileExists(Path(kKeyCacheFile)));
  EXPECT_EQ(Shapes(Object("cadastros.clientes.Cadastro")), FromCache(ClientItems()));
}

TEST_F(DataEditSP, AnotherLibraryDateRebuildsTheCache) {
  Fill(Object("cadastros.clientes.Cadastro"));
  NewProvider();
  const std::string library = Path("cadastros.kuv");
  // The new provider has not looked at any library yet, so its first object meets a file date that
  // differs from the stamp in the cache.
  ASSERT_TRUE(SetFileDosDateTime(library, DosDateTimeOf(1700000000)));
  EXPECT_EQ(Shapes(Object("cadastros.clientes.Cadastro")).size(), 7u);  // built again, the workflow item too
  EXPECT_FALSE(FileExists(Path(kKeyCacheFile)));                      // deleted until the provider goes
  NewProvider();
  // The rebuilt lists were saved with the new date, so this provider finds them current and adds
  // no workflow item.
  EXPECT_EQ(Shapes(Object("cadastros.clientes.Cadastro")), FromCache(ClientItems()));
}

TEST_F(DataEditSP, CopyAndLinkConsultItemsNeedTheRightMethods) {
  // An insert method alone: no copy item, no consult item of the links.
  const std::string link = "LINK={x&y};_id=\"L\";Caption=\"Altera Nota\";_tag=\"4\",";
  // Two items are expected, the link itself and the insert item; a consult item made from the link
  // would be a third.
  std::vector<std::string> shapes = Shapes("f&" + link + "OBJECT=\"cadastros.fornecedores.Cadastro\"");
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[1], "Cadastros\\Inclui|#dataform&Method=\"cadastros.fornecedores.Cadastro.Insere\",Option=\"ClearOnSubmit\""
                       "|3|CODIGO|cadastros.Registro");
  // Neither: each LINK group tagged 4... gives a consult item.
  shapes = Shapes("f&LINK={x&Option=\"CloseOnSubmit\"};_id=\"L\";Caption=\"Altera Nota\";_tag=\"41\","
                  "OBJECT=\"cadastros.produtos.Cadastro\"");
  ASSERT_EQ(shapes.size(), 2u);
  // The caption's "Altera" turns into "Consulta" and the option "CloseOnSubmit" into "ReadOnly";
  // the key field is empty and the object name is that of the object itself.
  EXPECT_EQ(shapes[1], "Cadastros\\Consulta Nota|x&Option=\"ReadOnly\"|14||cadastros.produtos.Cadastro");
}

TEST_F(DataEditSP, BadCommandsRaise) {
  struct {
    const char* command;
    // Null where only the raising counts and the text is not compared.
    const char* message;
  } cases[] = {
      {"POINTER=\"p\"", "Parameter \"Caption\" not found"},  // without "&" the whole text is the list
      {"f&LINK=\"x\";Caption=\"c\"", "Parameter \"_id\" not found"},
      {"f&LINK=\"x\";_id=\"1\";Caption=\"c\";_tag=\"z\"", nullptr},  // a tag that is no number
      {"f&OBJECT=", "Syntax error in command line"},
      {"f&OBJECT=\"cadastros.nada.Cadastro\"", nullptr},
  };
  for (const auto& c : cases) {
    try {
      Fill(c.command);
      ADD_FAILURE() << c.command;
    } catch (const Exception& e) {
      if (c.message) {
        EXPECT_EQ(e.Message(), c.message) << c.command;
      }
    }
  }
  // The registry's lock was released: another thread can open a library.
  std::thread([] { KuvInterfacesInstance().Find("cadastros.clientes.Cadastro"); }).join();
}

// Changed commands either fill a list or raise the system's error; nothing
// else escapes and nothing crashes.
TEST_F(DataEditSP, FuzzedCommandsFillOrRaise) {
  const std::string good =
      "f&POINTER=\"p\";Caption=\"c\",LINK={x&y};_id=\"L\";Caption=\"Altera\";_tag=\"4\","
      "ACCESSKEY=\"k\";_id=\"1\",OBJECT=\"cadastros.produtos.Cadastro\"";
  const std::string pieces = "=;,?[]{}\"&._#4 aZ";
  // A fixed seed repeats the same 400 commands in each run, so a failure can be reproduced.
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    std::string command = good;
    // Overwrites up to three characters and keeps the length; positions may coincide.
    for (int i = 0; i < 3; ++i) command[random() % command.size()] = pieces[random() % pieces.size()];
    try {
      // One provider serves all rounds, so lists cached by earlier commands are met by later ones.
      Fill(command);
    } catch (const Exception&) {
    }
  }
}

// A build that failed (an object its library does not hold) is not kept:
// every later run, in this provider or the next, meets the same error
// instead of the pointer item alone; the built lists are kept as before.
TEST_F(DataEditSP, AFailedBuildIsNeverCached) {
  const std::string missing = "f&POINTER=\"p\";Caption=\"c\",OBJECT=\"cadastros.nada.Cadastro\"";
  // Gives the cache one good list, which must survive the failures that follow.
  Fill(Object("cadastros.clientes.Cadastro"));
  for (int provider = 0; provider < 2; ++provider) {
    // The second run finds the failed list in memory, still marked fresh, and must build and fail
    // again.
    for (int run = 0; run < 2; ++run) EXPECT_THROW(Fill(missing), Exception) << provider << "/" << run;
    NewProvider();
  }
  const TKeyCache cache = ReadKeyCache(ReadFileBytes(Path(kKeyCacheFile)));
  ASSERT_EQ(cache.Lists.size(), 1u);
  EXPECT_EQ(cache.Lists[0].Name, "cadastros.clientes.Cadastro");
}

TEST_F(DataEditSP, ADamagedCacheCountsAsMissingAndIsRewritten) {
  // Too short for its header: after the version byte, the stamp needs four bytes and one is left,
  // so reading raises.
  WriteFileAtomic(Path(kKeyCacheFile), "\x01\x02");
  // Six action items and the workflow item show that the list was built from the library.
  EXPECT_EQ(Shapes(Object("cadastros.clientes.Cadastro")).size(), 7u);
  NewProvider();
  EXPECT_EQ(ReadKeyCache(ReadFileBytes(Path(kKeyCacheFile))).Lists.size(), 1u);
}

}  // namespace
}  // namespace kuv
