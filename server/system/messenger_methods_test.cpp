/*
 * Checks the two text helpers of the messenger: which address lists pass, what the error says, and
 * how a template takes its body.
 */
#include "server/system/messenger_methods.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

using namespace kuv;

TEST(CheckEmailList, EveryItemMustBeAnAddressAndTheWholeTextIsNamed) {
  for (const char* good : {"", "ana@exemplo.com", "ana@exemplo.com; bia@exemplo.com.br", "\"ana@exemplo.com\",bia@exemplo.com"})
    EXPECT_EQ(CheckEmailList(good), good);
  for (const char* bad : {"ana@exemplo.com;sem-arroba", "a@exemplo.com", "ana@exemplo.com x@y"}) {
    try {
      CheckEmailList(bad);
      // Reached when no exception came, so a bad list that passes fails the test.
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), bad + std::string(" não é um endereço de e-mail válido!"_w));
    }
  }
}

TEST(ApplyTemplate, OnlyTheFirstBodyMarkIsReplaced) {
  EXPECT_EQ(ApplyTemplate("<h1>{BODY}</h1><p>{BODY}</p>", "oi"), "<h1>oi</h1><p>{BODY}</p>");
  // Without a mark the body is dropped and the template returns unchanged.
  EXPECT_EQ(ApplyTemplate("sem marca", "oi"), "sem marca");
}
