/*
 * Tests who may read a stored result and who may run the schedule. The first test puts a table of
 * callers against one recipient list, with "ini" as initiator; the second expects
 * CheckScheduleCaller to return quietly or throw.
 */
#include "reports/schedule/scheduled_result_access.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"

namespace kuv::Reports {
namespace {

TEST(ScheduledResultAccess, RecipientsInitiatorAndAdministratorsOnly) {
  const std::vector<TRecipient> recipients{{0, "root\\VENDAS\\ana"}, {1, "root\\GERENCIA"}, {2, "Rui"}};
  const struct {
    TScheduleCaller Caller;
    bool Allowed;
  } kCases[] = {
      {{"ANA", "VENDAS"}, true},      // a "0" recipient's user, any case
      {{"bia", "gerencia"}, true},    // the last element of a "1" recipient's group
      {{"Rui", "X"}, true},           // a "2" recipient, exactly
      {{"rui", "X"}, false},
      {{"zeca", "ADMIN"}, true},
      {{"ini", "X"}, true},           // the user who started the schedule
      {{"zeca", "VENDAS"}, false},    // the group of a "0" recipient grants nothing
      {{"root", "root"}, false},
      {{"", "X"}, false},
  };
  // The rows have no titles, so a failure prints the caller's user and group.
  for (const auto& c : kCases)
    EXPECT_EQ(MayReadScheduledResult(c.Caller, recipients, "ini"), c.Allowed) << c.Caller.User << "/" << c.Caller.Group;
  // "ini" was allowed above only as initiator; without one, and without recipients, the same
  // caller is refused.
  EXPECT_FALSE(MayReadScheduledResult({"ini", "X"}, {}, ""));
}

TEST(ScheduledResultAccess, OnlyTheSchedulerUserOrAdministratorsRunTheSchedule) {
  // "system" passes for "SYSTEM": letter case is ignored.
  EXPECT_NO_THROW(CheckScheduleCaller({"system", "AGENDA"}, "SYSTEM", "reports.processschedule"));
  EXPECT_NO_THROW(CheckScheduleCaller({"ana", "admin"}, "SYSTEM", "reports.processschedule"));
  try {
    CheckScheduleCaller({"ana", "VENDAS"}, "SYSTEM", "reports.processschedule");
    // Reached only when nothing was thrown, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Acesso negado: reports.processschedule");
  }
  // Even the administrators' group does not help a caller without a name.
  EXPECT_THROW(CheckScheduleCaller({"", "ADMIN"}, "SYSTEM", "reports.processschedule"), Exception);
}

}  // namespace
}  // namespace kuv::Reports
