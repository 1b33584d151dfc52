#include "client/methodviews/fill_method.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "platform/core/exception.h"
#include "platform/data/memory_data_set_for_tests.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

using Rows = std::vector<std::vector<Variant>>;

std::unique_ptr<TkuvMethodView> ViewOver(std::unique_ptr<TkuvRecordset> rows) {
  auto view = std::make_unique<TkuvMethodView>();
  view->SetClientRecordset(rows.release());
  view->Open();
  return view;
}

// "key:name" per row, "-" for a null key; the pending new row is left out.
std::vector<std::string> Shown(TkuvMethodView& view) {
  std::vector<std::string> rows;
  TkuvRecordset& rs = *view.GetResultRecordset();
  const std::vector<std::string> keys = test::Column(rs, "CODIGO"), names = test::Column(rs, "NOME");
  for (size_t i = 0; i < keys.size(); ++i) rows.push_back(keys[i] + ":" + names[i]);
  return rows;
}

// The key field CODIGO carries the no-duplicates bit in the target; the
// fill's rows come in the order given. The duplicate check takes the values
// the target held before the fill: rows of the fill itself never shut each
// other out (the old per-fill skipping of repeats is gone on purpose).
struct TDupCase {
  const char* Name;
  char KeyType;
  uint16_t KeySize;
  Rows Target, Fill;
  std::vector<std::string> Expected;
  char FillKeyType = 0;  // the fill's key type when it differs from the target's
  uint8_t KeyDecimals = 0;
};

TEST(FillMethod, NoDuplicatesFieldKeepsOutValuesTheTargetHeldBeforeTheFill) {
  const Variant null = Variant::Null();
  const TDupCase cases[] = {
      {"an empty target checks nothing", 'N', 10, {}, {{Variant(1), Variant("a")}, {Variant(1), Variant("b")}},
       {"1:a", "1:b"}},
      {"a held value stays out, two equal new rows both enter", 'N', 10, {{Variant(3), Variant("x")}},
       {{Variant(3), Variant("a")}, {Variant(1), Variant("b")}, {Variant(1), Variant("c")}},
       {"3:x", "1:b", "1:c"}},
      {"a null is refused when the target held a null", 'N', 10, {{null, Variant("x")}},
       {{null, Variant("a")}, {Variant(2), Variant("b")}}, {"-:x", "2:b"}},
      {"a null enters when the target held none", 'N', 10, {{Variant(5), Variant("x")}}, {{null, Variant("a")}},
       {"5:x", "-:a"}},
      {"texts without a size compare by their stored text", 'A', 0, {{Variant("abc"), Variant("x")}},
       {{Variant("abc"), Variant("a")}, {Variant("abd"), Variant("b")}}, {"abc:x", "abd:b"}},
      {"texts with a size compare by value", 'A', 8, {{Variant("abc"), Variant("x")}},
       {{Variant("ABC"), Variant("a")}, {Variant("abc"), Variant("b")}}, {"abc:x", "ABC:a"}},
      // Integers are compared as integers, any other text as text: only the result may not change.
      {"whole, fractional and large numbers compare by their text", 'N', 20,
       {{Variant(3.0), Variant("x")}, {Variant(2.5), Variant("y")}, {Variant(999999999999999.0), Variant("z")},
        {Variant(1e15), Variant("w")}, {Variant(-4), Variant("v")}},
       {{Variant(3), Variant("a")}, {Variant(2.5), Variant("b")}, {Variant(2.25), Variant("c")},
        {Variant(999999999999999.0), Variant("d")}, {Variant(1e15), Variant("e")}, {Variant(-4.0), Variant("f")},
        {Variant(4), Variant("g")}, {Variant(0.0), Variant("h")}},
       {"3:x", "2.5:y", "999999999999999:z", "1E15:w", "-4:v", "2.25:c", "4:g", "0:h"}, 0, 2},
      {"a number meets a text only when the text writes it", 'A', 20,
       {{Variant("7"), Variant("x")}, {Variant("08"), Variant("y")}, {Variant("-0"), Variant("z")},
        {Variant("1000000000000000"), Variant("u")}},
       {{Variant(7), Variant("a")}, {Variant(8), Variant("b")}, {Variant(0), Variant("c")}, {Variant(-7), Variant("d")},
        {Variant(1e15), Variant("e")}},
       {"7:x", "08:y", "-0:z", "1000000000000000:u", "8:b", "0:c", "-7:d", "1E15:e"}, 'N', 2},
  };
  for (const TDupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto targetRows = test::Table({{"CODIGO", c.KeyType, c.KeySize, c.KeyDecimals}, {"NOME", 'A', 20}}, c.Target);
    targetRows->FieldDef(0).Flags = kDefVisible | kDefExclusive;
    std::unique_ptr<TkuvMethodView> target = ViewOver(std::move(targetRows));
    const char fillType = c.FillKeyType ? c.FillKeyType : c.KeyType;
    TFillMethod fill(ViewOver(test::Table({{"NOME", 'A', 20}, {"CODIGO", fillType, c.KeySize, c.KeyDecimals}}, [&] {
      Rows swapped;
      for (const auto& row : c.Fill) swapped.push_back({row[1], row[0]});
      return swapped;
    }())));
    fill.NoVisibleParams = false;
    fill.Fill(*target);
    EXPECT_EQ(Shown(*target), c.Expected);
    // Rows were there before: an empty row waits at the end; into an empty target none.
    EXPECT_EQ(target->State() == TDataSetState::dsInsert, !c.Target.empty());
  }
}

