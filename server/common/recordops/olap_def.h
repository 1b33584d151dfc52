#pragma once
// Ranking columns: a field whose whole Expression is one call of
// RANK(field, [partition...]), DRANK(field, [partition...]),
// RSUM(field, [order...], [partition...]) or DRSUM(field, [order...],
// [partition...]), where records with equal order keys share their running
// total as DRANK shares ranks. Its values depend on other
// records, so they are computed for all records at once (olap_fields.h) and
// stored like any other value.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

// The running aggregate of a ranking column.
class TCustomAggregateFunction {
 public:
  virtual ~TCustomAggregateFunction() = default;
  virtual void Add(const Variant&) {}
  virtual void Reset() {}
  virtual void GetResult(Variant& value) { value = Variant::Null(); }
};

// Equal values in a row share a rank; the next different value takes the
// next rank; a null value has a null rank and the value after it counts as new.
class TRankAggregateFunction : public TCustomAggregateFunction {
 public:
  void Add(const Variant& value) override;
  void Reset() override;
  void GetResult(Variant& value) override;

  int32_t Rank = 0;
  Variant Previous;
  bool ValueIsNull = false;
};

// The running total; a null value adds nothing.
class TRSumAggregateFunction : public TCustomAggregateFunction {
 public:
  void Add(const Variant& value) override;
  void Reset() override { Sum = 0; }
  void GetResult(Variant& value) override { value = Variant(Sum); }

  double Sum = 0;
};

using TAggregateClass = std::unique_ptr<TCustomAggregateFunction> (*)();

struct TOLAPDef {
  std::string SourceField;
  // The order of the computation; a name may end in " desc".
  std::vector<std::string> OrderFields;
  // A change of their values restarts the computation.
  std::vector<std::string> PartitionFields;
  bool IsDRank = false;
  // Records with equal order keys take the total after the last of them.
  bool SharesOrderKeys = false;
  TAggregateClass AggregateClass = nullptr;
};

// A definition when the expression is exactly one call of RANK, DRANK, RSUM
// or DRSUM (names ignore case); null otherwise. A text that does not parse, a
// set argument that is no set constant and a missing argument raise.
std::unique_ptr<TOLAPDef> ParseOlapExpression(std::string_view expression);

}  // namespace kuv
