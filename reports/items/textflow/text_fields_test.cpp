/*
 * Runs ReplaceTextFields and FieldAt over small tables of cases. They cover short lists, unpaired
 * markers, final line breaks, and positions at and beyond the edges of the text.
 */
#include "reports/items/textflow/text_fields.h"

#include <gtest/gtest.h>

namespace kuv::Reports {
namespace {


TEST(ReplaceTextFields, FillsFieldsFromTheListAndDropsOnlyAFinalLineBreak) {
  struct TCase {
    int mode;
    std::string text;
    std::vector<std::string> list;
    std::string result;
  };
  // The first case has two fields but one list entry, so the second field leaves nothing: "x V y
  // .". Where a marker opens inside another, "x\xABy" is one name and takes one entry.
  const TCase cases[] = {
      {1, "x " + FieldMarker("a") + " y " + FieldMarker("b") + ".", {"V"}, "x V y ."},
      {1, "x " + FieldMarker("a") + " y " + FieldMarker("b") + "\r", {"V", "W"}, "x V y W"},
      {1, "<P>" + FieldMarker("a") + "<br>", {"1"}, "<P>1<br>"},
      {1, "abc", {}, "abc"},
      {1, "abc\n", {}, "abc"},
      {1, "abc\r\n", {}, "abc\r"},
      {1, "", {}, ""},
      {1, "\r", {}, ""},
      // A marker without its close is text; a field may be empty.
      {1, "a" + FieldMarker("") + "b\xAB" "c", {"Z"}, "aZb\xAB" "c"},
      {1, "\xBB" "a" + FieldMarker("x\xABy") + "b", {"Q"}, "\xBB" "aQb"},
      {2, "x" + FieldMarker("a") + "y", {"V"}, "xy"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> list = c.list;
    // The old content shows that result is replaced, not appended to.
    std::string result = "old";
    ReplaceTextFields(c.mode, c.text, result, list);
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(list, c.list) << "mode 1 leaves the list";
  }
}

TEST(ReplaceTextFields, ModeZeroListsTheNamesInTextOrder) {
  // The stale entry must be gone afterwards, as mode 0 clears the list first.
  std::vector<std::string> list{"stale"};
  std::string result;
  ReplaceTextFields(0, "Cliente " + FieldMarker("cliente.nome") + " de " + FieldMarker("cidade") + ", " + FieldMarker("cliente.nome") + "\r", result,
                    list);
  EXPECT_EQ(list, (std::vector<std::string>{"cliente.nome", "cidade", "cliente.nome"}));
  // The fields leave nothing behind, only the text around them; the final "\r" is dropped.
  EXPECT_EQ(result, "Cliente  de , ");
}

TEST(ReplaceTextFields, TakesMoreThanAHundredFieldsBeyondSixtyFourKilobytes) {
  // 70000 characters put every field beyond offset 65535.
  std::string text(70000, 'x');
  for (int i = 0; i < 150; ++i) text += FieldMarker("f" + std::to_string(i));
  std::vector<std::string> list;
  std::string result;
  ReplaceTextFields(0, text, result, list);
  ASSERT_EQ(list.size(), 150u);
  EXPECT_EQ(list.back(), "f149");
}

TEST(FieldAt, FindsTheFieldAroundThePosition) {
  const std::string text = "ab " + FieldMarker("nome") + " c " + FieldMarker("x");  // "ab «nome» c «x»"
  struct TCase {
    int32_t position;
    std::optional<std::string> field;
  };
  // The markers of "nome" stand at 3 and 8, so positions 4 to 8 are inside and 3 and 9 are not.
  // The text has 15 characters: 99 is clamped to 15, just after the last close, and -5 to 0.
  const TCase cases[] = {
      {0, std::nullopt}, {3, std::nullopt},  {4, "nome"},       {6, "nome"}, {8, "nome"},
      {9, std::nullopt}, {13, "x"},          {14, "x"},         {15, std::nullopt}, {-5, std::nullopt},
      {99, std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(FieldAt(text, c.position), c.field) << c.position;
  // The backward scan from 2 does find the marker at 0; the one at 2 then stops the forward scan.
  EXPECT_EQ(FieldAt("\xAB" "a\xAB" "b\xBB", 2), std::nullopt) << "an opening marker ends the forward scan";
}

}  // namespace
}  // namespace kuv::Reports
