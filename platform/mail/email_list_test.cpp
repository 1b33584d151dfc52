#include "platform/mail/email_list.h"

#include <gtest/gtest.h>

using namespace kuv;

TEST(SplitEmailList, SemicolonsCommasAndBlanksSeparateQuotesKeepBlanks) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"", {}},
      {"a@x.com", {"a@x.com"}},
      {"a@x.com;b@y.com, c@z.com", {"a@x.com", "b@y.com", "c@z.com"}},
      {" a@x.com  b@y.com ;; ", {"a@x.com", "b@y.com"}},
      {"\"dois nomes@x.com\",b@y.com", {"dois nomes@x.com", "b@y.com"}},
      {"\"aspas \"\"dentro\"\"\"", {"aspas \"dentro\""}},
      {"\"sem fim", {"sem fim"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitEmailList(c.text), c.items) << c.text;
}
