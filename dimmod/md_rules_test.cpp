// The shared rules of the model: names, operator, aggregation and type
// tables, and the annotation blocks of member expressions.
#include <gtest/gtest.h>

#include "dimmod/md_aggregates.h"
#include "dimmod/md_field_types.h"
#include "dimmod/md_measure_levels.h"
#include "dimmod/md_model_test_util.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_names.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_qualifiers.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

// Underscores and dots turn into blanks, and only the first letter keeps a capital: "ABC.def"
// gives "Abc def".
TEST(MDRulesTest, NamesFlattenAndCaption) {
  EXPECT_EQ(NameToCaption("valor_total"), "Valor total");
  EXPECT_EQ(NameToCaption("ABC.def"), "Abc def");
  EXPECT_EQ(NameToCaption(""), "");
  // Windows-1252 letters change case too.
  EXPECT_EQ(NameToCaption("ÇÃO_X"_w), std::string("Ção x"_w));
  // The dot and the slash both become underscores.
  EXPECT_EQ(NameToIdent("a.b/c"), "a_b_c");
  EXPECT_EQ(AssignIf("x", false), "");
}

TEST(MDRulesTest, FirstTokenKindSkipsOnlyBlanksAndLineBreaks) {
  // Blanks alone give 2, and a sign counts like a digit, both 8. The tab isn't skipped: "\tx"
  // gives 0, while "\nabc" reaches the letter and gives 5.
  struct Case {
    const char* text;
    uint8_t kind;
  } cases[] = {{" \r\n ", 2}, {"-1", 8}, {"  7", 8}, {"_x", 5}, {"\nabc", 5}, {"(a)", 0},
               {"'s'", 10}, {"\"s\"", 10}, {"\tx", 0}};
  for (const auto& c : cases) EXPECT_EQ(FirstTokenKind(c.text), c.kind) << c.text;
}

TEST(MDRulesTest, ReservedNamesAndHalves) {
  // A lone "~" is reserved but "~~" is not, so the tilde is no general prefix.
  EXPECT_TRUE(IsReservedMemberName("_REPORT"));
  EXPECT_TRUE(IsReservedMemberName("~"));
  EXPECT_FALSE(IsReservedMemberName("~~"));
  EXPECT_FALSE(IsReservedMemberName("report"));
  // The cut is at the first dollar sign, so later ones stay in the second half.
  EXPECT_EQ(AfterDollar("a$b$c"), "b$c");
  EXPECT_EQ(BeforeDollar("a$b"), "a");
  // Without the separator the whole text comes back, not an empty one.
  EXPECT_EQ(AfterPercent("nodollar"), "nodollar");
  EXPECT_EQ(BeforePercent("k%t"), "k");
}

TEST(MDRulesTest, SplitLastDotIgnoresDotsInParentheses) {
  // In "x.f(a.b)" the last dot lies inside the parentheses, so the split falls on the one before
  // f. "sum(a.b)" has no dot outside them: the whole text is the head and the tail is empty.
  struct Case {
    const char* text;
    const char* head;
    const char* tail;
  } cases[] = {{"a.b.c", "a.b", "c"}, {"sum(a.b)", "sum(a.b)", ""}, {"x.f(a.b)", "x", "f(a.b)"}, {"abc", "abc", ""}};
  for (const auto& c : cases) {
    std::string head, tail;
    SplitLastDot(c.text, head, tail);
    EXPECT_EQ(head, c.head) << c.text;
    EXPECT_EQ(tail, c.tail) << c.text;
  }
}

TEST(MDRulesTest, SplitFullNameRule) {
  TSplitName plain = SplitFullName("cliente");
  EXPECT_EQ(plain.Name, "cliente");
  EXPECT_EQ(plain.FullName, "");
  EXPECT_EQ(plain.FileBase, "cliente");
  // Around a single dollar sign the left side is the full name and the right side serves as both
  // name and file base, with the blanks trimmed.
  TSplitName qualified = SplitFullName(" vendas.cliente $ cli ");
  EXPECT_EQ(qualified.FullName, "vendas.cliente");
  EXPECT_EQ(qualified.Name, "cli");
  EXPECT_EQ(qualified.FileBase, "cli");
  // A double dollar sign changes the roles: the left side becomes the name and only the file base
  // comes from the right.
  TSplitName from_file = SplitFullName("vendas.cliente$$cli");
  EXPECT_EQ(from_file.Name, "vendas.cliente");
  EXPECT_EQ(from_file.FileBase, "cli");
}

