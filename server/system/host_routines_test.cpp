#include "server/system/host_routines.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/system/http_methods.h"
#include "server/system/method_test_support.h"

namespace kuv {
namespace {

TEST(EmailAddress, AcceptsAndRejectsAsTheServerJudges) {
  struct Case {
    const char* address;
    bool valid;
  } cases[] = {
      {"", true},
      {"ab@mail.com", true},                // two labels: the country is taken as "aa"
      {"Fulano.Silva@Empresa.COM.BR", true},  // judged in lower case
      {"ab@mail.empresa.com.br", true},     // leading labels stay in the name, dots and all
      {"ab@a.b.mail.com.br", true},
      {"ab@mail.abcdefghijklmno", true},    // a top label of 15
      {"ab@xy.info.com", true},             // rotated: name "info", top "com", country "xy"
      {"ab@1x.info.com", false},            // rotated: the country "1x" begins with a digit
      {"abmail.com", false},                // no "@": the user part is empty
      {"a@mail.com", false},
      {"ab@localhost", false},              // no dot: the name part is empty
      {"ab@mail.abcdefghijklmnop", false},  // a top label of 16
      {"ab@mail.com.brxx", false},          // a country of 4
      {"ab@mail.1om.br", false},
      {"ab@mail.com.1r", false},
      {"a b@mail.com", false},
      {"ab@ma@il.com", false},
      {"ab\xe9@mail.com", false},
      {"ab@m.com", false},                  // a name of one character
      {"ab@mail.c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidEmailAddress(c.address), c.valid) << c.address;
}

TEST(MacAddresses, SkipLoopbackAndZeroAddressesElseAnswerTheZeroEntry) {
  ScratchFolder net;
  auto adapter = [&](const std::string& name, const std::string& type, const std::string& address) {
    ForceDirectories(net / name);
    WriteFileAtomic(net / (name + "/type"), type + "\n");
    WriteFileAtomic(net / (name + "/address"), address + "\n");
  };
  adapter("lo", "772", "00:00:00:00:00:00");
  adapter("dummy0", "1", "00:00:00:00:00:00");
  std::vector<std::string> list;
  EXPECT_EQ(GetMacAddressesIn(net.Path(), "", list), 2);
  EXPECT_EQ(list, std::vector<std::string>{"00-00-00-00-00-00"});
  adapter("eth0", "1", "0A:1b:2C:3d:4e:5F");
  EXPECT_EQ(GetMacAddressesIn(net.Path(), "*", list), 3);
  EXPECT_EQ(list, std::vector<std::string>{"0a-1b-2c-3d-4e-5f"});
  EXPECT_EQ(GetMacAddressesIn(net.Path(), "DUMMY0", list), 3);
  EXPECT_EQ(list, std::vector<std::string>{"00-00-00-00-00-00"});
  EXPECT_EQ(GetMacAddressesIn(net / "nada", "", list), -1);
}

TEST(VariantTests, HasValueAndIntegerOrDefault) {
  EXPECT_FALSE(HasValue(Variant()));
  EXPECT_FALSE(HasValue(Variant::Null()));
  EXPECT_FALSE(HasValue(Variant("")));
  EXPECT_TRUE(HasValue(Variant(0)));
  EXPECT_TRUE(HasValue(Variant("x")));
  EXPECT_EQ(IntegerOrDefault(Variant(int32_t{7}), -1), 7);
  EXPECT_EQ(IntegerOrDefault(Variant(int16_t{7}), -1), -1);  // only the 32-bit integer type
  EXPECT_EQ(IntegerOrDefault(Variant("7"), -1), -1);
  EXPECT_EQ(IntegerOrDefault(Variant::Null(), -1), -1);
}

TEST(NewGuid, AnswersOneRowInBracesUpperCase) {
  TTestRows first = CallMethod(&UtilsGetNewGuid, "/", {}), second = CallMethod(&UtilsGetNewGuid, "/", {});
  ASSERT_EQ(first.rows_.size(), 1u);
  const std::string guid = first.At(0, "GUID").ToString();
  EXPECT_TRUE(std::regex_match(guid, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")))
      << guid;
  EXPECT_NE(guid, second.At(0, "GUID").ToString());
}

}  // namespace
}  // namespace kuv
