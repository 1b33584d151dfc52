#include <gtest/gtest.h>

#include "server/common/recordops/olap_fields.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/recordops/recordset_ops.h"
#include "server/common/recordops/recordset_sort.h"

namespace kuv {
namespace {

using test::Column;
using test::Texts;

// A, B numbers, T text, and C calculated by the expression.
std::unique_ptr<TkuvRecordset> WithCalc(const std::string& expression, const std::string& other = {}) {
  auto defs = test::MakeSchema({{"A", 'N', 8}, {"B", 'N', 8}, {"T", 'A', 10}, {"C", 'N', 8, 2}, {"D", 'N', 8, 2}});
  defs->GetItem(3).Expression = expression;
  defs->GetItem(4).Expression = other;
  auto recordset = std::make_unique<TkuvRecordset>();
  recordset->SetFieldDefs(std::move(defs));
  recordset->AppendValues(std::vector<Variant>{1, 2, "abc"});
  recordset->AppendValues(std::vector<Variant>{3, Variant(), "B"});
  recordset->First();
  return recordset;
}

TEST(CalcFields, ExpressionsByCase) {
  struct TCase {
    const char* Expression;
    Texts Values;
  } cases[] = {
      {"A + B", {"3", "-"}},  // null propagation
      {"null_to_z(B) * 10", {"20", "0"}},
      {"min(A, B)", {"1", "-"}},  // min of a null fails: null
      {"max(A, 2)", {"2", "3"}},
      {"if(A > 2, A, NOPE)", {"-", "3"}},  // only the chosen branch is evaluated
      {"NOPE + 1", {"-", "-"}},
      {"pos('b', T)", {"2", "0"}},
      {"poslowercase('b', T)", {"2", "1"}},
      {"unknown_function(A)", {"-", "-"}},
  };
  for (const TCase& c : cases) {
    auto recordset = WithCalc(c.Expression);
    EXPECT_EQ(Column(*recordset, "C"), c.Values) << c.Expression;
  }
}

TEST(CalcFields, CalculatedFieldsUseOthersAndRecomputeAfterChanges) {
  auto recordset = WithCalc("D * 2", "A + 0.5");
  EXPECT_EQ(Column(*recordset, "C"), (Texts{"3", "7"}));
  recordset->First();
  recordset->SetValue("A", 10);
  EXPECT_EQ(recordset->GetValue("C").ToDouble(), 21);
  EXPECT_FALSE(recordset->IsNull(3));
}

TEST(CalcFields, SelfReferenceReadsNull) {
  for (auto [c, d] : {std::pair<const char*, const char*>{"C + 1", ""}, {"D + 1", "C * 2"}, {"null_to_z(C)", "C"}}) {
    auto recordset = WithCalc(c, d);
    EXPECT_EQ(Column(*recordset, "C"), (Texts{"-", "-"})) << c;
    if (*d) {
      EXPECT_EQ(Column(*recordset, "D"), (Texts{"-", "-"})) << d;
    }
  }
}

TEST(CalcFields, SortsAndFiltersSeeCalculatedValues) {
  auto recordset = WithCalc("0 - A");
  Sort(*recordset, {"C"});
  EXPECT_EQ(Column(*recordset, "A"), (Texts{"3", "1"}));
}

// Loading a stream computes the calculated fields into the records: a record
// written by hand with A = 3 and C null is saved again, and checksummed,
// with C = A * 2 = 6.
TEST(CalcFields, LoadingStoresTheComputedValuesInTheRecords) {
  using test::Bytes;
  using test::LE;
  auto loaded = std::make_unique<TkuvRecordset>();
  auto defs = test::MakeSchema({{"A", 'N', 8}, {"C", 'N', 8}});
  defs->GetItem(1).Expression = "A * 2";
  loaded->SetFieldDefs(std::move(defs));
  const std::string record = Bytes({4, 0xFE, 0xFF, 0xFF, 0xFF}) + LE<int32_t>(3);
  const std::string stored = Bytes({4, 0xFC, 0xFF, 0xFF, 0xFF}) + LE<int32_t>(3) + LE<int32_t>(6);
  auto saved = [](const std::string& data) {
    return Bytes({1, 0}) + LE<int32_t>(0) + LE<int32_t>(static_cast<int32_t>(data.size())) + data + LE<int32_t>(8) +
           LE<int32_t>(0) + LE<int32_t>(static_cast<int32_t>(data.size()));
  };
  test::Load(*loaded, saved(record));
  EXPECT_EQ(loaded->GetAsString(), Bytes({1, 4}) + LE<int32_t>(4) + LE<int32_t>(0) + saved(stored).substr(6));
  auto plain = test::MakeRecordset({{"A", 'N', 8}, {"C", 'N', 8}});
  plain->AppendValues(std::vector<Variant>{3, 6});
  EXPECT_EQ(loaded->DataChecksum(), plain->DataChecksum());
  // A record that cannot be read refuses the stream and leaves the recordset cleared.
  EXPECT_THROW(test::Load(*loaded, saved(Bytes({3, 0xFE, 0xFF, 0xFF}) + LE<int32_t>(3) + Bytes({0}))), EkuvRecordsetError);
  EXPECT_EQ(loaded->RecordCount(), 0);
}

TEST(CalcFields, ExpressionThatDoesNotParseFailsTheSchemaChange) {
  EXPECT_THROW(WithCalc("A + ("), Exception);
}

std::unique_ptr<TkuvRecordset> Scores(const std::string& expression) {
  auto defs = test::MakeSchema({{"G", 'N', 8}, {"V", 'N', 8}, {"D", 'N', 8}, {"R", 'N', 8, 2}});
  defs->GetItem(3).Expression = expression;
  auto recordset = std::make_unique<TkuvRecordset>();
  recordset->SetFieldDefs(std::move(defs));
  for (auto row : std::vector<std::vector<Variant>>{{1, 90, 3}, {1, 90, 1}, {1, 80, 2}, {2, 10, 1}, {2, Variant(), 2}, {2, 5, 3}}) {
    recordset->AppendValues(row);
  }
  return recordset;
}

// The ranking column by D then G (the recordset stays in its computing order).
Texts RankingBy(TkuvRecordset& recordset) {
  Sort(recordset, {"G", "D"});
  return Column(recordset, "R");
}

TEST(OlapFields, RankDrankRsumAndDrsum) {
  struct TCase {
    const char* Expression;
    Texts Values;  // in the order of G then D
  } cases[] = {
      // Ranked by V within G (90, 90, 80 gives 1, 1, 2; a null value a null rank).
      {"RANK(V, [G])", {"1", "2", "1", "1", "-", "2"}},
      {"DRANK(V, [G])", {"2", "1", "2", "2", "-", "1"}},
      {"RSUM(V, [G, D], [G])", {"90", "170", "260", "10", "10", "15"}},
      // Ordered by D alone, G changes at every record: each total restarts.
      {"RSUM(V, [D], [G])", {"90", "80", "90", "10", "0", "5"}},
      // Equal order keys (the two 90s) share the total after both.
      {"DRSUM(V, [G, V], [G])", {"260", "80", "260", "15", "0", "5"}},
      {"drsum(V, [], [G])", {"260", "260", "260", "15", "15", "15"}},
      {"rank(V, [NOPE])", {"-", "-", "-", "-", "-", "-"}},
  };
  for (const TCase& c : cases) {
    auto recordset = Scores(c.Expression);
    ASSERT_EQ(Ops(*recordset).OlapFields, std::vector<int32_t>{3});
    CalcOlapFields(*recordset);
    EXPECT_EQ(RankingBy(*recordset), c.Values) << c.Expression;
  }
}

TEST(OlapFields, RsumWithoutOrderKeepsTheCurrentOrder) {
  auto recordset = Scores("RSUM(V, [], [])");
  Sort(*recordset, {"D desc"});
  CalcOlapFields(*recordset);
  EXPECT_EQ(Column(*recordset, "R"), (Texts{"90", "95", "175", "175", "265", "275"}));
}

TEST(OlapFields, AbsentPartitionKeepsTheOrder) {
  auto recordset = Scores("RANK(V, [NOPE])");
  Sort(*recordset, {"D"});
  Texts before = Column(*recordset, "V");
  CalcOlapFields(*recordset);
  EXPECT_EQ(Column(*recordset, "V"), before);
}

TEST(OlapFields, BadDefinitionsFailTheSchemaChange) {
  EXPECT_THROW(Scores("RANK(V, G)"), Exception);
  EXPECT_THROW(Scores("RSUM(V, [D])"), Exception);
  EXPECT_TRUE(Ops(*Scores("RANK(V, [G]) + 1")).OlapFields.empty());
}

}  // namespace
}  // namespace kuv
