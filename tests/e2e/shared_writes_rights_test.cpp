// Rights at the doors that change what every user shares, and at what users
// see of each other, over `kuvhost serve`: as a session of ana (USUARIOS)
// each write of KPIs and KPI groups, and the planning methods that reach
// them, is refused with the direct call's text and changes nothing; as a
// session of admin (ADMIN) it is granted, and reads stay open to both. An
// upload is its maker's; the session and access lists show a user its own;
// a password change ends the user's other sessions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "tests/e2e/served_rights_fixture_for_tests.h"

namespace kuv {
namespace {

using test::ErrorIn;
using test::RowsIn;

// Every file under folder, its path and its bytes, as one text.
std::string FilesUnder(const std::string& folder) {
  std::string text;
  for (const std::string& name : ListFiles(folder, "*", ListKind::FilesAndDirectories)) {
    const std::string path = folder + "/" + name;
    text += path + "\n" + (DirectoryExists(path) ? FilesUnder(path) : ReadFileBytes(path));
  }
  return text;
}

std::string Denied(const std::string& method) { return "Acesso negado: " + method + " exige o grupo ADMIN"; }

const test::TContextTags kForged = {{"KUVCONTEXT/USER/1.0", "admin"}, {"KUVCONTEXT/GROUP/1.0", "ADMIN"}};

class SharedWritesRights : public test::TServedRightsTest {
 protected:
  static void SetUpTestSuite() { Serve(); }

