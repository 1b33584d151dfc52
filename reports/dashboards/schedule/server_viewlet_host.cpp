/*
 * Carries out the refresh run's requests on the server's data pool, universe file, task step and
 * log. LoadUniverse has to come before WithPage, which hands the universe to the page it loads.
 * Update belongs inside WithPage's visit, because the rowset it appends to exists just there.
 * WithPage opens that rowset, lets the visitor refresh items and has WriteOutcomes send the
 * gathered rows, on failure too. A page's failure then passes on to the caller, which logs it.
 */
#include "reports/dashboards/schedule/server_viewlet_host.h"

#include <memory>
#include <utility>
#include <vector>

#include "dimmod/kuv_md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "reports/dashboards/items/server_clock.h"
#include "reports/dashboards/schedule/headless_viewlet_page.h"
#include "reports/dashboards/schedule/viewlet_reference_loader.h"
#include "server/common/entry/call_as_user.h"
#include "server/common/entry/definition_writers.h"
#include "server/common/log/log_files.h"

namespace kuv::Reports {

namespace {

constexpr const char* kDataSource = "quillomar";
constexpr const char* kUniverseFile = "quillomar.mdu";
constexpr int32_t kPageErrorLevel = 5;

// With type 2 and frequency 90 the period is 90/1440 = 0.0625 day: a last run at 23:00 gives
// 00:30, so the row is due from the next date on. The order by guid is required, because the run
// groups rows by comparing neighbours.
constexpr const char* kSelectDue =
    "select guid, name_viewlet from viewlets_agenda where (cast(#now() as date) >= "
    "cast(#translate(tipo_frequencia,2: ultimo_processo+(1e0/24/60 * frequencia), "
    "1: ultimo_processo+(1e0/24 * frequencia), else:ultimo_processo+frequencia) as date)) order by guid";
constexpr const char* kReadPage = "#call QUILLOMAR.PREF_USUARIOS.BUSCARDADOS(NOME=:NOME)";
// One statement for every outcome of a page: prepared once, not per row.
constexpr const char* kOutcomesType = "kuvreports.viewlets.outcomes";
// The names after "OUTCOMES." have to match the fields Update sets. ultimo_processo is written for
// failed items too, so a failing viewlet waits for its next period like the others.
constexpr const char* kUpdate =
    "#each() OUTCOMES\n"
    "update viewlets_agenda set ultimo_processo =:OUTCOMES.ultimo_processo, "
    "msg_erro =:OUTCOMES.msg_erro, tempo_processo=:OUTCOMES.tempo_processo "
    "where (guid=:OUTCOMES.guid and name_viewlet =:OUTCOMES.name_viewlet)";

}  // namespace

TServerViewletHost::TServerViewletHost(IkuvInput& input, IkuvDataPool& context) : input_(input), context_(context) {}

TServerViewletHost::~TServerViewletHost() = default;

IntfPtr<IkuvCommand> TServerViewletHost::Command() { return context_.Command(kDataSource); }

std::vector<TDueViewlet> TServerViewletHost::ListDue() {
  IntfPtr<IkuvCommand> command = Command();
  command->Run(kSelectDue);
  std::vector<TDueViewlet> due;
  for (command->First(); !command->Eof(); command->Next())
    due.push_back({command->FieldText("guid"), command->FieldText("name_viewlet")});
  return due;
}

void TServerViewletHost::LoadUniverse() {
  universe_ = std::make_unique<MDModel::TkuvMDUniverse>();
  universe_->LoadFromFile(kUniverseFile);
}

std::string TServerViewletHost::ReadPage(const std::string& preferencePath) {
  IntfPtr<IkuvCommand> command = Command();
  command->SetParam("NOME", Variant(UpperCaseAscii(preferencePath)));
  command->Run(kReadPage);
  command->First();
  // No row and an empty DADOS both give an empty text, which the caller takes as no stored page.
  return command->Eof() ? std::string() : command->FieldText("DADOS");
}

void TServerViewletHost::WithPage(const TViewletPageKey& key, const std::string& stored,
                                  const std::function<void(TScheduledPage& page)>& visit) {
  const IntfPtr<IkuvCallAsUser> asUser = Supports<IkuvCallAsUser>(&context_);
  if (!asUser) throw Exception("The host makes no calls as another user: the page's items cannot run as its owner");
  asUser->CallAsUser(key.User, key.Group, [&] {
    // A new rowset for each page keeps one page's outcomes out of the next one's statement.
    outcomes_ = context_.NewRowset(kOutcomesType, nullptr);
    // The page runs with the rights of the writer of each catalogue entry it refers to.
    std::vector<std::unique_ptr<TDefinitionWriterScope>> writers;
    try {
      // writers is declared outside the try block, so the rights scopes opened while the page
      // loads last through the visit and outlive the page itself.
      THeadlessViewletPage page(*universe_, stored, [&](const std::string& reference, MDModel::TxpObjModelEx& model) {
        // A preference, or a key with no row, answers no writer and opens no scope.
        if (const auto writer = LoadViewletReference(context_, reference, model))
          writers.push_back(std::make_unique<TDefinitionWriterScope>(*writer));
      });
      visit(page);
    } catch (...) {
      WriteOutcomes();  // the items refreshed before the failure keep their outcomes
      throw;
    }
    // Stands after the try block, so an update that fails here is not run a second time by the
    // handler.
    WriteOutcomes();
  });
}

void TServerViewletHost::WriteOutcomes() {
  // The member is emptied before the statement runs, so a failing update leaves no old rows
  // behind. The local reference keeps the rowset alive while the command uses its raw pointer.
  const IntfPtr<IkuvWriteData> outcomes = std::exchange(outcomes_, nullptr);
  // A page on which no due name was found runs no statement.
  if (outcomes->RowCount() == 0) return;
  IntfPtr<IkuvCommand> command = Command();
  command->SetRowsetParam("OUTCOMES", outcomes.get());
  command->Run(kUpdate);
}

void TServerViewletHost::ShowStep(const std::string& name) { input_.HostServices()->SetStepText(name); }

void TServerViewletHost::Update(const TViewletOutcome& outcome) {
  outcomes_->Append();
  outcomes_->SetField("ULTIMO_PROCESSO", Variant::FromDate(outcome.PageStart));
  outcomes_->SetField("MSG_ERRO", Variant(outcome.Error));
  outcomes_->SetField("TEMPO_PROCESSO", Variant(ViewletElapsedText(outcome.Elapsed)));
  outcomes_->SetField("GUID", Variant(outcome.Guid));
  outcomes_->SetField("NAME_VIEWLET", Variant(outcome.Name));
  outcomes_->Post();
}

void TServerViewletHost::LogPageError(const std::string& message) {
  LogWrite(kPageErrorLevel, "PORTAL_SCHADULE_ERROR: " + message, "LOG");
}

double TServerViewletHost::Now() { return GetServerNow(); }

}  // namespace kuv::Reports
