// The viewlet refresh in a host in the test's process, with the system and
// reports libraries, over the schedule rows and stored portal pages the
// sample database seeds (samples/schema/viewlets_agenda.sql); afterwards
// ana and admin open ana's page as clients over loopback with cache type 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "dimmod/kuv_md_universe.h"
#include "host/host.h"
#include "host/host_server.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard_sample_for_tests.h"
#include "reports/dashboards/items/dashboard.h"
#include "server/common/remote/client_settings.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "tests/e2e/in_process_host_for_tests.h"
#include "tests/e2e/sql_rows_for_tests.h"

namespace kuv {
namespace {

using Reports::IMDDashViewlet;
using Reports::IMDRefreshDate;
using Reports::TMDODashboard;

const std::string kMethod = "kuvreports.viewlets.processschedule";
const std::string kQuery = "kuvsystem.mdquery.execute";
const std::string kAnaPage = "REF:USUARIOS|ana|PORTAL";
const std::string kAdminPage = "REF:ADMIN|admin|PORTAL";
// ana's due items: a table, a card, and the items of two references.
constexpr const char* kAnaDue[] = {"VendasUF", "FichaCliente", "MinhasVendas", "VendasCatalogo"};
constexpr double kSecond = 1.0 / 86400;

class ViewletSchedule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string programs = PROGRAMS_FOLDER;
    folder_ = test::PrepareHostFolder(programs, {"quillomar.kuv", "kuvsystem.kuv", "kuvreports.kuv"});
    for (const char* sub : {"mdmeta", "schema", "reports", "portal"}) {
      ForceDirectories(folder_ + "/" + sub);
      for (const std::string& file : ListFiles(programs + "/" + sub, "*.*"))
        WriteFileAtomic(folder_ + "/" + sub + "/" + file, ReadFileBytes(programs + "/" + sub + "/" + file));
    }
    test::BuildTestUserStore(programs);
    Reports::Testing::StartDashboardItemsOnce();  // the client's page
    // Page failures are logged at level 5.
    host_.emplace(THostOptions{"admin", "ADMIN", {0, 5, 0}});
    host_->LoadLibrary(KUVSYSTEM_PATH);
    host_->LoadLibrary(KUVREPORTS_PATH);
    test::StartTestServer(*host_, server_);
    before_ = TkuvClientCfg::Settings();
    TkuvClientSettings settings = before_;
    settings.ForceAddress = server_->Address();
    TkuvClientCfg::SetSettings(settings);
  }
  static void TearDownTestSuite() {
    TkuvClientCfg::SetSettings(before_);
    server_.reset();
    host_.reset();
  }

  // A script's result rows, each field's value in order (a blob's as text).
  static std::vector<std::vector<Variant>> Sql(const std::string& script, const THostValues& params = {}) {
    std::vector<std::vector<Variant>> rows;
    const IntfPtr<IkuvData> data = host_->CallScript("QUILLOMAR", script, params)->ResultRows();
    if (!data) return rows;
    for (data->First(); !data->Eof(); data->Next()) {
      rows.emplace_back();
      for (int32_t i = 0; i < data->FieldCount(); ++i) {
        const bool blob = data->FieldType(i) == kuvftBlob || data->FieldType(i) == kuvftMemo;
        rows.back().push_back(blob ? Variant(data->FieldText(data->FieldName(i))) : data->ValueByIndex(i));
      }
    }
    return rows;
  }
  // name_viewlet -> ultimo_processo, msg_erro, tempo_processo of a page's rows.
  static std::map<std::string, std::vector<Variant>> Schedule(const std::string& page) {
    std::map<std::string, std::vector<Variant>> rows;
    for (const std::vector<Variant>& row :
         Sql("select NAME_VIEWLET, ULTIMO_PROCESSO, MSG_ERRO, TEMPO_PROCESSO from VIEWLETS_AGENDA where GUID = :G",
             {{"G", Variant(page)}}))
      rows[row[0].ToString()] = {row[1], row[2], row[3]};
    return rows;
  }
  static std::string Stored(const std::string& name) {
    const auto rows = Sql("select VALOR_G from KUVSYS_USERCONF where NOME = :N", {{"N", Variant(name)}});
    return rows.empty() ? std::string() : rows[0][0].ToString();
  }
  static std::string Catalogued(const std::string& guid) {
    return Sql("select DADOS from CATALOGO_RELATORIOS where GUID = :G", {{"G", Variant(guid)}}).at(0).at(0).ToString();
  }
  // The results of the query calls a user made from the client, oldest first.
  static std::vector<std::string> QueryResults(const std::string& user) {
    std::vector<std::string> results;
    for (const THostJournalEntry& e : host_->Tasks().Journal(kQuery))
      if (e.Task.User == user && AnsiSameText(e.Task.Method, kQuery)) results.push_back(e.Result);
    return results;
  }
  // "user/tag" of every entry of the request cache, sorted: its key's first
  // part is the caller, its last the cache tag, the item's name (request_cache.h).
  static std::vector<std::string> CachedItems() {
    std::vector<std::string> items;
    for (const std::string& file : ListFiles(folder_ + "/cache", "*")) {
      const std::string bytes = ReadFileBytes(folder_ + "/cache/" + file);
      uint32_t length = 0;  // little-endian
      for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<uint8_t>(bytes.at(i));
      const std::string key = bytes.substr(4, length);
      std::vector<std::string> parts;
      for (size_t at = 0; at < key.size();) {
        const size_t colon = key.find(':', at);
        const size_t size = std::stoul(key.substr(at, colon - at));
        parts.push_back(key.substr(colon + 1, size));
        at = colon + 1 + size;
      }
      // The user first; the cache tag (the item) last but the data filter.
      items.push_back(parts.front() + "/" + parts.at(parts.size() - 2));
    }
    std::sort(items.begin(), items.end());
    return items;
  }
  static std::string LogText() {
    std::string text;
    for (const std::string& file : ListFiles(folder_ + "/trace", "*")) text += ReadFileBytes(folder_ + "/trace/" + file);
    return text;
  }