TEST(MDRulesTest, StringListHelpers) {
  // The comma and line break stand between items, with none after the last.
  EXPECT_EQ(StringsToLines({"a", "b"}), "a,\r\nb");
  EXPECT_EQ(StringsToLines({}), "");
  // Case is ignored, but the lists must have the same length.
  EXPECT_TRUE(SameStrings({"Ab", "c"}, {"aB", "C"}));
  EXPECT_FALSE(SameStrings({"a"}, {"a", "b"}));
}

TEST(MDRulesTest, ComparisonTableIsExactLogicalIgnoresCase) {
  // The position in this array is the operator's code, so a new operator has to keep the order of
  // the table.
  const char* symbols[] = {"=", "<", ">", "<=", ">=", "<>", "in", "not in", "between", "is", "is not", "exists", "not exists"};
  for (uint8_t code = 0; code < kComparisonCount; ++code) {
    EXPECT_EQ(ComparisonOperatorIndex(symbols[code]), code);
    EXPECT_EQ(ComparisonOperatorText(code), symbols[code]);
    // The first six operators are symbols and are written bare. From code 6 on they are words and
    // need a blank on each side, as in " in ", or they would run into their operands.
    EXPECT_EQ(ComparisonOperatorSQL(code), code < 6 ? std::string(symbols[code]) : " " + std::string(symbols[code]) + " ");
  }
  // Comparison operators match by exact case, unlike the logical ones below, where "Or" is
  // accepted.
  EXPECT_EQ(ErrorOf([] { ComparisonOperatorIndex("IN"); }), "Comparison operator IN not supported");
  EXPECT_EQ(LogicalOperatorIndex("and"), 1);
  EXPECT_EQ(LogicalOperatorIndex("Or"), 2);
  // Empty text means no operator and gives 0; an unknown word raises an error instead.
  EXPECT_EQ(LogicalOperatorIndex(""), 0);
  EXPECT_EQ(LogicalOperatorText(1), "AND");
  EXPECT_EQ(ErrorOf([] { LogicalOperatorIndex("xor"); }), "Logical operator xor not supported");
}

TEST(MDRulesTest, ValueFormAndForcedKinds) {
  EXPECT_EQ(ValueForm(coIn, 1), 1);
  EXPECT_EQ(ValueForm(coNotIn, 1), 1);
  // Both arguments count: 11 gives 3 with between but 0 with equal, and between with 9 gives 2.
  EXPECT_EQ(ValueForm(coBetween, 11), 3);
  EXPECT_EQ(ValueForm(coBetween, 9), 2);
  EXPECT_EQ(ValueForm(coEqual, 11), 0);
  EXPECT_EQ(ForcedKindOf("ALWAYS"), 1);
  EXPECT_EQ(ForcedKindOf("connect"), 2);
  // Unknown names fall back to 0, and a code outside the names reads as "none".
  EXPECT_EQ(ForcedKindOf("x"), 0);
  EXPECT_EQ(ForcedKindName(2), "connect");
  EXPECT_EQ(ForcedKindName(7), "none");
}

TEST(MDRulesTest, AggregationTableRows) {
  // Rows are indexed by aggregation code. An empty string expects no SQL text for that code, while
  // codes 0 and 1 pass the expression through unchanged.
  const char* formats[] = {"x",       "x",        "sum(x)", "count(x)", "count(distinct x)", "max(x)",
                           "min(x)",  "avg(cast(x as double precision))",   "",       "none(x)",  "none(x)",           "",
                           "",        "list(distinct x)",   "",         ""};
  // The unary plus prints the code as a number; a bare uint8_t would be streamed as a character.
  for (uint8_t code = 0; code < kAggregationCount; ++code) EXPECT_EQ(AggregateFormat("x", code), formats[code]) << +code;
  const char* running[] = {"", "rank(x)", "rsum(x)", "drank(x)", "x", "drsum(x)", ""};
  for (uint8_t code = 0; code < 7; ++code) EXPECT_EQ(RunningFormat("x", code), running[code]) << +code;
  // Empty and unknown names are kept apart: "" gives 1 and "median" gives 0. "CountD" gives 4, the
  // count(distinct x) row above.
  EXPECT_EQ(AggregateKindOf("PROMPT"), 10);
  EXPECT_EQ(AggregateKindOf("literal"), 10);
  EXPECT_EQ(AggregateKindOf(""), 1);
  EXPECT_EQ(AggregateKindOf("CountD"), 4);
  EXPECT_EQ(AggregateKindOf("median"), 0);
}

