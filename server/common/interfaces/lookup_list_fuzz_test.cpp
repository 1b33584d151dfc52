// Literal lookup lists as users write them into definitions: quoted items
// taken in key and caption pairs. Damaged texts (an unclosed quote, a lone
// last item, stray text, random bytes) never raise; the parse keeps the
// pairs that are whole before the damage.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "server/common/interfaces/lookup_list.h"

namespace kuv {
namespace {

std::string Pairs(const TLookupList& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) text += list.GetItem(i).Key + "=" + list.GetItem(i).Caption + ";";
  return text;
}

TEST(LookupListFuzz, DamagedListsKeepTheirWholePairs) {
  const struct {
    const char* Text;
    const char* Pairs;
  } cases[] = {
      {"'UN','Unidade','CX','Caixa'", "UN=Unidade;CX=Caixa;"},
      {"'UN','Unidade','CX','Caixa','PC'", "UN=Unidade;CX=Caixa;"},  // the unpaired item is dropped
      {"'UN','Unidade','CX','Cai", "UN=Unidade;"},                    // an unclosed quote ends it
      {"lixo 'A' , x 'B' ; 'C'", "A=B;"},                           // text outside quotes is ignored
      {"''''", "=;"},  // two empty items
      {"", ""},
      {"'", ""},
  };
  for (const auto& c : cases) {
    TLookupList list;
    ParseLookupValues(c.Text, list);
    EXPECT_EQ(Pairs(list), c.Pairs) << c.Text;
  }

  std::mt19937 random(20261216);
  const std::string valid = "'UN','Unidade','CX','Caixa';'PC','Peça'";
  for (int n = 0; n < 2000; ++n) {
    const std::string damaged = test::MutateBytes(valid, random);
    TLookupList list;
    EXPECT_NO_THROW(ParseLookupValues(damaged, list));
    // Every key and caption is text that stood between quotes.
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_NE(damaged.find("'" + list.GetItem(i).Key + "'"), std::string::npos);
      EXPECT_EQ(list.GetItem(i).Caption.find('\''), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace kuv
