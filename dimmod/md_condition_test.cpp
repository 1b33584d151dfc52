// Conditions: built from text, written back, compared, copied; their
// changes travel up nested lists; prompts and simple filters.
#include <gtest/gtest.h>

#include "dimmod/md_condition.h"
#include "dimmod/md_condition_text.h"
#include "dimmod/md_simple_filter_stream.h"
#include "dimmod/md_model_test_util.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_prompt.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

TEST(MDConditionTextTest, ParseConditionsPrefixesAndPrompts) {
  TMDConditionList list;
  // One text covers a bare name, a dotted name, a prompt and a bracketed group, so the prefix rule
  // can be seen at both depths.
  ParseConditions(list, "x = :p and (a.y in (1, 2) or z is not null)", "obj");
  ASSERT_EQ(list.Count(), 2);
  const TMDCondition& first = list.Item(0);
  EXPECT_EQ(first.Logical(), loNone);
  // A name without a dot gets the "obj" prefix; "a.y" below already has one and stays as written.
  EXPECT_EQ(first.Attribute(), "obj.x");
  EXPECT_EQ(first.Comparison(), coEqual);
  // The short form ":p" is stored as a full prompt call with the name in double quotes.
  EXPECT_EQ(first.Value(), "prompt(\"p\")");
  // The brackets make one condition whose own list holds the two inner ones, so the top list
  // counts two and not three.
  const TMDCondition& nested = list.Item(1);
  EXPECT_EQ(nested.Logical(), loAnd);
  ASSERT_EQ(nested.Conditions().Count(), 2);
  EXPECT_EQ(nested.Conditions().Item(0).Attribute(), "a.y");
  EXPECT_EQ(nested.Conditions().Item(0).Comparison(), coIn);
  EXPECT_EQ(nested.Conditions().Item(1).Logical(), loOr);
  EXPECT_EQ(nested.Conditions().Item(1).Attribute(), "obj.z");
  EXPECT_EQ(nested.Conditions().Item(1).Comparison(), 10);
  // The text of the "in" value is taken from the condition itself, so this check covers brackets
  // and operators but not how the list is spelled.
  EXPECT_EQ(ConditionListText(list),
            "((obj.x = prompt(\"p\")) AND ((a.y in " + nested.Conditions().Item(0).Value() + ") OR (obj.z is not null)))");
}

TEST(MDConditionTextTest, ExistsAndNotExistsAreNotPrefixedAndBetweenKeepsBothBounds) {
  TMDConditionList list;
  ParseConditions(list, "exists y", "obj");
  ASSERT_EQ(list.Count(), 1);
  // The operand of "exists" names an object, not an attribute, so it must not become "obj.y".
  EXPECT_EQ(list.Item(0).Attribute(), "y");
  EXPECT_EQ(list.Item(0).Comparison(), coExists);
  list.Clear();
  ParseConditions(list, "x = 1 and not exists y", "obj");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(1).Attribute(), "y");
  // "not exists" is one comparison of its own, not a negation wrapped around "exists".
  EXPECT_EQ(list.Item(1).Comparison(), coNotExists);
  EXPECT_EQ(list.Item(1).Logical(), 1);
  list.Clear();
  ParseConditions(list, "x between 1 and 5", "");
  EXPECT_EQ(list.Item(0).Comparison(), coBetween);
  // Both bounds stay in one value text; the "and" between them must not be taken for the start of
  // a second condition.
  EXPECT_EQ(list.Item(0).Value(), "1 and 5");
  list.Clear();
  // Empty text is no error and leaves the list empty.
  ParseConditions(list, "", "obj");
  EXPECT_EQ(list.Count(), 0);
}

TEST(MDConditionTextTest, BadConditionTextRaisesAndAddsNothing) {
  TMDConditionList list;
  // The first condition is valid and only the second fails, so the count at the end shows that not
  // even the valid part was added.
  EXPECT_EQ(ErrorOf([&] { ParseConditions(list, "a = 1 and b ==", ""); }),
            std::string("Operador de comparação inválido =="_w));
  EXPECT_EQ(ErrorOf([&] { ParseConditions(list, "a = 1 and b", ""); }),
            std::string("Operador não definido para a expressão b"_w));
  EXPECT_EQ(list.Count(), 0);
}

