/*
 * Checks who may read, change and list security records, with ana as the ordinary caller. The
 * cases go from the rule for a single record name, through the check of a whole call and the
 * telling of storage methods from others, to the filtering of a listing's rows. The tests share no
 * state, so each can run alone.
 */
#include "host/security_storage_access.h"

#include <gtest/gtest.h>

#include "host/script/script_rows.h"
#include "platform/core/exception.h"

using namespace kuv;

// The user part counts whole and in any letter case: ANA is ana, but anabela is not. A pattern
// such as an% is refused because it could also find another user's record.
TEST(SecurityStorageAccess, OnlyPublicRecordsAndTheCallersOwnAreReadByOthers) {
  const std::pair<const char*, bool> cases[] = {
      {"GROUP=root\\ADMIN", true},
      {"GROUP=%", true},
      {"ACCESSLIST=vendas", true},
      {"USERROOT=ROOT", true},
      {"USER=ana;GROUP=%", true},
      {"USER=ANA;GROUP=root\\USUARIOS", true},
      {"user=ana", true},
      {"USER=bob;GROUP=root\\ADMIN", false},
      {"USER=%", false},
      {"USER=an%;GROUP=%", false},
      {"USER=anabela;GROUP=%", false},
      {"%", false},
      {"%USER=bob%", false},
      {"group=%", false},  // the storage matches names exactly: a pattern for other records
      {"USERROOT=%", false},
      {"CONFIG=x", false},
  };
  for (const auto& [name, readable] : cases) EXPECT_EQ(MayReadSecurityRecord(name, "ana"), readable) << name;
  EXPECT_FALSE(MayReadSecurityRecord("USER=;GROUP=%", ""));
}

TEST(SecurityStorageAccess, WritesAndTheConfigurationStoreAreForAdministrators) {
  // Gives the exception's text, or an empty string when the call is let through, so one comparison
  // checks both outcome and wording.
  auto refusal = [](const std::string& method, const std::vector<THostValues>& records, bool administrator) {
    try {
      CheckSecurityStorageCall(method, records, "ana", administrator);
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string();
  };
  // Each inner list is one parameter record. In withOther bob's record comes second, so a check
  // that stopped at the first record would be caught.
  const std::vector<THostValues> own{{{"NOME", Variant("USER=ana;GROUP=%")}}};
  const std::vector<THostValues> withOther{own[0], {{"NOME", Variant("USER=bob;GROUP=%")}}};
  // These are refused even on ana's own record, and the message repeats the method as the caller
  // spelled it.
  for (const char* method : {"quillomar.users.salvagrupo", "QUILLOMAR.USERS.EXCLUIRNOME", "quillomar.users.carregaconf",
                             "quillomar.users.salvaconf", "quillomar.users.excluirconf"}) {
    EXPECT_EQ(refusal(method, own, false), std::string("Acesso negado: ") + method + " exige o grupo ADMIN");
    EXPECT_EQ(refusal(method, own, true), "") << method;
  }
  // For these reads the records decide: one foreign record among them refuses the whole call.
  for (const char* method : {"quillomar.users.carregagrupo", "quillomar.users.ConsultaChecksum"}) {
    EXPECT_EQ(refusal(method, own, false), "") << method;
    EXPECT_EQ(refusal(method, withOther, false), std::string("Acesso negado: ") + method + " exige o grupo ADMIN");
    EXPECT_EQ(refusal(method, withOther, true), "") << method;
  }
  // Bob's record does not matter here, because the method is not the storage's.
  EXPECT_EQ(refusal("quillomar.clientes.Le", withOther, false), "");
  EXPECT_EQ(refusal("quillomar.xusers.salvagrupo", own, false), "");  // another interface
}

// Every call asks: the storage's methods are told by their interface and name, in any letter case.
TEST(SecurityStorageAccess, TheStoragesMethodsAreToldByInterfaceAndName) {
  // The last two dotted parts decide, each compared whole: a.b.Users.SalvaConf counts, while
  // xusers and salvagrupox do not.
  const std::pair<const char*, bool> cases[] = {
      {"quillomar.users.carregagrupo", true},  {"USERS.LISTAGRUPOS", true},
      {"a.b.Users.SalvaConf", true},           {"users.ConsultaChecksum", true},
      {"quillomar.xusers.salvagrupo", false},  {"quillomar.users.salvagrupox", false},
      {"quillomar.users", false},              {"users", false},
      {".carregagrupo", false},                {"quillomar.clientes.Le", false},
      {"kuvsystem.system.now", false},         {"", false},
  };
  for (const auto& [method, storage] : cases) EXPECT_EQ(IsSecurityStorageMethod(method), storage) << method;
}

TEST(SecurityStorageAccess, AListingLeavesOutOtherUsersRecordsForOthers) {
  // Joins the names left in row order, so a lost, extra or moved row changes the text.
  auto listed = [](const std::string& method, bool administrator) {
    IntfPtr<THostOutput> output(new THostOutput);
    for (const char* name : {"ACCESSLIST=v", "GROUP=root", "USER=ana;GROUP=root\\A", "USER=bob;GROUP=root\\A",
                             "USERROOT=ROOT"}) {
      output->NewRow();
      output->SetValue("NOME", Variant(name));
    }
    HideSecurityRecords(method, "ana", administrator, *output);
    std::string names;
    TScriptRows rows = RowsOfData(output->ResultRows().get());
    for (rows->First(); !rows->Eof(); rows->Next()) names += rows->FieldText("NOME") + ";";
    return names;
  };
  const std::string all = "ACCESSLIST=v;GROUP=root;USER=ana;GROUP=root\\A;USER=bob;GROUP=root\\A;USERROOT=ROOT;";
  EXPECT_EQ(listed("quillomar.users.listagrupos", false), "ACCESSLIST=v;GROUP=root;USER=ana;GROUP=root\\A;USERROOT=ROOT;");
  EXPECT_EQ(listed("quillomar.users.listagrupos", true), all);
  // The same rows under another interface's method stay complete, even for a caller who is no
  // administrator.
  EXPECT_EQ(listed("quillomar.clientes.Lista", false), all);
}
