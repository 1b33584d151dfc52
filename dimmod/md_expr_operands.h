#pragma once
// The operands of the multidimensional expression language: variables
// (identifiers), constants and function calls.
#include <cstdint>
#include <string>
#include <string_view>

#include "dimmod/md_expr_node.h"
#include "platform/values/variant.h"

namespace kuv::MDExpr {

// Kinds of constants.
inline constexpr uint8_t ckText = 0;
inline constexpr uint8_t ckReal = 1;
inline constexpr uint8_t ckInteger = 2;
inline constexpr uint8_t ckBoolean = 3;
inline constexpr uint8_t ckDateTime = 5;  // never produced by parsing
inline constexpr uint8_t ckNull = 6;
inline constexpr uint8_t ckSet = 7;

// A literal text as a value of a kind: reals are read with "." as the point,
// integers as the platform reads them ($ and 0x hexadecimal too), booleans
// are true for "true" and "-1" (any case). Other kinds raise
// "Não é possível converter <text> para o tipo especificado".
Variant LiteralToValue(std::string_view text, uint8_t kind);

class TExprVar : public TExprNode {
 public:
  using TExprNode::TExprNode;
  std::string ToText() const override { return GetName() + CommentsText(); }

 protected:
  void Parse() override;
};

class TExprConst : public TExprNode {
 public:
  using TExprNode::TExprNode;
  // Texts in single quotes (in double quotes when they hold a single quote
  // and no double one; quotes inside are not doubled), reals with "."
  // and at least one decimal, sets as [a,b] (items quoted when any was).
  std::string ToText() const override;
  Variant GetValue() const override { return value_; }
  uint8_t Kind() const { return kind_; }

 protected:
  void Parse() override;

 private:
  uint8_t KindOfCurrent() const;
  Variant ParseSet();

  Variant value_;
  uint8_t kind_ = ckText;
};

class TExprFunc : public TExprBlock {
 public:
  using TExprBlock::TExprBlock;
  // name(arg,arg) followed by the comments.
  std::string ToText() const override;
  // Argument index as a block; raises "Invalid class typecast" otherwise.
  TExprBlock& ArgBlock(int index) const;
  // The text between the parentheses, untrimmed.
  const std::string& ArgumentText() const { return argument_text_; }

 protected:
  void Parse() override;

 private:
  std::string argument_text_;
};

}  // namespace kuv::MDExpr