TEST(MDConditionTest, SettersFireOnlyOnAChangeAndChangesTravelUp) {
  TMDConditionList top;
  int fired = 0;
  top.OnChange = [&](TMDConditionList& sender) {
    // The sender is the top list even when a condition further down changed, since each level
    // passes on its own list.
    EXPECT_EQ(&sender, &top);
    ++fired;
  };
  TMDCondition& condition = top.AddCondition();
  condition.SetAttribute("a");
  EXPECT_EQ(fired, 1);
  condition.ResolvedAttribute = "resolved";
  condition.AttributeInfo.Computed = true;
  // The same text again: no event, and the resolved text survives.
  condition.SetAttribute("a");
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(condition.ResolvedAttribute, "resolved");
  // Texts are compared exactly here, so a change of case counts, although Equals would treat "a"
  // and "A" as the same.
  condition.SetAttribute("A");
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(condition.ResolvedAttribute, "");
  EXPECT_FALSE(condition.AttributeInfo.Computed);
  condition.ResolvedValue = "v";
  condition.SetValue("1");
  EXPECT_EQ(condition.ResolvedValue, "");
  condition.SetActive(false);
  // SetAttribute fired twice and SetValue once; SetActive writes its field without firing.
  EXPECT_EQ(fired, 3);
  // Adding conditions fires nothing, so the count moves only with the SetComparison call below.
  TMDCondition& deep = condition.Conditions().AddCondition().Conditions().AddCondition();
  deep.SetComparison(coIn);
  // The change passes two nested lists on its way up but reaches the top handler once.
  EXPECT_EQ(fired, 4);
}

TEST(MDConditionTest, AssignCopiesTheTreeAndTheCopyFiresIntoItself) {
  TMDConditionList source;
  ParseConditions(source, "a = 1 or (b = 2 and c = 3)", "");
  source.AnalysisBytes[1] = 9;
  source.Item(0).Members = {"m"};
  TMDConditionList copy;
  int fired = 0;
  // The handler is attached before the copy, so an event fired during Assign would be counted.
  copy.OnChange = [&](TMDConditionList&) { ++fired; };
  copy.Assign(&source);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(copy.AnalysisBytes[1], 9);
  EXPECT_EQ(ConditionListText(copy), ConditionListText(source));
  EXPECT_EQ(copy.Item(0).Members, TStringList{"m"});
  // Changes "c = 3" in the copy's nested list. One event at the copy's top shows that the copied
  // conditions point to their new owners, and the source keeping "3" shows the trees share
  // nothing.
  copy.Item(1).Conditions().Item(1).SetValue("4");
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(source.Item(1).Conditions().Item(1).Value(), "3");
  // A null source empties the list.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Count(), 0);
}

TEST(MDConditionTest, ListEqualityRules) {
  TMDConditionList one, two, two_or;
  // Written with a capital "A" to show further down that IndexOf ignores ASCII case.
  ParseConditions(one, "A = 1", "");
  ParseConditions(two, "a = 1 and b = 2", "");
  ParseConditions(two_or, "a = 1 or b = 2", "");
  // Checked both ways round, so a shorter list does not pass as equal to a longer one that starts
  // the same.
  EXPECT_FALSE(ListEquals(one, two));
  EXPECT_FALSE(ListEquals(two, one));
  // Only the operator of the second condition differs, "and" against "or".
  EXPECT_FALSE(ListEquals(two, two_or));
  EXPECT_FALSE(ConditionListsEqual(&two, &two_or));
  // The first condition's logical operator does not count in ListEquals.
  TMDConditionList other_first;
  ParseConditions(other_first, "a = 1 and b = 2", "");
  other_first.Item(0).SetLogical(loOr);
  EXPECT_TRUE(ListEquals(two, other_first));
  // Unlike ListEquals, ConditionListsEqual does tell the lists apart by the first condition's
  // operator.
  EXPECT_FALSE(ConditionListsEqual(&two, &other_first));
  EXPECT_EQ(two.IndexOf(one.Item(0)), 0);
  TMDConditionList empty;
  // A missing list equals an empty one, but not one that holds a condition.
  EXPECT_TRUE(ConditionListsEqual(nullptr, &empty));
  EXPECT_TRUE(ConditionListsEqual(nullptr, nullptr));
  EXPECT_FALSE(ConditionListsEqual(&one, nullptr));
  TMDConditionList mode;
  ParseConditions(mode, "a = 1", "");
  // Attribute, comparison and value stay the same as in "one", so the mode alone makes the
  // difference.
  mode.Item(0).SetMode(1);
  EXPECT_FALSE(ListEquals(one, mode));
}

