/*
 * Sends recipients and users through their text form and reads them again, once with the matching
 * reader and once with a plain recordset.
 */
#include "reports/schedule/recipient_rows.h"

#include <gtest/gtest.h>

#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

TEST(RecipientRows, TravelWithTheirDefinitions) {
  const std::vector<TRecipient> recipients{{0, "root\\VENDAS\\ana"}, {1, "root\\GERENCIA"}, {2, "rui@x"}};
  const std::vector<TRecipient> back = RecipientsOfRowsText(RecipientRowsText(recipients));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].Kind, 0);
  EXPECT_EQ(back[0].Text, "root\\VENDAS\\ana");
  EXPECT_EQ(back[2].Kind, 2);
  EXPECT_TRUE(RecipientsOfRowsText("").empty());
  // One row with the field "usuario" lacks both recipient fields, so reading raises; without rows
  // it would give an empty list.
  EXPECT_ANY_THROW(RecipientsOfRowsText(UserRowsText({"a"})));

  // A reader that knows nothing of the schema finds the field by name.
  TkuvRecordset users;
  users.SetAsString(UserRowsText({"ana@x", "bia@x"}));
  ASSERT_EQ(users.RecordCount(), 2);
  users.First();
  users.Next();
  EXPECT_EQ(users.GetValue("usuario").ToString(), "bia@x");
}

}  // namespace
}  // namespace kuv::Reports
