#pragma once
// TFieldPredicate: a filter expression made only of comparisons of number
// fields with number constants, joined by "and" or by "or" between
// parenthesized parts, run over the fields' stored bytes instead of through
// the expression language. It gives what the language gives with null
// propagation: a null field fails every comparison but "<>".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "server/common/recordops/packed_numbers.h"

namespace kuv {

class TExprParser;
class TkuvRecordset;

class TFieldPredicate {
 public:
  // The predicate of the parsed expression, or null when it has another form
  // (or names a calculated field, or a field that is not an integer or a
  // floating number).
  static std::unique_ptr<TFieldPredicate> Compile(TExprParser& parser, TkuvRecordset& recordset);

  // The fields the predicate reads, each once, in ascending order.
  const std::vector<int32_t>& Fields() const { return fields_; }
  // Tests count records at once, a part of the expression over all of them
  // before the next part. For each field of Fields(), columns has a batch
  // of the records' numbers (count of them) and null flags, 1 for each that
  // is null; passes gets 1 for each record that passes, else 0.
  void TestBatch(std::span<const TFieldNumbers> columns, size_t count, std::span<uint8_t> passes) const {
    TestBatch(root_, columns, count, passes);
  }
  // The fields a record must be read up to.
  int32_t FieldCount() const { return field_count_; }

  // Public for the compiler in field_predicate.cpp.
  enum class TKind : uint8_t { Compare, And, Or };
  struct TNode {
    TKind Kind;
    // The order outcomes the comparison holds for, a bit each: 1 less, 2
    // equal, 4 greater, and 0 for a null field (true only for "<>").
    uint8_t Outcomes;
    int32_t Field;
    // The field's place in Fields().
    size_t Slot;
    double Constant;
    std::vector<size_t> Children;
  };
  std::vector<TNode> Nodes;

 private:
  void TestBatch(size_t node, std::span<const TFieldNumbers> columns, size_t count, std::span<uint8_t> passes) const;
  void CompareBatch(const TNode& node, const double* numbers, const uint8_t* nulls, size_t count,
                    std::span<uint8_t> passes) const;
  void CompareBatch(const TNode& node, const TFieldNumbers& column, size_t count, std::span<uint8_t> passes) const;

  std::vector<int32_t> fields_;
  int32_t field_count_ = 0;
  size_t root_ = 0;
};

}  // namespace kuv
