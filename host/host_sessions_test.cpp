// The session table: keys, idle expiry from the end of the last call on a
// clock of the test's own, the end of a session, and the list.
#include "host/host_sessions.h"

#include <gtest/gtest.h>

#include <set>

namespace kuv {
namespace {

// Tests move now_ by hand instead of sleeping, so a limit can be hit to the millisecond.
// GoogleTest builds a new fixture for each test, so sessions, keys and limits never carry over.
class HostSessions : public ::testing::Test {
 protected:
  static constexpr int64_t kMinute = 60000;
  int64_t now_ = 1000;
  THostSessions sessions_{[this] { return now_; }};
};

TEST_F(HostSessions, KeysAre128RandomBitsInHexAndNameTheirCaller) {
  sessions_.SetMaxPerUser(0);
  std::set<std::string> keys;
  for (int i = 0; i < 200; ++i) {
    std::string key = sessions_.Open({"ana", "USUARIOS"}, "PC-1");
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos) << key;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 200u);
  // The set sorts by text, so this is an arbitrary one of the 200 sessions and its number can only
  // be checked against a lower bound.
  std::optional<THostSessions::TCall> call = sessions_.Enter(*keys.begin());
  ASSERT_TRUE(call);
  EXPECT_EQ(call->Caller().User, "ana");
  EXPECT_EQ(call->Caller().Group, "USUARIOS");
  EXPECT_GE(call->Number(), 2);
}

TEST_F(HostSessions, UnknownMalformedAndNearKeysAreRefused) {
  std::string key = sessions_.Open({"ana", "USUARIOS"}, "PC-1");
  std::string near = key;
  near[31] = near[31] == '0' ? '1' : '0';
  std::string lower = key;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Each entry fails in its own way: empty, too short, one digit off, 33 digits, 31 digits, the
  // right length without hex digits, and lower case. A key drawn without letters equals its lower
  // case and would be accepted, so "x" takes its place then.
  for (const std::string& bad : {std::string(), std::string("0"), near, key + "0", key.substr(1), std::string(32, 'G'),
                                 lower == key ? std::string("x") : lower})
    EXPECT_FALSE(sessions_.Enter(bad)) << bad;
  EXPECT_TRUE(sessions_.Enter(key));
}

TEST_F(HostSessions, ASessionIdleBeyondTheLimitFromItsLastCallsEndEnds) {
  sessions_.SetIdleMinutes(30);
  std::string key = sessions_.Open({"ana", "USUARIOS"}, "PC-1");
  now_ += 30 * kMinute;
  {
    // The call runs as long as this object lives, here 45 minutes, from minute 30 to minute 75.
    // The idle time then counts from minute 75, so minute 105 is again exactly at the limit.
    std::optional<THostSessions::TCall> longCall = sessions_.Enter(key);
    ASSERT_TRUE(longCall) << "idle exactly the limit";
    now_ += 45 * kMinute;
    EXPECT_TRUE(sessions_.Enter(key)) << "a running call keeps it alive";
  }  // both end now
  now_ += 30 * kMinute;
  EXPECT_TRUE(sessions_.Enter(key)) << "idle from the end of its last call";
  now_ += 30 * kMinute + 1;
  EXPECT_FALSE(sessions_.Enter(key));
  // Turned back, the clock would make the session look fresh again, so the refusal shows that it
  // was removed, not merely measured as idle.
  now_ = 0;
  EXPECT_FALSE(sessions_.Enter(key)) << "an ended session stays ended";
  EXPECT_TRUE(sessions_.List().empty());
}

TEST_F(HostSessions, EndingASessionRefusesItsKeyAndLeavesTheOthers) {
  std::string ana = sessions_.Open({"ana", "USUARIOS"}, "PC-1");
  std::string bia = sessions_.Open({"bia", "USUARIOS"}, "PC-2");
  int32_t number = sessions_.Enter(ana)->Number();
  EXPECT_TRUE(sessions_.End(number));
  EXPECT_FALSE(sessions_.End(number));
  EXPECT_FALSE(sessions_.Enter(ana));
  EXPECT_TRUE(sessions_.Enter(bia));
  EXPECT_FALSE(sessions_.Find(number));
}

TEST_F(HostSessions, TheListHoldsEachLiveSessionWithItsStartAndLastCall) {
  sessions_.Open({"ana", "USUARIOS"}, "PC-1");
  std::string bia = sessions_.Open({"bia", "ADMIN"}, "PC-2");
  now_ += 2 * kMinute;
  sessions_.Enter(bia);  // its call ends at once
  std::vector<THostSessionInfo> list = sessions_.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Caller.User, "ana");
  EXPECT_EQ(list[0].Workstation, "PC-1");
  EXPECT_EQ(list[1].Caller.User, "bia");
  EXPECT_EQ(list[1].Caller.Group, "ADMIN");
  EXPECT_LT(list[0].Number, list[1].Number);
  EXPECT_DOUBLE_EQ(list[0].LastCall, list[0].Started);
  // Times are in days: 2 minutes are 2/1440 of a day, and the factor 24 * 60 turns the difference
  // back into minutes. The tolerance absorbs rounding.
  EXPECT_NEAR((list[1].LastCall - list[1].Started) * 24 * 60, 2.0, 1e-6);
  EXPECT_EQ(sessions_.Find(list[1].Number)->Workstation, "PC-2");
}

