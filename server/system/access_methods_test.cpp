#include "server/system/access_methods.h"

#include <gtest/gtest.h>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/entry/caller_workstation_tag.h"
#include "server/system/kuvsystem_impl.h"
#include "server/system/method_test_support.h"

namespace kuv {
namespace {

// Records what the methods asked of the host.
class TRecordingServices : public TInterfacedObject, public IkuvHostServices {
 public:
  KUV_INTERFACED(TRecordingServices, IkuvHostServices)
  IntfPtr<IkuvData> TaskList() override { return Note("TaskList"); }
  void CancelTask(int32_t task) override { Note("CancelTask " + std::to_string(task)); }
  IntfPtr<IkuvData> SessionList() override { return Note("SessionList"); }
  void CancelSession(const std::string& key) override { Note("CancelSession " + key); }
  IntfPtr<IkuvData> TransLogQuery(const std::string& user, const std::string& transaction, double start, double end,
                                  const std::string& filter) override {
    // The casts cut the dates to whole numbers, so 46000.5 is recorded as 46000 and the expected
    // text needs no decimals.
    return Note("TransLogQuery " + user + "|" + transaction + "|" + std::to_string(static_cast<int>(start)) + "|" +
                std::to_string(static_cast<int>(end)) + "|" + filter);
  }
  IntfPtr<IkuvData> TransLogBlame(const std::string& object, const std::string& key) override {
    return Note("TransLogBlame " + object + "|" + key);
  }
  void Logout() override { Note("Logout"); }
  void SaveAccessCounts() override { Note("SaveAccessCounts"); }
  void SetStepText(const std::string& text) override { Note("SetStepText " + text); }

  std::vector<std::string> calls;

 private:
  // Answers an empty pointer, so the tests that use this recorder check which calls were made and
  // with what, not the rowsets handed back.
  IntfPtr<IkuvData> Note(const std::string& call) {
    calls.push_back(call);
    return {};
  }
};

class AccessMethods : public ::testing::Test {
 protected:
  // The methods take their lock from the system library's shared state, so the library is started
  // before a test body runs.
  AccessMethods() { SystemLibStart(); }

  TTestRows Call(TKuvMethodProc routine, TTestValues values, const std::string& context = {},
                 const std::function<void(TTestInput&)>& setUp = {}) {
    return CallMethod(routine, dir_.Path() + "/", std::move(values), [&](TTestInput& in) {
      // The input gets its own reference to the recorder; the fixture's reference keeps the
      // recorded calls readable after the call ends.
      in.services_ = IntfPtr<IkuvHostServices>(services_.get());
      in.context_ = context;
      // Runs last, so a test's own set-up can override the services and context set above.
      if (setUp) setUp(in);
    });
  }
  // Each answer row as "last access|count|workstation", asked by a caller
  // of that group whose calls the host counts for the workstation own.
  std::vector<std::string> Workstations(TTestValues values, const std::string& group = "ADMIN",
                                        const std::string& own = "ZETA") {
    std::vector<std::string> rows;
    const auto caller = [&](TTestInput& in) {
      in.group_ = group;
      in.properties_[kCallerWorkstationTag] = own;
    };
    for (const TTestValues& row : Call(&UsersAccessQuery, std::move(values), {}, caller).rows_) {
      std::string text;
      // Joins position and value, so a row reads like 0=14/12/2026 10:00:00|1=7|2=ZETA and one
      // comparison checks the values together with their positions.
      for (const auto& [position, value] : row) text += (text.empty() ? "" : "|") + position + "=" + value.ToString();
      rows.push_back(text);
    }
    return rows;
  }

