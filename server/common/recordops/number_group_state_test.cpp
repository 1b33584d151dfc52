#include "server/common/recordops/number_group_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace kuv {
namespace {

// Every kind keeps what its output needs from the values added: a state of
// several aggregates side by side, each run over the same values.
TEST(NumberGroupState, EachKindKeepsItsValueAndCount) {
  struct TCase {
    TGroupKind Kind;
    double Value;
    int32_t Count;
  } cases[] = {
      {gkSum, 0.5, 0},  {gkCount, 0, 4}, {gkAvg, 0.5, 4},   {gkMin, -3, 4},
      {gkMax, 4.5, 4},  {gkFirst, 4.5, 4}, {gkLast, 2, 4},  {gkNullDup, 2, 3},
  };
  std::vector<TGroupKind> kinds;
  for (const TCase& c : cases) kinds.push_back(c.Kind);
  constexpr size_t kLead = 4;
  TNumberGroupState layout(kinds, kLead);
  ASSERT_EQ(layout.Bytes() % 8, 0u);
  std::vector<uint8_t> state(layout.Bytes() + 1, 0);
  // The lead is the keeper's: a mark set there survives every addition.
  state[0] = 0xAB;
  state.back() = 0xCD;
  for (double value : {4.5, -3.0, -3.0, 4.0 - 2.0}) {
    for (size_t a = 0; a < kinds.size(); ++a) layout.Add(state.data(), a, value);
  }
  for (size_t a = 0; a < kinds.size(); ++a) {
    EXPECT_EQ(layout.Value(state.data(), a), cases[a].Value) << a;
    EXPECT_EQ(layout.Count(state.data(), a), cases[a].Count) << a;
  }
  EXPECT_EQ(state[0], 0xAB);
  EXPECT_EQ(state.back(), 0xCD);
}

// A MAX of negative values only is negative (a zero-filled state holds no
// value yet), and NULLDUP counts one change for one repeated value.
TEST(NumberGroupState, FirstValueStartsTheRunningValue) {
  TNumberGroupState layout({gkMax, gkMin, gkNullDup}, 4);
  std::vector<uint8_t> state(layout.Bytes(), 0);
  for (double value : {-7.0, -2.0, -7.0}) {
    layout.Add(state.data(), 0, value);
    layout.Add(state.data(), 1, -value);
    layout.Add(state.data(), 2, 0.0);
  }
  EXPECT_EQ(layout.Value(state.data(), 0), -2.0);
  EXPECT_EQ(layout.Value(state.data(), 1), 2.0);
  EXPECT_EQ(layout.Count(state.data(), 2), 1);
}

// A batch added an aggregate at a time leaves every state as adding its
// records one by one does: nulls skipped, and a state met twice in the batch
// takes its values in their order (FIRST keeps the earlier, LAST the later).
TEST(NumberGroupState, ColumnsOfABatchAddAsRecordsDo) {
  const std::vector<TGroupKind> kinds = {gkSum, gkCount, gkFirst, gkLast, gkMin, gkNullDup};
  TNumberGroupState layout(kinds, 4);
  const size_t aggregates = kinds.size();
  const std::vector<size_t> groupOf = {0, 1, 0, 2, 0, 1};
  std::vector<double> numbers;
  std::vector<uint8_t> nulls;
  for (size_t r = 0; r < groupOf.size(); ++r) {
    for (size_t a = 0; a < aggregates; ++a) {
      numbers.push_back(static_cast<double>(r * 3 + a) - 7);
      nulls.push_back((r + a) % 4 == 0);
    }
  }
  std::vector<std::vector<uint8_t>> byRecord(3, std::vector<uint8_t>(layout.Bytes(), 0));
  std::vector<std::vector<uint8_t>> byColumn = byRecord;
  for (size_t r = 0; r < groupOf.size(); ++r) {
    for (size_t a = 0; a < aggregates; ++a) {
      if (!nulls[r * aggregates + a]) layout.Add(byRecord[groupOf[r]].data(), a, numbers[r * aggregates + a]);
    }
  }
  std::vector<uint8_t*> states;
  for (size_t group : groupOf) states.push_back(byColumn[group].data());
  for (size_t a = 0; a < aggregates; ++a) {
    layout.AddColumn(a, states.data(), numbers.data(), nulls.data(), aggregates, groupOf.size());
  }
  EXPECT_EQ(byColumn, byRecord);
}

// The states of a range of millions of groups: SUM and COUNT fit in 16
// bytes with the range's 4-byte mark.
TEST(NumberGroupState, SumAndCountTakeSixteenBytesWithAMark) {
  EXPECT_EQ(TNumberGroupState({gkSum, gkCount}, 4).Bytes(), 16u);
  EXPECT_EQ(TNumberGroupState({gkCount}, 4).Bytes(), 8u);
}

}  // namespace
}  // namespace kuv