  // What the guarded writes could change: the KPI definitions, the sample
  // group's target table, the mail accounts, and the files beside the host.
  static std::string State() {
    return Script("select KUVMD_KPIGROUP, NAME, TIMEDIMENSIONNAME, DESCRIPTION from KUVMD_KPIGROUPS order by 1") +
           Script("select KUVMD_KPIGROUP, NAME, TYPE, FIELD_NAME from KUVMD_KPIGROUP_DIMS order by 1") +
           Script("select KUVMD_KPI, KUVMD_KPIGROUP, NAME, EXPRESSION, DESCRIPTION, PERSPECTIVE from KUVMD_KPIS order by 1") +
           Script("select * from KPIGROUP_VENDAS_TARGET order by 1, 2") +
           Script("select count(*) from KUVSYS_EMAILS_ACCOUNT") + FilesUnder(folder_->Path() + "/files") +
           FilesUnder(folder_->Path() + "/mdmeta");
  }

};

TEST_F(SharedWritesRights, SharedDefinitionWritesAreRefusedToUsersAndKpiReadsStayOpen) {
  const Variant universe("QUILLOMAR");
  struct Case {
    std::string Method;
    std::vector<std::string> Names;
    std::vector<Variant> Values;
    std::string Refusal;  // to ana, as the method's own
    bool Succeeds;        // for admin; else any failure but a refusal
  };
  const Case cases[] = {
      {"kuvsystem.mdmeta.universe.kpi.create", {"UNIVERSENAME", "name", "groupname", "expression", "description", "perspective"},
       {universe, Variant("margem"), Variant("vendas"), Variant("sum(venda.valor)"), Variant("Margem"), Variant("comercial")},
       Denied("MDMETA.Universe.KPI.Create"), true},
      {"kuvsystem.mdmeta.universe.kpi.update", {"UNIVERSENAME", "groupname", "name", "expression", "description", "perspective"},
       {universe, Variant("vendas"), Variant("margem"), Variant("max(venda.valor)"), Variant("Nova"), Variant("comercial")},
       Denied("MDMETA.Universe.KPI.Update"), true},
      // The sample's second KPI ("ticket"): its column goes with it.
      {"kuvsystem.mdmeta.universe.kpi.delete", {"UNIVERSENAME", "kuvmd_kpi"}, {universe, Variant(2)},
       Denied("MDMETA.Universe.KPI.Delete"), true},
      {"kuvsystem.mdmeta.universe.kpigroup.evolve", {"UNIVERSENAME", "name"}, {universe, Variant("vendas")},
       Denied("MDMETA.Universe.KPIGroup.Evolve"), true},
      {"kuvsystem.mdmeta.universe.kpigroup.update", {"UNIVERSENAME", "name"}, {universe, Variant("vendas")},
       Denied("MDMETA.Universe.KPIGroup.Update"), false},
      {"kuvsystem.mdmeta.universe.kpigroup.create", {"UNIVERSENAME", "name", "timedimensionname"},
       {universe, Variant("aceite"), Variant("data.mes")}, Denied("MDMETA.Universe.KPIGroup.Create"), false},
      {"kuvsystem.mdmeta.universe.kpigroup.delete", {"UNIVERSENAME", "KUVMD_KPIGROUP"}, {universe, Variant(1)},
       Denied("MDMETA.Universe.KPIGroup.Delete"), false},
      {"kuvreports.planning.kpi.create", {"KPIGROUP", "KPIGROUPNAME", "NAME", "MEASURE", "DESCRIPTION", "PERSPECTIVE"},
       {Variant(0), Variant("vendas"), Variant("lucro"), Variant("sum(venda.valor)"), Variant("Lucro"), Variant("comercial")},
       Denied("PLANNING.KPI.Create"), true},
      {"kuvreports.planning.kpi.update", {"KPIGROUP", "KPIGROUPNAME", "NAME", "MEASURE", "DESCRIPTION", "PERSPECTIVE"},
       {Variant(0), Variant("vendas"), Variant("lucro"), Variant("avg(venda.valor)"), Variant("Novo"), Variant("comercial")},
       Denied("PLANNING.KPI.Update"), true},
      // The accounts every user sends with, and the branches' settings.
      {"kuvsystem.messenger.accounts.migrationoldconfig", {}, {}, Denied("MESSENGER.ACCOUNTS.MigrationOldConfig"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Method);
    const std::string before = State();
    EXPECT_EQ(ErrorIn(address_, ana_, c.Method, c.Names, c.Values), c.Refusal);
    EXPECT_EQ(ErrorIn(address_, ana_, c.Method, c.Names, c.Values, kForged), c.Refusal) << "with a forged context";
    EXPECT_EQ(State(), before);
    const std::string granted = ErrorIn(address_, admin_, c.Method, c.Names, c.Values);
    if (c.Succeeds) EXPECT_EQ(granted, "");
    else EXPECT_EQ(granted.rfind("Acesso negado", 0), std::string::npos) << granted;
  }
  // What admin's calls left: margem and lucro beside faturamento, each with its target column.
  EXPECT_EQ(Script("select NAME, EXPRESSION from KUVMD_KPIS order by 1"),
               "faturamento|sum(venda.valor)|\nlucro|avg(venda.valor)|\nmargem|max(venda.valor)|\n");
  for (const char* method : {"kuvsystem.mdmeta.universe.kpi.list", "kuvsystem.mdmeta.universe.kpigroup.list"}) {
    const std::string read = RowsIn(address_, ana_, method, {"UNIVERSENAME"}, {universe});
    EXPECT_NE(read.find("vendas"), std::string::npos) << method << ": " << read;
    EXPECT_EQ(read, RowsIn(address_, admin_, method, {"UNIVERSENAME"}, {universe})) << method;
  }
}

// An upload (FILES.WriteFile without FILENAME) is read, examined and
// written only by its maker and administrators.
TEST_F(SharedWritesRights, AnUploadIsItsMakersAndAnAdministrators) {
  const auto upload = [](const std::string& key, const std::string& bytes) {
    const std::string row = RowsIn(address_, key, "kuvsystem.files.writefile", {"POSITION", "BUFFER", "NBYTES"},
                                   {Variant(0), Variant(bytes), Variant(static_cast<int32_t>(bytes.size()))});
    return row.substr(row.find('|') + 1, row.find('|', row.find('|') + 1) - row.find('|') - 1);  // NBYTES|FILENAME|
  };
  const auto read = [](const std::string& key, const std::string& name) {
    return RowsIn(address_, key, "kuvsystem.files.readfile", {"FILENAME", "POSITION", "NBYTES"},
                  {Variant(name), Variant(0), Variant(100)});
  };
  const std::string admins = upload(admin_, "segredo do admin");
  ASSERT_EQ(admins.rfind("temp\\kuv", 0), 0u) << admins;
  const std::string refusal("Acesso negado: arquivo temporário de outro usuário exige o grupo ADMIN"_w);
  const std::string before = FilesUnder(folder_->Path() + "/files");
  EXPECT_EQ(ErrorIn(address_, ana_, "kuvsystem.files.readfile", {"FILENAME", "POSITION", "NBYTES"},
                    {Variant(admins), Variant(0), Variant(100)}),
            refusal);
  EXPECT_EQ(ErrorIn(address_, ana_, "kuvsystem.files.fileinfo", {"FILENAME"}, {Variant(admins)}, kForged), refusal);
  EXPECT_EQ(ErrorIn(address_, ana_, "kuvsystem.files.writefile", {"FILENAME", "POSITION", "BUFFER", "NBYTES"},
                    {Variant(admins), Variant(0), Variant("trocado"), Variant(7)}),
            refusal);
  EXPECT_EQ(FilesUnder(folder_->Path() + "/files"), before);
  EXPECT_EQ(read(admin_, admins), "16|segredo do admin|\n");

  const std::string anas = upload(ana_, "da ana");
  EXPECT_EQ(read(ana_, anas), "6|da ana|\n");
  EXPECT_EQ(read(admin_, anas), "6|da ana|\n");
}

// A user lists its own sessions and its own workstation's access counts;
// an administrator lists every one.
TEST_F(SharedWritesRights, TheListsShowAUserItsOwnSessionsAndWorkstation) {
  const auto users = [](const std::string& key) {
    const std::string rows = RowsIn(address_, key, "kuvsystem.sessions.list", {}, {});
    return std::make_pair(rows.find("|ana|") != std::string::npos, rows.find("|admin|") != std::string::npos);
  };
  EXPECT_EQ(users(ana_), std::make_pair(true, false));
  EXPECT_EQ(users(admin_), std::make_pair(true, true));

  // Each one's calls are counted for the workstation its context names.
  const auto at = [](const std::string& workstation) {
    return test::TContextTags{{"KUVCONTEXT/WORKSTATION/1.0", workstation}};
  };
  ASSERT_EQ(ErrorIn(address_, ana_, "kuvsystem.system.now", {}, {}, at("PC-ANA")), "");
  ASSERT_EQ(ErrorIn(address_, admin_, "kuvsystem.system.now", {}, {}, at("PC-ADMIN")), "");
  const auto workstations = [&](const std::string& key, const std::string& workstation) {
    std::string names;
    const std::string rows = RowsIn(address_, key, "kuvsystem.users.accessquery", {}, {}, at(workstation));
    for (const char* name : {"PC-ANA", "PC-ADMIN"})
      if (rows.find(std::string("|") + name + "|") != std::string::npos) names += std::string(name) + ";";
    return names;
  };
  EXPECT_EQ(workstations(ana_, "PC-ANA"), "PC-ANA;");
  EXPECT_EQ(workstations(admin_, "PC-ADMIN"), "PC-ANA;PC-ADMIN;");
}

// A password change ends the user's other sessions; the one it came
// through goes on, and so do other users'.
TEST_F(SharedWritesRights, APasswordChangeEndsTheUsersOtherSessions) {
  const std::string password = test::kTestUsers[0].Password;
  const std::string other = test::LoginAt(address_, "ana", password);
  const std::string changing = test::LoginAt(address_, "ana", password);
  ASSERT_EQ(ErrorIn(address_, changing, std::string(kChangePasswordMethod), {"OLD", "NEW"},
                    {Variant(password), Variant(password)}),
            "");
  const std::string invalid(kInvalidSessionText);
  for (const std::string& key : {other, ana_}) EXPECT_EQ(ErrorIn(address_, key, "kuvsystem.system.now", {}, {}), invalid);
  EXPECT_EQ(ErrorIn(address_, changing, "kuvsystem.system.now", {}, {}), "");
  EXPECT_EQ(ErrorIn(address_, admin_, "kuvsystem.system.now", {}, {}), "");
  ana_ = changing;  // for the tests that follow
}

}  // namespace
}  // namespace kuv
