/*
 * Tests the refresh run and the page key functions against an in-memory host. TFakeHost hands out
 * Rows and Stored and records the run's calls in Events and its outcomes in Updates. TFakePage
 * writes to the same Events list, so one comparison checks the order of host and page calls
 * together. A clock that moves a fixed step per reading makes the times exact.
 */
#include "reports/dashboards/schedule/viewlet_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/core/exception.h"

namespace kuv::Reports {
namespace {

// A stored page is written here as its items' names joined by ","; a name
// starting with "!" fails when refreshed; the text "broken" does not load.
class TFakePage final : public TScheduledPage {
 public:
  // "Vendas,Outra" gives two names. An empty text would give one empty name, as the loop runs once
  // for start 0.
  TFakePage(const std::string& stored, std::vector<std::string>& events) : events_(events) {
    for (size_t start = 0; start <= stored.size();) {
      const size_t comma = std::min(stored.find(',', start), stored.size());
      names_.push_back(stored.substr(start, comma - start));
      start = comma + 1;
    }
  }
  int32_t ViewletCount() override { return static_cast<int32_t>(names_.size()); }
  std::string ViewletName(int32_t index) override { return names_.at(static_cast<size_t>(index)); }
  void Refresh(int32_t index) override {
    // Recorded before the throw, so a failing refresh still shows among the events.
    events_.push_back("refresh " + ViewletName(index));
    if (ViewletName(index).starts_with("!")) throw Exception("falhou " + ViewletName(index));
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::string>& events_;
};

// ListDue and Update leave no event: the rows are the test's own input, and outcomes are compared
// through Updates.
class TFakeHost final : public TViewletScheduleHost {
 public:
  std::vector<TDueViewlet> Rows;
  std::map<std::string, std::string> Stored;  // by preference path
  std::vector<std::string> Events;
  std::vector<TViewletOutcome> Updates;
  double Clock = 1000;