TEST_F(HostSessions, AUserAtTheCapLosesItsSessionIdleTheLongestOrIsRefusedWhenAllRun) {
  sessions_.SetMaxPerUser(3);
  std::vector<std::string> keys;
  for (int i = 0; i < 3; ++i) {
    keys.push_back(sessions_.Open({"ana", "USUARIOS"}, "PC-" + std::to_string(i)));
    now_ += kMinute;
  }
  const std::string bia = sessions_.Open({"bia", "USUARIOS"}, "PC-B");
  sessions_.Enter(keys[0]);  // its last call is now the latest: keys[1] is idle the longest
  // Ana's three are idle since minutes 3, 1 and 2, so opening a fourth ends keys[1] and leaves
  // bia, who is counted apart.
  const std::string fourth = sessions_.Open({"ana", "USUARIOS"}, "PC-3");
  EXPECT_FALSE(sessions_.Enter(keys[1]));
  for (const std::string& key : {keys[0], keys[2], fourth, bia}) EXPECT_TRUE(sessions_.Enter(key)) << key;
  {
    std::vector<THostSessions::TCall> running;
    // Moved into the vector, the calls stay open until the block closes, so none of ana's three
    // sessions is idle.
    for (const std::string& key : {keys[0], keys[2], fourth}) running.push_back(*sessions_.Enter(key));
    try {
      sessions_.Open({"ana", "USUARIOS"}, "PC-4");
      ADD_FAILURE() << "opened beyond the cap while every session runs a call";
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), TooManySessionsText(3));
    }
    EXPECT_TRUE(sessions_.Open({"bia", "USUARIOS"}, "PC-B2").size() == 32u) << "another user is not held back";
  }
  EXPECT_TRUE(sessions_.Enter(keys[0])) << "the refused login ended none";
  sessions_.SetMaxPerUser(0);
  for (int i = 0; i < 10; ++i) sessions_.Open({"ana", "USUARIOS"}, "PC-N");
  // Three of ana's, two of bia's and the ten opened without a cap.
  EXPECT_EQ(sessions_.List().size(), 15u);
}

// Logins in one millisecond: the clock cannot tell which session is idle
// the longest, so the one opened first ends, whatever its key.
TEST_F(HostSessions, SessionsIdleSinceTheSameMillisecondEndInTheOrderTheyOpened) {
  sessions_.SetMaxPerUser(2);
  // now_ never moves here and keys are random, so choosing by key could pass a single round by
  // luck; twenty rounds make that very unlikely.
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> keys;
    const std::string user = "user-" + std::to_string(round);
    for (int i = 0; i < 3; ++i) keys.push_back(sessions_.Open({user, "USUARIOS"}, "PC-" + std::to_string(i)));
    EXPECT_FALSE(sessions_.Enter(keys[0])) << round;
    for (int i : {1, 2}) EXPECT_TRUE(sessions_.Enter(keys[size_t(i)])) << round << " " << i;
  }
}

}  // namespace
}  // namespace kuv
