// The viewlet refresh through kuvhost run as a process, over the schedule
// rows the sample database seeds (samples/schema/viewlets_agenda.sql), in a
// program folder without the universe's metadata: loading the universe
// fails there, so a call that succeeds never tried to load it.
#include <gtest/gtest.h>

#include "tests/e2e/kuvhost_fixture.h"

namespace kuv {
namespace {

class ViewletScheduleHost : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallLibrary("kuvreports.kuv");
  }
  HostRun Process() {
    return System("--lib " + std::string(KUVREPORTS_PATH) +
                  " --user admin --group ADMIN call kuvreports.viewlets.processschedule");
  }
  void Sql(const std::string& sql) {
    HostRun r = Host("script QUILLOMAR \"" + sql + "\"");
    ASSERT_EQ(r.code, 0) << sql << "\n" << r.err;
  }
  // Every row's name and last run, in a stable order.
  std::vector<std::string> Rows() {
    std::unique_ptr<TkuvRecordset> rows = HostRows(
        "script QUILLOMAR \"select GUID || '/' || NAME_VIEWLET || '/' || ULTIMO_PROCESSO from VIEWLETS_AGENDA "
        "order by GUID, NAME_VIEWLET\"");
    std::vector<std::string> found;
    for (rows->First(); !rows->Eof(); rows->Next()) found.push_back(rows->GetValueByIndex(0).ToString());
    return found;
  }
};

TEST_F(ViewletScheduleHost, NoDueRowLoadsNoUniverse) {
  Sql("update VIEWLETS_AGENDA set ULTIMO_PROCESSO = CURRENT_TIMESTAMP, FREQUENCIA = 36500, TIPO_FREQUENCIA = 0");
  const std::vector<std::string> quiet = Rows();
  const HostRun idle = Process();
  EXPECT_EQ(idle.code, 0) << idle.err;
  EXPECT_EQ(Rows(), quiet);

  // One due row: the universe is loaded now, and its failure ends the call
  // before any row is written.
  Sql("update VIEWLETS_AGENDA set ULTIMO_PROCESSO = '1899-12-30' where GUID = 'REF:ADMIN|admin|PORTAL'");
  const std::vector<std::string> due = Rows();
  const HostRun failed = Process();
  EXPECT_NE(failed.code, 0);
  EXPECT_NE(failed.err.find("quillomar.mdu"), std::string::npos) << failed.err;
  EXPECT_EQ(Rows(), due);
}

}  // namespace
}  // namespace kuv
