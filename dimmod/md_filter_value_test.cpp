// Prompt values and constants as condition SQL: typed parameters, literal
// values of the post-filter text, the period selectors of date-time ranges.
#include "dimmod/md_filter_value.h"

#include <gtest/gtest.h>

#include "dimmod/md_condition.h"
#include "dimmod/md_condition_tree.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_sales_universe_test_util.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"

namespace kuv::MDModel {
namespace {

// In modes 1 and 2 a value is not written out: the name becomes a typed parameter, and the size
// counts for text (10 gives varchar(10)) but not for type 6, where 0 is passed.
TEST(ValueLiteralTest, ParametersAndPostFilterValues) {
  EXPECT_EQ(ValueLiteral("P", 1, 10, Variant(std::string("x")), 1), "cast(:P as varchar(10))");
  EXPECT_EQ(ValueLiteral("P", 6, 0, Variant(1.5), 2), "cast(:P as double precision)");
  // Post-filter values per type. A text that holds a single quote is delimited by double quotes
  // instead, so "it's" needs no escaping.
  struct Case {
    uint8_t type;
    Variant value;
    const char* text;
  } cases[] = {
      {1, Variant(std::string("abc")), "'abc'"},
      {1, Variant(std::string("it's")), "\"it's\""},
      {3, Variant(42), "42"},
      {5, Variant(true), "True"},
      {6, Variant(2.5), "2.5"},
      {9, Variant::FromDate(EncodeDate(2024, 3, 7)), "'03/07/2024'"},
  };
  // The decimal separator is shared state. A comma is set to show that 2.5 is still written with a
  // point, and the old separator is put back afterwards so that later tests are not affected.
  const char separator = DecimalSeparator();
  SetDecimalSeparator(',');
  for (const Case& c : cases) EXPECT_EQ(ValueLiteral("P", c.type, 0, c.value, 3), c.text) << c.text;
  SetDecimalSeparator(separator);
  // Type 15 has no literal form. The reason is the same sentence as the prefix, so the message
  // holds it twice.
  EXPECT_EQ(ErrorOf([] { ValueLiteral("P", 15, 0, Variant(1), 3); }),
            "Erro ao atribuir valor dos filtros: Erro ao atribuir valor dos filtros");
  // A text with both kinds of quotes leaves no delimiter to use and raises. The prefix up to the
  // blank after the colon is 36 characters long, so just that part is compared and the reason is
  // left open.
  EXPECT_EQ(ErrorOf([] { ValueLiteral("P", 1, 0, Variant(std::string("a'b\"c")), 3); }).substr(0, 36),
            "Erro ao atribuir valor dos filtros: ");
}

// A condition of the sales universe comparing ATTRIBUTE with the prompt NAME.
class FilterValueTest : public ::testing::Test {
 protected:
  FilterValueTest() { level.SetUniverse(&universe); }
  // The name ties the two halves together: "periodo" names the prompt in the level and appears in
  // the condition as prompt(':periodo'). Each test calls this once, so its prompt is Item(0) of
  // the level.
  TMDCondition& PromptCondition(const std::string& name, const std::string& attribute, uint8_t comparison) {
    TMDPrompt& added = level.Prompts.AddPrompt();
    added.Name = name;
    TMDCondition& condition = list.AddCondition();
    condition.SetAttribute(attribute);
    condition.SetComparison(comparison);
    condition.SetValue("prompt(':" + name + "')");
    return condition;
  }
  // Declared before the level, which is given a pointer to it, so it is built first and destroyed
  // last.
  TSalesUniverse universe;
  TMDProcessor level;
  TMDConditionList list;
};

// Prompt and attribute are both set to type 11 to get the selector text. The second half changes
// just the attribute's type and the mode, and the same condition then yields a plain range.
TEST_F(FilterValueTest, DateTimeRangesSelectThePeriod) {
  TMDCondition& condition = PromptCondition("periodo", "Venda.Data", coBetween);
  level.Prompts.Item(0).ExprInfo.DataType = 11;
  condition.AttributeInfo.DataType = 11;
  TConditionContext context;
  const std::string text = FilterValue(level, condition, condition.Value(), context);
  // Choice 0 is the range the user enters. The end date gets " 23:59:59" appended before the cast,
  // so the whole last day falls inside the range.
  const std::string start =
      "#select(periodo_interval,0:{cast(:periodo_start as date) and cast(cast(:periodo_end as varchar(50)) || "
      "cast(\" 23:59:59\" as varchar(10)) AS TIMESTAMP)},1:{\"";
  EXPECT_EQ(text.substr(0, start.size()), start);
  // The periods depend on the current date, so the expected dates come from CurrentPeriodBounds
  // with the same number as the choice, here 2, and not from fixed text.
  double first = 0, last = 0;
  CurrentPeriodBounds(2, first, last);
  const std::string week = "2:{\"" + FormatDateTime("mm\"/\"dd\"/\"yyyy", first) + "\" and \"" +
                           FormatDateTime("mm\"/\"dd\"/\"yyyy", last) + " 23:59:59\"},";
  EXPECT_NE(text.find(week), std::string::npos) << text;
  // For the remaining choices it is enough that number 6 is there and that the selector is closed;
  // their dates are not compared.
  EXPECT_NE(text.find(",6:{\""), std::string::npos);
  EXPECT_EQ(text.back(), ')');
  // In an outer select a plain range reads the host's macros.
  condition.AttributeInfo.DataType = 3;
  context.Mode = 2;
  EXPECT_EQ(FilterValue(level, condition, condition.Value(), context), "#replace(periodo_start) and #replace(periodo_end)");
}

TEST_F(FilterValueTest, ListPromptsHoldingTheirValuesBindAsAList) {
  TMDCondition& condition = PromptCondition("ufs", "Cliente.UF", coIn);
  TMDPrompt& prompt = level.Prompts.Item(0);
  // With a list value present and HasValue set, the in condition refers to the prompt by name
  // through #replace and not through a cast parameter, which would stand for one value.
  prompt.Value = Variant::ArrayOf({Variant(std::string("SP")), Variant(std::string("RJ"))});
  prompt.HasValue = true;
  TConditionContext context;
  EXPECT_EQ(FilterValue(level, condition, condition.Value(), context), "#replace(ufs)");
}

TEST(ExistsTextTest, LookupsAreTestedForTheLeftValue) {
  TSalesUniverse universe;
  TMDProcessor level;
  level.SetUniverse(&universe);
  level.SetName("MAIN");
  level.SetQueryText("select Cliente.Nome, sum(Venda.Valor)");
  TMDProcessor lookup;
  lookup.SetUniverse(&universe);
  lookup.SetName("lkp_X");
  lookup.AddDimMember().SetExpression("Produto.Codigo");
  TMDConditionList list;
  TMDCondition& condition = list.AddCondition();
  condition.SetAttribute("Venda.Produto");
  condition.SubQuery = &lookup;
  TConditionContext context;
  context.Mode = 3;  // members by their column names
  // The left side is a member of the level, so mode 3 can write it by its column name:
  // Venda.Produto becomes VENDA_PRODUTO, which the inner select compares with PRODUTO_CODIGO.
  level.AddDimMember().SetExpression("Venda.Produto");
  struct Case {
    uint8_t op;
    const char* text;
  } cases[] = {
      {coIn, "exists (select #replace(lkp_X).PRODUTO_CODIGO from #replace(lkp_X) where "
             "#replace(lkp_X).PRODUTO_CODIGO=VENDA_PRODUTO)"},
      {coNotIn, "not exists (select #replace(lkp_X).PRODUTO_CODIGO from #replace(lkp_X) where "
                "#replace(lkp_X).PRODUTO_CODIGO=VENDA_PRODUTO)"},
  };
  for (const Case& c : cases) {
    condition.SetComparison(c.op);
    EXPECT_EQ(ExistsText(level, condition, context), c.text);
  }
  // Only membership can be turned into an exists test; other comparisons tried here raise instead
  // of giving wrong SQL.
  for (uint8_t op : {coEqual, coBetween}) {
    condition.SetComparison(op);
    EXPECT_EQ(ErrorOf([&] { ExistsText(level, condition, context); }), "Operator not supported in composesq()");
  }
}

// The cases fix these rules: 0 and 1 give way to a higher class, 3 with 4 gives 4 in either order,
// 2 with 3 or 4 gives the mixed result 5, and 5 stays 5 whatever it meets.
TEST(ConditionClassTest, Combining) {
  struct Case {
    uint8_t current, next, result;
  } cases[] = {{0, 3, 3}, {1, 0, 1}, {1, 2, 2}, {2, 3, 5}, {2, 4, 5}, {3, 4, 4}, {3, 2, 5},
               {3, 5, 5}, {4, 2, 5}, {4, 3, 4}, {5, 1, 5}, {2, 1, 2}};
  // The classes are converted to int for the failure message, since a uint8_t would be streamed as
  // a character.
  for (const Case& c : cases) EXPECT_EQ(CombineClasses(c.current, c.next), c.result) << int(c.current) << int(c.next);
}

}  // namespace
}  // namespace kuv::MDModel