  std::vector<TDueViewlet> ListDue() override { return Rows; }
  void LoadUniverse() override { Events.push_back("universe"); }
  std::string ReadPage(const std::string& path) override {
    Events.push_back("read " + path);
    // The contains test keeps operator[] from adding an empty entry for a path that is not stored.
    return Stored.contains(path) ? Stored[path] : std::string();
  }
  void WithPage(const TViewletPageKey& key, const std::string& stored,
                const std::function<void(TScheduledPage& page)>& visit) override {
    // Recorded before the load can fail, so the events of a broken page show that it was tried.
    Events.push_back("load as " + key.Group + "\\" + key.User);
    if (stored == "broken") throw Exception("not a page");
    TFakePage page(stored, Events);
    visit(page);
  }
  void ShowStep(const std::string& name) override { Events.push_back("step " + name); }
  void Update(const TViewletOutcome& outcome) override { Updates.push_back(outcome); }
  void LogPageError(const std::string& message) override { Events.push_back("log " + message); }
  // The first reading is 1000.5. Steps of 0.5 are exact in binary, so the tests can compare times
  // with EXPECT_EQ.
  double Now() override { return Clock += 0.5; }
};

const std::string kAnaPath = "quillomar\\winreg\\2\\USUARIOS\\ana\\PORTAL\\";
const std::string kAnaKey = "REF:USUARIOS|ana|PORTAL";

TEST(ViewletSchedule, NoDueRowLoadsNothing) {
  TFakeHost host;
  ProcessViewletSchedule(host);
  // LoadUniverse would leave an event, so an empty list shows that the run ended before it.
  EXPECT_TRUE(host.Events.empty());
  EXPECT_TRUE(host.Updates.empty());
}

TEST(ViewletSchedule, EachPageLoadsOnceAndRefreshesOnlyItsDueItemsInPageOrder) {
  TFakeHost host;
  const std::string adminKey = "REF:ADMIN|admin|PORTAL";
  const std::string adminPath = "quillomar\\winreg\\2\\ADMIN\\admin\\PORTAL\\";
  // The due order for ana differs from her page's order, "clientes" differs from the item in case,
  // and "Fantasma" is on no page. "Outra" and "Parada" are stored but not due, so they must not be
  // refreshed.
  host.Rows = {{adminKey, "Vendas"}, {kAnaKey, "clientes"}, {kAnaKey, "Fantasma"}, {kAnaKey, "!Mapa"}};
  host.Stored = {{adminPath, "Vendas,Outra"}, {kAnaPath, "!Mapa,Parada,Clientes"}};
  ProcessViewletSchedule(host);
  EXPECT_EQ(host.Events, (std::vector<std::string>{
                             "universe", "read " + adminPath, "load as ADMIN\\admin", "step Vendas", "refresh Vendas",
                             "read " + kAnaPath, "load as USUARIOS\\ana", "step !Mapa", "refresh !Mapa",
                             "step Clientes", "refresh Clientes"}));
  // Every row of a page has the page's start; a failure its text and the
  // time until it; a name matched ignoring case is written as the row has
  // it; a due name the page lacks writes nothing.
  ASSERT_EQ(host.Updates.size(), 3u);
  EXPECT_EQ(host.Updates[0].Guid, adminKey);
  EXPECT_EQ(host.Updates[0].Name, "Vendas");
  EXPECT_EQ(host.Updates[0].Error, "");
  // The page start is the clock's first reading, 1000.5. Vendas then starts at 1001 and ends at
  // 1001.5, which makes its elapsed time 0.5.
  EXPECT_EQ(host.Updates[0].PageStart, 1000.5);
  EXPECT_EQ(host.Updates[0].Elapsed, 0.5);
  EXPECT_EQ(host.Updates[1].Guid, kAnaKey);
  EXPECT_EQ(host.Updates[1].Name, "!Mapa");
  EXPECT_EQ(host.Updates[1].Error, "falhou !Mapa");
  // The clock's fourth reading, after the three of the first page. Both of ana's rows carry it,
  // although her items start at 1002.5 and 1003.5.
  EXPECT_EQ(host.Updates[1].PageStart, 1002);
  EXPECT_EQ(host.Updates[2].Name, "clientes");
  EXPECT_EQ(host.Updates[2].PageStart, 1002);
  EXPECT_EQ(host.Updates[2].Error, "");
}

TEST(ViewletSchedule, AFailingPageIsLoggedAndTheNextPageGoesOn) {
  TFakeHost host;
  // Each row is a page of its own, since no two neighbouring keys are equal. " REF:A|c|1 " and
  // "ref:A|c|1" differ as texts, and the run compares keys as stored.
  host.Rows = {{"REF:A|a|1", "X"},  {"REF:A|b|1", "X"},  {"REF:A||1", "X"}, {" REF:A|c|1 ", "Y"},
               {"ref:A|c|1", "Y"}, {"REF:A|d|1", "Z"},  {kAnaKey, "Clientes"}};
  // The pages of d and ana also hold "Y", which was due for rows before them. It would be
  // refreshed there if the due names were not cleared, also after a page that has no stored text.
  host.Stored = {{"quillomar\\winreg\\2\\A\\a\\1\\", "broken"},
                 {"quillomar\\winreg\\2\\A\\c\\1\\", "Y"},
                 {"quillomar\\winreg\\2\\A\\d\\1\\", "Y,Z"},
                 {kAnaPath, "Y,Clientes"}};
  ProcessViewletSchedule(host);
  EXPECT_EQ(host.Events, (std::vector<std::string>{
                             "universe", "read quillomar\\winreg\\2\\A\\a\\1\\", "load as A\\a", "log not a page",
                             // no stored page: nothing more
                             "read quillomar\\winreg\\2\\A\\b\\1\\",
                             // an empty part does not count: the third is missing
                             "log List index out of bounds (2)",
                             // blanks around the key are trimmed
                             "read quillomar\\winreg\\2\\A\\c\\1\\", "load as A\\c", "step Y", "refresh Y",
                             // "REF:" is case-sensitive: three empty parts
                             "read quillomar\\winreg\\2\\\\\\\\",
                             // the due names of a page never reach the next one
                             "read quillomar\\winreg\\2\\A\\d\\1\\", "load as A\\d", "step Z", "refresh Z",
                             "read " + kAnaPath, "load as USUARIOS\\ana", "step Clientes", "refresh Clientes"}));
  // The outcomes come from c, d and ana. The other four rows end before an item is refreshed and
  // so write nothing.
  ASSERT_EQ(host.Updates.size(), 3u);
  EXPECT_EQ(host.Updates[0].Guid, " REF:A|c|1 ");  // the key as stored
  EXPECT_EQ(host.Updates[2].Guid, kAnaKey);
}

TEST(ViewletSchedule, PageKeysAndElapsedTexts) {
  // The fourth part is there to show that it does not reach the path.
  const TViewletPageKey key = ReadViewletPageKey("REF:VENDAS|ana|PORTAL|extra");
  EXPECT_EQ(ViewletPreferencePath(key), "quillomar\\winreg\\2\\VENDAS\\ana\\PORTAL\\");
  // The missing indexes are 0, 1, 2 and 2: in the last key the empty parts at both ends are
  // dropped, which leaves "a" and "b".
  for (const char* shortKey : {"REF:", "REF:a", "REF:a|b", "REF:|a|b|"}) {
    try {
      ReadViewletPageKey(shortKey);
      // Reached only when the key raised nothing. The failure is not fatal, so the remaining keys
      // are still tried.
      ADD_FAILURE() << shortKey;
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().starts_with("List index out of bounds")) << shortKey;
    }
  }
  EXPECT_EQ(ViewletElapsedText(0), "00:00:00.000");
  // 3723.25 seconds are 1 hour, 2 minutes and 3.25 seconds, and dividing by the 86400 seconds of a
  // day gives the span in days.
  EXPECT_EQ(ViewletElapsedText((3723.25) / 86400), "01:02:03.250");
}

}  // namespace
}  // namespace kuv::Reports
