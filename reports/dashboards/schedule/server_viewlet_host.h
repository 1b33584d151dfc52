#pragma once
// The viewlet refresh in the server: its statements on the call's data
// source "quillomar" (every value bound; the page's path upper-cased, ASCII
// letters only, as the settings registry stores names), the universe "quillomar.mdu" of
// the call, the stored pages loaded headless and refreshed as their owners
// through the host's nested call as another user, the item's name as the
// step of the call's task, and page failures in the log at level 5 as
// "PORTAL_SCHADULE_ERROR: " + message. A page's outcomes are written when
// the page ends (failing or not) by one update over them all, prepared
// once; they are in the call's transaction either way, so a crash leaves
// what it left when each was written at once.
//
// The due test counts the frequency in minutes (tipo_frequencia 2), hours
// (1) or days (otherwise), as floating-point fractions of a day: in integer
// arithmetic 1/24/60 is 0. Both sides are reduced to dates, so a minute or
// hour period ending on the same day leaves the row due on every call of it.
#include <memory>

#include "reports/dashboards/schedule/viewlet_schedule.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv::MDModel {
class TkuvMDUniverse;
}

namespace kuv::Reports {

class TServerViewletHost final : public TViewletScheduleHost {
 public:
  TServerViewletHost(IkuvInput& input, IkuvDataPool& context);
  ~TServerViewletHost() override;

  std::vector<TDueViewlet> ListDue() override;
  void LoadUniverse() override;
  std::string ReadPage(const std::string& preferencePath) override;
  void WithPage(const TViewletPageKey& key, const std::string& stored,
                const std::function<void(TScheduledPage& page)>& visit) override;
  void ShowStep(const std::string& name) override;
  void Update(const TViewletOutcome& outcome) override;
  void LogPageError(const std::string& message) override;
  double Now() override;

 private:
  IntfPtr<IkuvCommand> Command();
  // The page's outcomes so far, to their rows in one statement.
  void WriteOutcomes();

  IkuvInput& input_;
  IkuvDataPool& context_;
  std::unique_ptr<MDModel::TkuvMDUniverse> universe_;
  IntfPtr<IkuvWriteData> outcomes_;  // of the page being refreshed
};

}  // namespace kuv::Reports