// A data set that is no method view gets the rows through its own posts; a
// row it refuses is cancelled and the fill goes on.
class TRefusingDataSet : public test::TMemoryDataSet<int32_t> {
 public:
  TRefusingDataSet() : test::TMemoryDataSet<int32_t>({}, {"CODIGO", TFieldType::ftInteger, 0, 1}) {
    BeforePost = [](TDataSet& self) {
      if (self.FieldByName("CODIGO").AsInteger() == 2) throw Exception("recusado");
    };
  }
};

TEST(FillMethod, ARowThatCannotBePostedIsCancelledAndTheFillGoesOn) {
  TRefusingDataSet target;
  target.Open();
  TFillMethod fill(ViewOver(test::Table({{"CODIGO", 'N', 10}}, {{Variant(1)}, {Variant(2)}, {Variant(3)}})));
  EXPECT_EQ(fill.Fill(target), 2);
  EXPECT_EQ(target.rows_, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(target.State(), TDataSetState::dsBrowse);
}

// Link parameters (definition bit 1) take the data sets' fields of their
// name, compared as text; the last data set having the field wins.
TEST(FillMethod, CopyLinkParamsTellsWhetherAnyLinkChanged) {
  TkuvMethodView view;
  auto params = test::Table({{"CLIENTE", 'N', 10}, {"LOJA", 'N', 10}, {"NOME", 'A', 20}}, {});
  params->FieldDef(0).Flags = kSymbolKey;
  params->FieldDef(1).Flags = kSymbolKey;
  view.SetParamsRecordset(std::move(params));
  std::unique_ptr<TkuvMethodView> rows = ViewOver(test::Table({{"CLIENTE", 'N', 10}, {"NOME", 'A', 20}},
                                                              {{Variant(7), Variant("Ana")}}));
  std::unique_ptr<TkuvMethodView> master = ViewOver(test::Table({{"CLIENTE", 'N', 10}, {"LOJA", 'N', 10}},
                                                                {{Variant(9), Variant(2)}}));
  EXPECT_TRUE(TFillMethod::CopyLinkParams(view, {rows.get(), master.get()}));
  EXPECT_EQ(view.GetParamValue(0).ToInt(), 9);  // the master came last
  EXPECT_EQ(view.GetParamValue(1).ToInt(), 2);
  EXPECT_TRUE(view.GetParamValue(2).IsNull());  // no link: left alone
  // A closed view starts from a fresh parameter record each time.
  EXPECT_TRUE(TFillMethod::CopyLinkParams(view, {rows.get(), master.get()}));

  // An open view compares with what it holds.
  view.SetClientRecordset(test::Table({{"X", 'N', 10}}, {}).release());
  view.Open();
  TFillMethod::CopyLinkParams(view, {rows.get(), master.get()});
  EXPECT_FALSE(TFillMethod::CopyLinkParams(view, {rows.get(), master.get()}));
  EXPECT_TRUE(TFillMethod::CopyLinkParams(view, {master.get(), rows.get()}));
  EXPECT_EQ(view.GetParamValue(0).ToInt(), 7);
}

}  // namespace
}  // namespace kuv