TEST(MDPromptTest, AssignCopiesWhatTheCallerGaveAndAutoAddedGo) {
  TMDPromptList prompts;
  // The manual prompt stands between two automatic ones, so removal has to cope with entries on
  // both sides of the one that stays.
  for (bool automatic : {true, false, true}) {
    TMDPrompt& prompt = prompts.AddPrompt();
    prompt.AutoAdded = automatic;
    prompt.Name = automatic ? "auto" : "manual";
    prompt.Expression = "prompt('x')";
    prompt.DefaultText = "d";
    prompt.ValueFlag = true;
    prompt.Value = Variant(int32_t{5});
    prompt.Kind = 2;
  }
  TMDPromptList copy;
  copy.Assign(prompts);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.Item(1).Name, "manual");
  EXPECT_EQ(copy.Item(1).Kind, 2);
  EXPECT_EQ(copy.Item(1).Value.ToInt64(), 5);
  // Expression, default text and value flag are filled in by AddPrompt during a compilation, not
  // given by the caller, and the copy starts without them.
  EXPECT_EQ(copy.Item(1).Expression, "");
  EXPECT_EQ(copy.Item(1).DefaultText, "");
  EXPECT_FALSE(copy.Item(1).ValueFlag);
  prompts.RemoveAutoAdded();
  ASSERT_EQ(prompts.Count(), 1);
  EXPECT_EQ(prompts.Item(0).Name, "manual");
}

TEST(MDPromptTest, HasValueFollowsTheValuesSetInOrder) {
  // Null and empty text are separate inputs, and neither counts as a value.
  const Variant none = Variant::Null();
  const Variant blank = Variant(std::string());
  // The cases show that a start value alone does not complete a range: kind 2 with start 1 and no
  // end has no value, while an end of 9 without a start has one. For kind 3 an interval of 2 is
  // enough.
  struct Case {
    const char* what;
    int kind;  // as the prompt's Kind: 0 sets the value, 2 also the end, 3 also the interval
    Variant value, end, interval;
    bool hasValue;
  } cases[] = {
      {"one value", 0, Variant(int32_t{3}), none, none, true},
      {"empty text", 0, blank, none, none, false},
      {"range without its end", 2, Variant(int32_t{1}), none, none, false},
      {"range with its end only", 2, none, Variant(int32_t{9}), none, true},
      {"date range by interval", 3, none, none, Variant(int32_t{2}), true},
      {"date range with neither", 3, Variant(int32_t{1}), blank, blank, false},
  };
  for (const Case& c : cases) {
    TMDPrompt prompt;
    // The order of the calls matters, because a later setter can overturn what an earlier one left
    // in HasValue.
    prompt.SetValue(c.value);
    if (c.kind >= 2) prompt.SetEndValue(c.end);
    if (c.kind == 3) prompt.SetInterval(c.interval);
    EXPECT_EQ(prompt.HasValue, c.hasValue) << c.what;
    // Taken from the parameters by the prompt's kind, the same rule holds.
    TMDPrompt named;
    named.Name = "p";
    named.Kind = static_cast<uint8_t>(c.kind);
    // Answers by name: "p" below kind 2, "p_start", "p_end" and "p_interval" otherwise. Another
    // name gets "stray", which counts as a value, so a lookup under a wrong name could turn an
    // expected false into true.
    named.TakeValues([&](const std::string& name) {
      if (name == (c.kind < 2 ? "p" : "p_start")) return c.value;
      if (name == "p_end") return c.end;
      return name == "p_interval" ? c.interval : Variant(std::string("stray"));
    });
    EXPECT_EQ(named.HasValue, c.hasValue) << c.what;
  }
}

class MDSimpleFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The attributes differ in DataType because the filter text depends on it: values of "nome"
    // and "data" are quoted, those of "codigo" are checked as numbers and written bare.
    TMDO& object = universe_.AddObject("cli", "cli", mtDim, {"nome", "codigo", "data"});
    object.Attributes->Find("nome")->DataType = 1;
    object.Attributes->Find("codigo")->DataType = 3;
    object.Attributes->Find("data")->DataType = 11;
  }
  TTestUniverse universe_;
};

TEST_F(MDSimpleFilterTest, ValuesAreQuotedOrCheckedNeverPasted) {
  // One value stands alone and several go into brackets. A value holding a single quote is put in
  // double quotes, and no values give an empty text.
  struct Case {
    const char* attribute;
    TStringList values;
    const char* text;
  } cases[] = {
      {"cli.nome", {"Ana"}, "'Ana'"},
      {"cli.nome", {"D'Avila"}, "\"D'Avila\""},
      {"cli.nome", {"a", "b"}, "['a','b']"},
      {"cli.data", {"2024-01-01"}, "'2024-01-01'"},
      {"cli.codigo", {"12", "-1.5e3"}, "[12,-1.5e3]"},
      {"cli.codigo", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SimpleFilterValueText(universe_, c.attribute, c.values), c.text) << c.text;
  const std::string bad(std::string_view("Valor de filtro inválido: "_w));
  // An unquoted value must be a number as a whole; starting with a digit is not enough.
  EXPECT_EQ(ErrorOf([&] { SimpleFilterValueText(universe_, "cli.codigo", {"1 or 1=1"}); }), bad + "1 or 1=1");
  // The empty second value is refused, and the message ends after the colon because there is
  // nothing to show.
  EXPECT_EQ(ErrorOf([&] { SimpleFilterValueText(universe_, "cli.codigo", {"1", ""}); }), bad);
  // With both kinds of quote inside, neither can delimit the value, so it is refused.
  EXPECT_EQ(ErrorOf([&] { SimpleFilterValueText(universe_, "cli.nome", {"a'\"b"}); }), bad + "a'\"b");
  EXPECT_EQ(ErrorOf([&] { SimpleFilterValueText(universe_, "cli.idade", {"1"}); }),
            std::string("O atributo cli.idade não foi encontrado"_w));
}

TEST_F(MDSimpleFilterTest, FiltersWithValuesBecomeConditions) {
  TMDSimpleFilterList filters;
  TMDSimpleFilter& one = filters.AddFilter();
  one.Variable = "cli.nome";
  one.Values = {"Ana"};
  // A filter without values asks nothing: four filters go in and three conditions come out.
  filters.AddFilter().Variable = "cli.codigo";
  TMDSimpleFilter& several = filters.AddFilter();
  several.Variable = "cli.codigo";
  several.Values = {"1", "2"};
  TMDSimpleFilter& range = filters.AddFilter();
  range.Variable = "cli.data";
  range.Operator = 1;
  range.Values = {"2024-01-01", "2024-01-31"};
  TMDSimpleFilterList copy;
  // The conversion runs on the copy, so a field lost in Assign would show up in the conditions.
  copy.Assign(filters);
  TMDConditionList conditions;
  SimpleFiltersToConditions(universe_, copy, conditions);
  ASSERT_EQ(conditions.Count(), 3);
  // Even the first condition carries AND, but the text below writes no operator before it.
  EXPECT_EQ(conditions.Item(0).Logical(), loAnd);
  EXPECT_EQ(conditions.Item(0).Comparison(), coEqual);
  EXPECT_EQ(conditions.Item(1).Comparison(), coIn);
  EXPECT_EQ(conditions.Item(2).Comparison(), coBetween);
  EXPECT_EQ(ConditionListText(conditions),
            "((cli.nome = 'Ana') AND (cli.codigo in [1,2]) AND (cli.data between '2024-01-01' and '2024-01-31'))");
}

// Two filters written by hand from the layout: "a.x" in ["1"], "b" between "2" and "10".
const std::string kTwoFilterBytes = std::string("\x02\0\0\0", 4) + std::string("\x03\0\0\0a.x\0\x01\0\0\0\x01\0\0\0" "1", 17) +
                                std::string("\x01\0\0\0b\x01\x02\0\0\0\x01\0\0\0" "2\x02\0\0\0" "10", 21);

TEST(MDSimpleFilterBytes, ReadsTheLayoutAndWritesItBack) {
  TMDSimpleFilterList filters;
  SimpleFiltersFromBytes(filters, kTwoFilterBytes);
  ASSERT_EQ(filters.Count(), 2);
  EXPECT_EQ(filters.Item(0).Variable, "a.x");
  EXPECT_EQ(filters.Item(0).Operator, 0);
  EXPECT_EQ(filters.Item(0).Values, TStringList{"1"});
  EXPECT_EQ(filters.Item(1).Operator, 1);
  EXPECT_EQ(filters.Item(1).Values, (TStringList{"2", "10"}));
  // Writing the list again must give the same bytes, so reader and writer agree on the layout.
  EXPECT_EQ(SimpleFiltersToBytes(filters), kTwoFilterBytes);
  // An empty list is still written as its count, four zero bytes.
  EXPECT_EQ(SimpleFiltersToBytes(TMDSimpleFilterList()), std::string(4, '\0'));
}

TEST(MDSimpleFilterBytes, DamagedFormsFailAndLeaveTheListAsItWas) {
  std::string oversized = kTwoFilterBytes;
  oversized[4] = '\x7f';  // the first variable claims more bytes than remain
  std::string badOperator = kTwoFilterBytes;
  // Byte 11 is the first filter's operator: four bytes of count, four of name length and the three
  // of "a.x" come before it.
  badOperator[11] = '\x07';
  // The first form lacks its last byte, so the value "10" is one byte short of its stated length;
  // the last form announces a huge number of filters and then ends.
  for (const std::string& bytes : {kTwoFilterBytes.substr(0, kTwoFilterBytes.size() - 1), oversized, badOperator,
                                   std::string("\xff\xff\xff\x7f", 4)}) {
    TMDSimpleFilterList filters;
    // An entry from before the call shows that the list is replaced only once the whole input was
    // read.
    filters.AddFilter().Variable = "old";
    EXPECT_FALSE(ErrorOf([&] { SimpleFiltersFromBytes(filters, bytes); }).empty());
    ASSERT_EQ(filters.Count(), 1);
    EXPECT_EQ(filters.Item(0).Variable, "old");
  }
}

TEST_F(MDSimpleFilterTest, RangeFilterNeedsBothEnds) {
  TMDSimpleFilterList filters;
  TMDSimpleFilter& range = filters.AddFilter();
  range.Variable = "cli.codigo";
  range.Operator = 1;
  // One value cannot fill "between", and the error names the variable rather than making up the
  // other end.
  range.Values = {"5"};
  TMDConditionList conditions;
  EXPECT_EQ(ErrorOf([&] { SimpleFiltersToConditions(universe_, filters, conditions); }),
            std::string("Filtro entre valores exige dois valores: cli.codigo"_w));
  // The failed conversion leaves no half-built condition behind.
  EXPECT_EQ(conditions.Count(), 0);
}

}  // namespace
}  // namespace kuv::MDModel
