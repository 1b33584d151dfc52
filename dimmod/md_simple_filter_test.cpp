// Simple filter lists: the stream form read from hand-written bytes, damaged
// streams, the text form and its parser's refusals.
#include <gtest/gtest.h>

#include <random>

#include "dimmod/md_prompt.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "server/common/streams/stream_test_util.h"

namespace kuv::MDModel {
namespace {

// "A" = "1"; "Data" between "2024-01-01" and "2024-12-31".
const char* const kTwoFilters =
    "02000000  01000000 41  02  01000000 01000000 31"
    "  04000000 44617461  01  02000000 0A000000 323032342D30312D3031 0A000000 323032342D31322D3331";

std::string Saved(const TMDSimpleFilterList& list) {
  TMemoryStream stream;
  list.SaveToStream(stream);
  return stream.ToString();
}

// Holds one filter's fields as plain values, so the defaulted equality compares variable, operator
// and values in one step and a vector of these compares a list in order.
struct TFilterView {
  std::string Variable;
  uint8_t Operator;
  TStringList Values;
  bool operator==(const TFilterView&) const = default;
};

std::vector<TFilterView> View(const TMDSimpleFilterList& list) {
  std::vector<TFilterView> view;
  for (int i = 0; i < list.Count(); ++i) view.push_back({list.Item(i).Variable, list.Item(i).Operator, list.Item(i).Values});
  return view;
}

// The same hand-written bytes serve as input and as expected output, so a change to the layout on
// only one side of the round trip shows up here.
TEST(SimpleFilterStreamTest, ReadsAndWritesTheBytesOfTheForm) {
  TMDSimpleFilterList list;
  // An empty list still writes its 32-bit count, four zero bytes.
  EXPECT_EQ(Saved(list), HexBytes("00000000"));
  TMemoryStream in(HexBytes(kTwoFilters));
  list.LoadFromStream(in);
  // The load must take exactly the bytes of the form, because a caller may keep other data behind
  // it in the stream.
  EXPECT_EQ(in.Position(), in.GetSize());
  const std::vector<TFilterView> expected = {{"A", sfoEqual, {"1"}}, {"Data", sfoBetween, {"2024-01-01", "2024-12-31"}}};
  EXPECT_EQ(View(list), expected);
  EXPECT_EQ(Saved(list), HexBytes(kTwoFilters));
  // A copy keeps the operators.
  TMDSimpleFilterList copy;
  copy.Assign(list);
  EXPECT_EQ(View(copy), expected);
  // The stored name is "Data": the lookup ignores case.
  EXPECT_EQ(copy.IndexOfVariable("data"), 1);
  EXPECT_EQ(copy.IndexOfVariable("B"), -1);
}

TEST(SimpleFilterStreamTest, DamagedStreamsEndInMessagesAndLeaveTheList) {
  const std::string size = "Invalid string size reading string in TkuvStream.ReadString";
  // The damage covers counts, lengths and operators. In the second case six bytes follow the
  // filter count, too few for even one minimal filter, so the count itself is refused. In the
  // fourth a length of 9 meets 6 remaining bytes. The last case's 00000001 is little-endian for
  // 0x01000000, which is 16777216 values.
  const struct {
    const char* Bytes;
    std::string Error;
  } cases[] = {
      {"", "Stream read error"},
      {"01000000  01000000 41  02", "Invalid filter count: 1"},
      {"01000000  01000000 41  02  01000000 01000000", size},
      {"01000000  09000000 41  02  00000000", size},
      {"01000000  FFFFFFFF  02  00000000", size},
      {"01000000  FFFFFF7F 41  02  00000000", size},
      {"01000000  01000000 41  03  00000000", "Invalid simple filter operator: 3"},
      {"FFFFFF7F  01000000 41  02  00000000", "Invalid filter count: 2147483647"},
      {"FFFFFFFF", "Invalid filter count: -1"},
      {"01000000  01000000 41  00  00000001", "Invalid value count: 16777216"},
  };
  for (const auto& c : cases) {
    TMDSimpleFilterList list;
    // A filter already in the list shows whether a failed load touched it.
    list.AddFilter().Variable = "kept";
    TMemoryStream in(HexBytes(c.Bytes));
    EXPECT_EQ(ErrorOf([&] { list.LoadFromStream(in); }), c.Error) << c.Bytes;
    // A fatal check, since the next line reads item 0 and needs it to exist.
    ASSERT_EQ(list.Count(), 1) << c.Bytes;
    EXPECT_EQ(list.Item(0).Variable, "kept");
  }
}

TEST(SimpleFilterStreamTest, FuzzedStreamsLoadOrRaise) {
  const std::string valid = HexBytes(kTwoFilters);
  // A fixed seed gives the generator the same sequence on each run, so a failing round can be
  // repeated.
  std::mt19937 random(4146);
  for (int round = 0; round < 3000; ++round) {
    TMemoryStream in(test::MutateBytes(valid, random));
    TMDSimpleFilterList list;
    try {
      list.LoadFromStream(in);
    } catch (const Exception&) {
      // The list began empty, so a refused stream must leave it empty. Only Exception is caught: a
      // std::bad_alloc from an unchecked count would escape and fail the test.
      EXPECT_EQ(list.Count(), 0);
    }
  }
}

TEST(SimpleFilterTextTest, PiecesBecomeFilters) {
  const struct {
    const char* Text;
    std::vector<TFilterView> Filters;
  } cases[] = {
      {"Cliente.UF in ('SP', 'RJ'); Produto.Codigo = 7",
       {{"Cliente.UF", sfoIn, {"SP", "RJ"}}, {"Produto.Codigo", sfoEqual, {"7"}}}},
      {"Venda.Valor between [10, 20.5]", {{"Venda.Valor", sfoBetween, {"10", "20.5"}}}},
      {"a in [1,2]", {{"a", sfoIn, {"1", "2"}}}},
      {"a = 1.50;", {{"a", sfoEqual, {"1.50"}}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    TMDSimpleFilterList list;
    // ParseText clears the list first, so this entry must be gone even for the empty text. The
    // trailing ";" of "a = 1.50;" leaves no rest to parse and adds no second filter.
    list.AddFilter().Variable = "old";
    list.ParseText(c.Text);
    EXPECT_EQ(View(list), c.Filters) << c.Text;
  }
}

// AddParsed appends the filter before it checks the pieces, then sets variable, operator and
// values in that order. A refusal therefore leaves a half-filled entry: "b > 2" keeps the name b
// with the default operator sfoIn and no values, while "1 = a" keeps an entry without a name. A
// piece that does not parse adds nothing.
TEST(SimpleFilterTextTest, FailuresKeepWhatWasParsed) {
  const std::string constants = "Expressions not supported for simple filters. Only constants are allowed.";
  const struct {
    const char* Text;
    std::string Error;
    std::vector<TFilterView> Kept;
  } cases[] = {
      {"a = 1; b > 2", "Operator not supported in simple filters.", {{"a", sfoEqual, {"1"}}, {"b", sfoIn, {}}}},
      {"a = b", constants, {{"a", sfoEqual, {}}}},
      {"a = f(1)", constants, {{"a", sfoEqual, {}}}},
      {"1 = a", "Variable required at left member of simple filters.", {{"", sfoIn, {}}}},
      {"a = 1;;b = 2", "Variable required at left member of simple filters.", {{"a", sfoEqual, {"1"}}, {"", sfoIn, {}}}},
      {"a", "List index out of bounds (1)", {{"a", sfoIn, {}}}},
      // The ";" inside the text cuts it: the first piece does not parse.
      {"a = 'x;y'", "(parser)", {}},
  };
  for (const auto& c : cases) {
    TMDSimpleFilterList list;
    const std::string error = ErrorOf([&] { list.ParseText(c.Text); });
    // "(parser)" is a marker and no message: any error passes, as the parser's wording is not
    // fixed here.
    if (c.Error == "(parser)")
      EXPECT_NE(error, "<no error>") << c.Text;
    else
      EXPECT_EQ(error, c.Error) << c.Text;
    EXPECT_EQ(View(list), c.Kept) << c.Text;
  }
}

}  // namespace
}  // namespace kuv::MDModel
