#pragma once
// TExprParser: the constraint expression language of calculated fields,
// filters and constraints. A text is parsed once into a tree and evaluated
// as often as needed; variables and functions are resolved at evaluation
// time through the variable table, the events and the function modules.
//
// Precedence: * / \ and bind tightest, then + - || or, then the comparisons
// = < > >= <= <> in like; operators of one level group from the left.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/values/variant.h"
#include "server/common/expr/constraint_nodes.h"
#include "server/common/expr/sequential_scanner.h"
#include "server/common/hash/hash_list.h"

namespace kuv {

class TExprParser;
// Sets value for a variable that is neither "null" nor in the variable table.
using TGetVariableEvent = std::function<void(TExprParser& parser, std::string_view name, Variant& value)>;
// Answers a function that no function module knows; true when it did.
using TCallFunctionEvent = std::function<bool(TExprParser& parser, TExprFunc& node, Variant& value)>;

// Token classes of the parser (bits of a mask).
inline constexpr uint16_t etIdentifier = 1 << 0;
inline constexpr uint16_t etBlockStart = 1 << 1;    // "("
inline constexpr uint16_t etBlockEnd = 1 << 2;      // ")"
inline constexpr uint16_t etValue = 1 << 3;         // numbers, strings, "[", true, false
inline constexpr uint16_t etBoolean = 1 << 4;       // or and not
inline constexpr uint16_t etComparison = 1 << 5;    // = > < in like
inline constexpr uint16_t etExprOperator = 1 << 6;  // + | - / \ *
inline constexpr uint16_t etEnd = 1 << 7;
inline constexpr uint16_t etEndOfLine = 1 << 8;  // ";"
inline constexpr uint16_t etBegin = 1 << 9;
inline constexpr uint16_t etEndWord = 1 << 10;
inline constexpr uint16_t etComment = 1 << 11;
inline constexpr uint16_t etComma = 1 << 12;

class TExprParser {
 public:
  TExprParser();
  virtual ~TExprParser();
  TExprParser(const TExprParser&) = delete;
  TExprParser& operator=(const TExprParser&) = delete;

  // "null" (any case) is Null; then the variable table; then the event;
  // otherwise raises "Could not evaluate variable <name>. It is not
  // declared or avaliable."
  virtual Variant GetVariable(std::string_view name);
  // The first function module that knows the function, then the event;
  // otherwise raises "Could not invoke function".
  virtual Variant CallFunction(TExprFunc& node);
  // The root block's value; Empty when no expression is set.
  virtual Variant Evaluate();
  // Parses text into a new tree; a parse error raises and leaves no tree.
  virtual void SetExpression(std::string_view text);

  const std::string& Expression() const { return expression_; }
  TRootBlock* Root() const { return root_.get(); }
  // Adds or replaces a variable of the table (names compare ignoring case).
  void SetVariable(std::string_view name, Variant value);
  // Empties the variable table (a parser lent to one expression after another).
  void ClearVariables() { variables_.Clear(); }

  // With null propagation, an empty or null side makes comparisons other
  // than "=" and "<>" false and other operators Null.
  bool NullPropagation = false;
  TGetVariableEvent OnGetVariable;
  TCallFunctionEvent OnCallFunction;

  // Token access for the nodes while they parse.
  TSequentialScanner& Scanner() { return scanner_; }
  uint16_t ClassOf(int ahead = 0);
  bool Is(uint16_t classes, int ahead = 0) { return (ClassOf(ahead) & classes) != 0; }
  // Raises "Esperado <class names> mas encontrado \"<token>\"" unless the next token is of a class wanted.
  void Expect(uint16_t classes);
  // "\"" + the next token's text + "\"".
  std::string QuotedNext();
  // Offset of the next token's first character (delimiters included); the
  // text's length at the end.
  int32_t NextStart();
  // The nesting of the nodes being parsed (counted by TNestingGuard).
  int& Depth() { return depth_; }

 protected:
  void ClearTree() { root_.reset(); }

 private:
  TSequentialScanner scanner_;
  std::string expression_;
  std::unique_ptr<TRootBlock> root_;
  THashList variables_;
  int depth_ = 0;
};

// The constraints of the reports: the whole text must be the expression.
class TConstraintParser : public TExprParser {
 public:
  // As TExprParser; then raises "Expressão incompleta: " + text when
  // anything follows the expression.
  void SetExpression(std::string_view text) override;
};

}  // namespace kuv