TEST(MDRulesTest, FieldTypeTables) {
  // Length and decimals can change the type of one letter: N with 5 and 2 gives type 6, N with 5
  // and 0 gives type 3, and A without a length gives type 16 instead of 1.
  struct Case {
    const char* format;
    int32_t length, decimals;
    uint8_t type;
    int32_t size;
  } cases[] = {{"A", 0, 0, 16, 0}, {"A10", 10, 0, 1, 10}, {"N", 5, 2, 6, 0}, {"N", 5, 0, 3, 0}, {"+", 0, 0, 3, 0},
               {"B", 1, 0, 5, 0},  {"D", 0, 0, 9, 0},     {"H", 0, 0, 11, 0}, {"I", 0, 0, 15, 0}, {"M", 0, 0, 7, 0},
               {"T", 0, 0, 10, 0}};
  for (const auto& c : cases) {
    const TDbInfo info = format_to_db_info(c.format, c.length, c.decimals);
    EXPECT_EQ(info.FieldType, c.type) << c.format;
    EXPECT_EQ(info.Size, c.size) << c.format;
  }
  EXPECT_EQ(ErrorOf([] { format_to_db_info("X", 1, 0); }), "Incompatible format X in format_to_db_info");
  // The empty format is refused too, which leaves two blanks in a row in the message.
  EXPECT_EQ(ErrorOf([] { format_to_db_info("", 1, 0); }), "Incompatible format  in format_to_db_info");
  EXPECT_EQ(DbTypeToFormat(11, '?'), 'H');
  // Type 2 has no format letter, so the caller's fallback character comes back.
  EXPECT_EQ(DbTypeToFormat(2, '?'), '?');

  // A size of 0 widens type 1 to varchar(8000), type 5 is one character wide, and type 12 has no
  // column type, which gives empty text.
  struct SqlCase {
    uint8_t type;
    int32_t size;
    const char* sql;
  } sql[] = {{1, 0, "varchar(8000)"}, {1, 30, "varchar(30)"}, {2, 0, "int"},   {3, 0, "int"},
             {4, 0, "int"},           {5, 0, "varchar(1)"},   {6, 0, "double precision"},
             {7, 0, "double precision"}, {8, 0, "double precision"}, {9, 0, "date"}, {10, 0, "date"},
             {11, 0, "date"},         {15, 0, "blob"},        {16, 0, "blob sub_type text"}, {12, 0, ""}};
  for (const auto& c : sql) EXPECT_EQ(SqlColumnType(c.type, c.size), c.sql) << +c.type;
  // Numbers with decimals are exact; other types ignore them.
  EXPECT_EQ(SqlColumnType(6, 0, 2), "numeric(18,2)");
  EXPECT_EQ(SqlColumnType(8, 0, 4), "numeric(18,4)");
  // The scale is capped at the precision of 18, so 30 decimals become 18.
  EXPECT_EQ(SqlColumnType(7, 0, 30), "numeric(18,18)");
  EXPECT_EQ(SqlColumnType(3, 0, 2), "int");
  // Negative decimals count as none.
  EXPECT_EQ(SqlColumnType(6, 0, -1), "double precision");
}

