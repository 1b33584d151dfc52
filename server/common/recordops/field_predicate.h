#pragma once
// TFieldPredicate: a filter expression made only of comparisons of number
// fields with number constants, joined by "and" or by "or" between
// parenthesized parts, run over the fields' stored bytes instead of through
// the expression language. It gives what the language gives with null
// propagation: a null field fails every comparison but "<>".
#include <cstdint>
#include <memory>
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

  // The record read into buffer (its first FieldCount fields).
  bool Test(const TRecordBuffer& buffer) const { return Test(root_, buffer); }
  // The fields a record must be read up to.
  int32_t FieldCount() const { return field_count_; }
  // A flag per field up to FieldCount: the fields the comparisons read.
  std::vector<uint8_t> WantedFields() const {
    std::vector<uint8_t> wanted(static_cast<size_t>(field_count_), 0);
    for (const TNode& node : Nodes) {
      if (node.Kind == TKind::Compare) wanted[static_cast<size_t>(node.Field)] = 1;
    }
    return wanted;
  }

  // Public for the compiler in field_predicate.cpp.
  enum class TKind : uint8_t { Compare, And, Or };
  struct TNode {
    TKind Kind;
    uint8_t Operator;  // the comparison's operator code
    bool Integer;      // the field holds an int32, else a double
    int32_t Field;
    double Constant;
    std::vector<size_t> Children;
  };
  std::vector<TNode> Nodes;

 private:
  bool Test(size_t node, const TRecordBuffer& buffer) const;
  bool Compare(const TNode& node, const TRecordBuffer& buffer) const;

  int32_t field_count_ = 0;
  size_t root_ = 0;
};

}  // namespace kuv