  static inline std::string folder_;
  static inline std::optional<THost> host_;
  static inline std::optional<THostServer> server_;
  static inline TkuvClientSettings before_;
};

TEST_F(ViewletSchedule, DueItemsAreRefreshedAsTheirPagesOwnerAndServedFromTheCache) {
  const auto resumo = Schedule(kAnaPage).at("Resumo");
  const double before = Now();
  host_->Call(kMethod, THostValues{});
  const double after = Now();

  // ana's due items: one start for the page, no error, the time each took.
  const auto ana = Schedule(kAnaPage);
  const double start = ana.at("VendasUF")[0].ToDate();
  EXPECT_GE(start, before - kSecond);
  EXPECT_LE(start, after + kSecond);
  for (const char* name : kAnaDue) {
    EXPECT_EQ(ana.at(name)[0].ToDate(), start) << name;
    EXPECT_EQ(ana.at(name)[1].ToString(), "") << name;
    EXPECT_EQ(ana.at(name)[2].ToString().size(), 12u) << name << ": " << ana.at(name)[2].ToString();
  }
  // Only the due items ran, each as its page's owner; the failing one
  // stored nothing.
  EXPECT_EQ(CachedItems(), (std::vector<std::string>{"admin/VendasUF", "ana/FichaCliente", "ana/MinhasVendas",
                                                     "ana/VendasCatalogo", "ana/VendasUF"}));
  // A due name not on its page writes nothing; a row not due is untouched.
  EXPECT_EQ(ana.at("Fantasma")[0].ToDate(), 0);
  EXPECT_EQ(ana.at("Fantasma")[2].ToString(), "");
  EXPECT_EQ(ana.at("Resumo")[0].ToDate(), resumo[0].ToDate());
  EXPECT_EQ(ana.at("Resumo")[1].ToString(), "");
  // A failing item gets its page's start and tells why; the broken page
  // before ana's is logged and left as it was.
  EXPECT_EQ(Schedule(kAdminPage).at("VendasUF")[1].ToString(), "");
  const auto failed = Schedule("REF:ADMIN|admin|ERROS").at("Quebrado");
  EXPECT_GE(failed[0].ToDate(), before - kSecond);
  EXPECT_NE(failed[1].ToString(), "");
  EXPECT_EQ(Schedule("REF:ADMIN|admin|QUEBRADA").at("VendasUF")[0].ToDate(), 0);
  EXPECT_NE(LogText().find("PORTAL_SCHADULE_ERROR: "), std::string::npos);

  // ana opening her page gets the scheduled answers and their date.
  MDModel::TkuvMDUniverse universe;
  universe.LoadFromFile("quillomar.mdu");
  TMDODashboard page;
  page.SetUniverse(&universe);
  page.AsyncQueries = false;
  page.AutoRefresh = false;
  page.CacheType = TCacheType::ctUseCache;
  page.OnLoadReference = [](const std::string& key, MDModel::TxpObjModelEx& model) {
    model.LoadMemory(key.find('{') == std::string::npos ? Stored(key) : Catalogued(key));
  };
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(Stored("QUILLOMAR\\WINREG\\2\\USUARIOS\\ANA\\PORTAL\\"));
  page.LoadFromXML(xml.DocumentElement());
  const auto open = [&](const std::string& name) {
    const IntfPtr<IMDDashViewlet> viewlet = Reports::ComponentAs<IMDDashViewlet>(page.FindComponent(name));
    ASSERT_TRUE(viewlet) << name;
    viewlet->Prepare();
    viewlet->Open();
  };
  for (const char* name : kAnaDue) {
    open(name);
    const IntfPtr<IMDRefreshDate> date = Reports::ComponentAs<IMDRefreshDate>(page.FindComponent(name));
    ASSERT_TRUE(date) << name;
    EXPECT_NEAR(date->GetRefreshDate(), start, 5 * kSecond) << name;
  }
  EXPECT_EQ(QueryResults("ana"), std::vector<std::string>(4, "OK (cache)"));
  // admin opening one of them runs its own query.
  test::LogClientInAs(test::Admin());
  open("FichaCliente");
  test::LogClientInAs(test::Ana());
  EXPECT_EQ(QueryResults("admin"), std::vector<std::string>{"OK"});

  // A later run renews the answer it refreshes: ana then gets the new one
  // (dates in the cache are whole seconds).
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Sql("update VIEWLETS_AGENDA set ULTIMO_PROCESSO = '1899-12-30' where GUID = :G and NAME_VIEWLET = 'VendasUF'",
      {{"G", Variant(kAnaPage)}});
  host_->Call(kMethod, THostValues{});
  const double renewed = Schedule(kAnaPage).at("VendasUF")[0].ToDate();
  EXPECT_GT(renewed, start + kSecond / 2);
  open("VendasUF");
  EXPECT_NEAR(Reports::ComponentAs<IMDRefreshDate>(page.FindComponent("VendasUF"))->GetRefreshDate(), renewed,
              kSecond);
}