TEST(MDRulesTest, QualifierItems) {
  // The key matches in either case, a block with another key adds nothing, and an empty item
  // between two commas is kept.
  struct Case {
    char key;
    const char* text;
    TStringList items;
  } cases[] = {
      {'l', "x{l: a, b}y", {"a", "b"}},
      {'l', "{p:x=1}", {}},
      {'L', "x{l:a}", {"a"}},
      // The last item of one block and the first of the next join.
      {'l', "x{l:a}{l:b, c}", {"ab", "c"}},
      {'l', "{l:a,,b}", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    TStringList items;
    ExtractQualifierItems(c.key, c.text, items);
    EXPECT_EQ(items, c.items) << c.text;
  }
  TStringList relations;
  // False tells that the items came from a b block.
  EXPECT_FALSE(ExtractRelationItems("x{b: q}", relations));
  EXPECT_EQ(relations, TStringList{"q"});
  relations.clear();
  // With an r block present the result is true and its items stand alone: q from the b block is
  // not in the list.
  EXPECT_TRUE(ExtractRelationItems("x{b: q}{r: s}", relations));
  EXPECT_EQ(relations, TStringList{"s"});
  TStringList tables;
  ExtractTableItems("x{t:a,b}", tables);
  EXPECT_EQ(tables, (TStringList{"a", "b"}));
}

TEST(MDRulesTest, RemovingQualifiers) {
  // The block inside the parentheses belongs to the inner expression and stays; only the outer one
  // goes.
  EXPECT_EQ(RemoveLevelQualifier("sum(x{l:a}){l:b}"), "sum(x{l:a})");
  EXPECT_EQ(RemoveLevelQualifier("x{L: a}{f:b}"), "x{f:b}");
  // Level and filter blocks both go, but again nothing inside the parentheses is touched.
  EXPECT_EQ(RemoveQualifiers("x{l:a}{f:b}(y{t:c})"), "x(y{t:c})");
  EXPECT_EQ(RemoveFilterQualifier("x{f:a = 1}{l:b}", true), "x{l:b}");
  // The block ends at its matching brace. Stopping at the first closing one would leave "x}y".
  EXPECT_EQ(RemoveFilterQualifier("x{F:{nested}}y", true), "xy");
  // With false the text comes back unchanged.
  EXPECT_EQ(RemoveFilterQualifier("x{f:a}", false), "x{f:a}");
  // The blanks before a block go with it; those after it stay.
  EXPECT_EQ(RemoveLevelQualifier("sum(x) {l: a}"), "sum(x)");
  EXPECT_EQ(RemoveLevelQualifier("sum(x) {l: a} + 1"), "sum(x) + 1");
  EXPECT_EQ(RemoveQualifiers("x \t{l:a} {f:b}"), "x");
  EXPECT_EQ(RemoveFilterQualifier("x {f:a = 1}", true), "x");
}

TEST(MDRulesTest, MeasureLevelsFromTheLevelBlock) {
  TMDMeasureLevelList levels;
  // Five items are separated by commas, but the blank one is dropped, which leaves four. A leading
  // minus excludes the level, < or > sets the direction, and -filter sets IgnoreFilter.
  ParseMeasureLevels("sum(x){l: -<year +filter, >month, +day -filter, , _top}", levels);
  ASSERT_EQ(levels.Count(), 4);
  EXPECT_EQ(levels.Item(0).LevelName, "year");
  EXPECT_EQ(levels.Item(0).Direction, "<");
  EXPECT_TRUE(levels.Item(0).Exclude);
  EXPECT_FALSE(levels.Item(0).IgnoreFilter);
  EXPECT_EQ(levels.Item(1).Direction, ">");
  EXPECT_FALSE(levels.Item(1).Exclude);
  EXPECT_FALSE(levels.Item(2).Exclude);
  EXPECT_TRUE(levels.Item(2).IgnoreFilter);
  EXPECT_EQ(levels.Item(3).LevelName, "_top");
  // The part after the dot is ignored, as is case, so "YEAR.code" finds year. Month is in the list
  // but not excluded, which gives false.
  EXPECT_TRUE(levels.HasExcluded("YEAR.code"));
  EXPECT_FALSE(levels.HasExcluded("month"));
}

// A level named twice, in one block or again at the start of the next one
// (where the blocks join their items), is refused before any SQL is written.
TEST(MDRulesTest, ARepeatedMeasureLevelIsRefused) {
  // Signs and filter marks aren't part of the name, and case doesn't make two names different. In
  // the first case the message quotes the later spelling, A.
  const std::pair<const char*, const char*> cases[] = {
      {"sum(x){l: a, b, A}", "A"}, {"sum(x){l: a} {l: a}", "a"}, {"sum(x){l: -<a} {l: >A -filter}", "a"}};
  for (const auto& [text, name] : cases) {
    TMDMeasureLevelList levels;
    EXPECT_EQ(ErrorOf([&] { ParseMeasureLevels(text, levels); }), std::string("Nível repetido na medida: "_w) + name)
        << text;
  }
  TMDMeasureLevelList levels;
  // Here b ends one block and c starts the next, so they join into one item and the count is 2,
  // not 3.
  ParseMeasureLevels("sum(x){l: a +filter, b} {l: c}", levels);
  EXPECT_EQ(levels.Count(), 2);
}

TEST(MDRulesTest, MethodParamsKeepTheFirstOfAName) {
  TMDMethodParamList params;
  // A=2 is dropped because a is already there. The value starts after the first equals sign, so b
  // keeps "x=y", and c without one gets an empty value.
  ParseMethodParams("m{p: a = 1, b=x=y, A=2, c}", params);
  ASSERT_EQ(params.Count(), 3);
  EXPECT_EQ(params.Item(0).Value, "1");
  EXPECT_EQ(params.Item(1).Value, "x=y");
  EXPECT_EQ(params.Item(2).Name, "c");
  EXPECT_EQ(params.Item(2).Value, "");
}

TEST(MDRulesTest, AppendFilterQualifier) {
  std::string text;
  // Each condition gets its own parentheses, so an "or" inside one can't spread over the joining
  // "and". The l:x and F:b calls leave the text as it was.
  AppendFilterQualifier("f:a = 1", text);
  AppendFilterQualifier("l:x", text);
  AppendFilterQualifier("F:b", text);
  AppendFilterQualifier("f:b = 2", text);
  EXPECT_EQ(text, "(a = 1) and (b = 2)");
}

}  // namespace
}  // namespace kuv::MDModel