  ScratchFolder dir_;
  IntfPtr<TRecordingServices> services_{new TRecordingServices};
};

TEST_F(AccessMethods, AccessQueryListsWorkstationsInFileOrderFilteredByTheFirstValue) {
  EXPECT_TRUE(Workstations({}).empty());  // no file yet
  // The file covers the odd cases: alfa has a count that is no number, and Beta has an empty date
  // and no count line. Both are still listed, with count 0.
  WriteFileAtomic(dir_ / "workstations.inf",
                  "[lastaccess]\r\nZETA=14/12/2026 10:00:00\r\nalfa=13/12/2026 09:00:00\r\nBeta=\r\n"
                  "[accesscount]\r\nZETA=7\r\nalfa=x\r\n");
  EXPECT_EQ(Workstations({}), (std::vector<std::string>{"0=14/12/2026 10:00:00|1=7|2=ZETA",
                                                        "0=13/12/2026 09:00:00|1=0|2=alfa", "0=|1=0|2=Beta"}));
  // A null first value reads as an empty filter, so all three workstations come back.
  EXPECT_EQ(Workstations({{"X", Variant::Null()}}).size(), 3u);
  EXPECT_EQ(Workstations({{"X", "alfa"}}), std::vector<std::string>{"0=13/12/2026 09:00:00|1=0|2=alfa"});
  EXPECT_TRUE(Workstations({{"X", "ALFA"}}).empty());  // the name's case counts
  EXPECT_TRUE(Workstations({{"X", "nenhuma"}}).empty());
  // Each query has the host write its pending counts first.
  EXPECT_EQ(services_->calls, std::vector<std::string>(6, "SaveAccessCounts"));
}

// Other callers than administrators read the counts of the workstation
// their own calls are counted for, and no other.
TEST_F(AccessMethods, AccessQueryAnswersOthersThanAdministratorsTheirOwnWorkstationOnly) {
  WriteFileAtomic(dir_ / "workstations.inf",
                  "[lastaccess]\r\nZETA=14/12/2026 10:00:00\r\nalfa=13/12/2026 09:00:00\r\n[accesscount]\r\nZETA=7\r\nalfa=3\r\n");
  const std::vector<std::string> alfa = {"0=13/12/2026 09:00:00|1=3|2=alfa"};
  // The caller gives no filter, yet gets one row of the two: the restriction comes from the
  // workstation in the request, not from the input.
  EXPECT_EQ(Workstations({}, "USUARIOS", "alfa"), alfa);
  EXPECT_EQ(Workstations({{"X", "alfa"}}, "usuarios", "alfa"), alfa);
  EXPECT_TRUE(Workstations({{"X", "ZETA"}}, "USUARIOS", "alfa").empty());
  // A caller without a known workstation sees nothing, rather than everything.
  EXPECT_TRUE(Workstations({}, "USUARIOS", "").empty());
  EXPECT_TRUE(Workstations({}, "ADMINS", "nenhuma").empty());  // a group named like ADMIN is not ADMIN
  // The group is compared ignoring case, so this caller is an administrator and gets both rows
  // although its own workstation is alfa.
  EXPECT_EQ(Workstations({}, "admin", "alfa").size(), 2u);
}

TEST_F(AccessMethods, LogAccessAnswersTheContextAndLogsOutOnlyWhenAsked) {
  TTestRows plain = Call(&UsersLogAccess, {}, "estacao=PC1");
  EXPECT_EQ(plain.At(0, "0").ToString(), "estacao=PC1");
  EXPECT_TRUE(services_->calls.empty());
  // An explicit false and a missing LOGOUT both leave the session alone; the text True below
  // converts to a true value.
  Call(&UsersLogAccess, {{"LOGOUT", false}});
  EXPECT_TRUE(services_->calls.empty());
  Call(&UsersLogAccess, {{"LOGOUT", "True"}});
  EXPECT_EQ(services_->calls, std::vector<std::string>{"Logout"});
}

TEST_F(AccessMethods, HostServicesGetTheConvertedInputs) {
  // ENDDATE and TRANSNAME are left out on purpose: they reach the host as 0 and as an empty text.
  Call(&UsersTransLogQuery, {{"STARTDATE", 46000.5}, {"BOOLEXPR", "MS > 10"}, {"USERNAME", "ana"}});
  // The number 12 arrives as text, and a null OBJ_NAME becomes empty, whereas a null KEYVALUE
  // would raise.
  Call(&UsersTransLogBlame, {{"KEYVALUE", 12}, {"OBJ_NAME", Variant::Null()}});
  Call(&TasksCancel, {{"REQUESTID", "42"}});
  Call(&SessionsCancel, {{"SESSIONKEY", "7"}});
  Call(&TasksList, {});
  Call(&SessionsList, {});
  EXPECT_EQ(services_->calls, (std::vector<std::string>{"TransLogQuery ana||46000|0|MS > 10", "TransLogBlame |12",
                                                        "CancelTask 42", "CancelSession 7", "TaskList",
                                                        "SessionList"}));
  TTestRows nothing = Call(&NotifyNothing, {{"X", 1}});
  EXPECT_TRUE(nothing.rows_.empty());
}

TEST_F(AccessMethods, ConversionsThatFailEndTheCallBeforeTheHostIsAsked) {
  // One input per method that its conversion must refuse: a text that is no number, or a null
  // where the strict text conversion is used.
  const std::pair<TKuvMethodProc, TTestValues> bad[] = {
      {&TasksCancel, {{"REQUESTID", "x"}}},
      {&UsersTransLogBlame, {{"KEYVALUE", Variant::Null()}}},
      {&UsersTransLogQuery, {{"BOOLEXPR", Variant::Null()}}},
      {&SessionsCancel, {{"SESSIONKEY", Variant::Null()}}},
  };
  for (const auto& [routine, values] : bad) EXPECT_THROW(Call(routine, values), Exception);
  EXPECT_TRUE(services_->calls.empty());
}

}  // namespace
}  // namespace kuv