// A catalogue entry a page refers to runs with its writer's rights: ana's
// raw SQL fails on admin's page, where admin's own would run.
TEST_F(ViewletSchedule, AnEntryAPageRefersToRunsWithItsWritersRights) {
  const std::string guid = "{7B2D4F60-1A3C-4E5B-8D70-9C0A1B2C3DC1}";  // on admin's page as VendasCatalogo
  const std::string sample = Catalogued(guid);
  std::string raw = sample;
  const std::string uf = "expression=\"carteira.uf\"";
  raw.replace(raw.find(uf), uf.size(), "expression=\"literal(&quot;upper('sp')&quot;)\"");
  Sql("update CATALOGO_RELATORIOS set DADOS = :D, GRUPO_USUARIO = 'USUARIOS\\ana' where GUID = :G",
      {{"D", Variant(raw)}, {"G", Variant(guid)}});
  Sql("insert into VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) values (:G, 'VendasCatalogo', 0, 1)",
      {{"G", Variant(kAdminPage)}});
  host_->Call(kMethod, THostValues{});
  EXPECT_EQ(Schedule(kAdminPage).at("VendasCatalogo")[1].ToString(),
            "Acesso negado: literal() exige o grupo ADMIN" + std::string(" (definição gravada pelo grupo USUARIOS)"_w));

  Sql("update CATALOGO_RELATORIOS set GRUPO_USUARIO = 'ADMIN\\admin' where GUID = :G", {{"G", Variant(guid)}});
  Sql("update VIEWLETS_AGENDA set ULTIMO_PROCESSO = '1899-12-30' where GUID = :G", {{"G", Variant(kAdminPage)}});
  host_->Call(kMethod, THostValues{});
  EXPECT_EQ(Schedule(kAdminPage).at("VendasCatalogo")[1].ToString(), "");
  Sql("update CATALOGO_RELATORIOS set DADOS = :D, GRUPO_USUARIO = 'ADMIN\\' where GUID = :G",
      {{"D", Variant(sample)}, {"G", Variant(guid)}});
}

TEST_F(ViewletSchedule, OnlyAdministratorsAndTheSchedulersUserRunIt) {
  THostRequest request(*host_, kMethod, {}, "ana", "");
  request.SetGroup("USUARIOS");
  try {
    host_->Run(request);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Acesso negado: ViewLets.ProcessSchedule");
  }
}

}  // namespace
}  // namespace kuv
