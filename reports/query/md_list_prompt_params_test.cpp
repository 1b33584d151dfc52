/*
 * Checks which values count as key lists and how a parameter record is rebuilt with a list as
 * nested rows. The second test fills a record of three fields, converts only the one it names,
 * reads the rows back and then looks at the source record again.
 */
#include "reports/query/md_list_prompt_params.h"

#include <gtest/gtest.h>

#include <tuple>

#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {
namespace {

TEST(ListPromptParams, OnlyParenthesizedTextsAreKeyLists) {
  // The edge cases: "()" has no content and is still a list, "(SP" lacks the closing parenthesis,
  // and 12 and null fail because they are not texts.
  const struct {
    Variant value;
    bool list;
  } cases[] = {{Variant("('SP','RJ')"), true}, {Variant("(1,2)"), true},   {Variant("()"), true},
               {Variant("SP"), false},         {Variant("(SP"), false},    {Variant(""), false},
               {Variant(12), false},           {Variant::Null(), false}};
  for (const auto& c : cases) EXPECT_EQ(IsKeyList(c.value), c.list) << c.value.ToString();
}

// The parameters as a query view holds them: a list prompt's text field,
// a one-value prompt and a number.
TEST(ListPromptParams, AListTravelsAsRowsAndTheOtherValuesAsTheyAre) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const auto& [name, type, size] : {std::tuple{"ufs", 'A', 8192}, std::tuple{"nome", 'A', 40},
                                         std::tuple{"ano", 'N', 8}}) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(type);
    def.SetSize(static_cast<uint16_t>(size));
  }
  TkuvRecordset params;
  params.SetFieldDefs(std::move(defs));
  // IsKeyList would accept "(ana)", but the call below does not name its field: the caller's names
  // decide what is converted, not the look of the value.
  params.AppendValues(std::vector<Variant>{Variant("('SP','RJ','MG')"), Variant("(ana)"), Variant(2023)});
  params.First();
  params.Tags().SetTag("KUVREQUEST/INTENT/1.0", "1");

  std::unique_ptr<TkuvRecordset> sent = ParamsWithListRows(params, {"ufs"});
  // Stops the test when the count is wrong, since the checks below read that record.
  ASSERT_EQ(sent->RecordCount(), 1);
  EXPECT_EQ(sent->FieldDef(0).DataType(), 'R');
  std::unique_ptr<TkuvRecordset> values = sent->GetNestedRecordset("ufs");
  std::vector<std::string> ufs;
  // The rows are compared unsorted, so the order of the list must survive too.
  for (values->First(); !values->Eof(); values->Next()) ufs.push_back(values->GetValueByIndex(0).ToString());
  EXPECT_EQ(ufs, (std::vector<std::string>{"SP", "RJ", "MG"}));
  // Fields not named keep their type and value, a parenthesized one too.
  EXPECT_EQ(sent->FieldDef(1).DataType(), 'A');
  EXPECT_EQ(sent->GetValueByIndex(1).ToString(), "(ana)");
  EXPECT_EQ(sent->GetValueByIndex(2).ToInt(), 2023);
  EXPECT_EQ(sent->Tags().GetTag("KUVREQUEST/INTENT/1.0"), "1");
  // The view's own parameters are untouched.
  EXPECT_EQ(params.FieldDef(0).DataType(), 'A');
  EXPECT_EQ(params.GetValueByIndex(0).ToString(), "('SP','RJ','MG')");
}

}  // namespace
}  // namespace kuv
