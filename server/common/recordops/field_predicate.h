#pragma once
// TFieldPredicate: a filter expression made only of comparisons of number
// fields with number constants, joined by "and" or by "or" between
// parenthesized parts, run over the fields' stored bytes instead of through
// the expression language. It gives what the language gives with null
// propagation: a null field fails every comparison but "<>".
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "server/common/recordset/record_buffer.h"

namespace kuv {

class TExprParser;
class TkuvRecordset;

class TFieldPredicate {
 public:
  // The predicate of the parsed expression, or null when it has another form
  // (or names a calculated field, or a field that is not an integer or a
  // floating number).
  static std::unique_ptr<TFieldPredicate> Compile(TExprParser& parser, TkuvRecordset& recordset);

  // The record's fields where they lie (its first FieldCount fields, a null
  // one without data).
  bool Test(std::span<const TStoredField> fields) const { return Test(root_, fields); }
  // The fields a record must be read up to.
  int32_t FieldCount() const { return field_count_; }

  // Public for the compiler in field_predicate.cpp.
  enum class TKind : uint8_t { Compare, And, Or };
  struct TNode {
    TKind Kind;
    // The order outcomes the comparison holds for, a bit each: 1 less, 2
    // equal, 4 greater, and 0 for a null field (true only for "<>").
    uint8_t Outcomes;
    bool Integer;      // the field holds an int32, else a double
    int32_t Field;
    double Constant;
    std::vector<size_t> Children;
  };
  std::vector<TNode> Nodes;

 private:
  bool Test(size_t node, std::span<const TStoredField> fields) const;
  bool Compare(const TNode& node, const TStoredField& field) const;

  int32_t field_count_ = 0;
  size_t root_ = 0;
};

}  // namespace kuv
