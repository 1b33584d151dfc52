#pragma once
// The parsers of the multidimensional expression language: the whole text is
// scanned into a token list first, then the nodes descend over it with a
// token index. TExprParser reads general expressions (member expressions,
// formulas), TCondParser conditions; TMDQParser (mdq_parser.h) whole queries.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_expr_node.h"
#include "server/common/expr/expr_text.h"
#include "server/common/expr/scanner.h"

namespace kuv::MDExpr {

// Token classes; a set of classes is a mask with bit n for class n.
inline constexpr int ecIdentifier = 0;    // an identifier that is no reserved word
inline constexpr int ecBlockStart = 1;    // "("
inline constexpr int ecBlockEnd = 2;      // ")"
inline constexpr int ecValue = 3;         // number, string, "[", true, false, null
inline constexpr int ecBoolean = 4;       // or, and, not, exists
inline constexpr int ecComparison = 5;    // = > < in is between not
inline constexpr int ecEnd = 6;           // the end of the text
inline constexpr int ecEndOfLine = 7;     // ";"
inline constexpr int ecBegin = 8;         // begin
inline constexpr int ecEndWord = 9;       // end
inline constexpr int ecExprOperator = 11; // | + - / \ * mod
inline constexpr int ecComment = 12;      // a block comment
inline constexpr int ecComma = 13;        // ","
inline constexpr int ecCommand = 14;      // select, serialize, delete, where

constexpr uint16_t ClassBit(int cls) { return static_cast<uint16_t>(1u << cls); }

// The expression language's scanner rules: its operator and identifier
// characters, "{...}" block comments, texts in single or double quotes.
void SetExpressionScannerRules(TCustomScanner& scanner);

class TCustomExprParser;
using TExprNodeEvent = std::function<void(TCustomExprParser& parser, TExprNode& node)>;

class TCustomExprParser {
 public:
  TCustomExprParser();
  virtual ~TCustomExprParser();
  TCustomExprParser(const TCustomExprParser&) = delete;
  TCustomExprParser& operator=(const TCustomExprParser&) = delete;

  // Called for every operand node right after it is parsed; calls OnNode.
  // An exception aborts the parse.
  virtual void FireEvent(TExprNode& node);
  // The block of the root, of function arguments and of parenthesized groups
  // (parent nullptr for the root); it parses itself.
  virtual std::unique_ptr<TExprBlock> CreateBlock(TExprBlock* parent) = 0;
  // Parses the text into a new tree; on failure raises and leaves no root.
  virtual void Parse(std::string_view text);

  TExprBlock* Root() const { return root_.get(); }
  const std::string& Source() const { return source_; }
  TExprNodeEvent OnNode;

  // Token access for the nodes while they parse.
  std::string CurrentText() const;
  std::string CurrentLower() const { return LowerCaseAscii(CurrentText()); }
  const TToken* CurrentToken() const { return scanner_.Tokens().Items(index_); }
  std::string TakeText();
  void Next() { ++index_; }
  std::string PeekText(int offset) const;
  // 1-based position of the current token's first character (its opening
  // quote or brace included); length + 1 at the end.
  int32_t TokenStart() const;
  // 1-based position just after the previous token (closing quote or brace
  // included); length + 1 when there is none or the end is reached.
  int32_t PrevTokenEnd() const;
  // The source between two 1-based positions (from included, to excluded).
  std::string_view Slice(int32_t from, int32_t to) const;
  bool Matches(uint16_t mask) const;
  bool Is(int cls) const { return Matches(ClassBit(cls)); }
  // Raises "Esperado <class names> mas encontrado \"<token>\"" unless Matches(mask).
  void Expect(uint16_t mask) const;
  // "\"" + current text + "\"", the token as error messages show it.
  std::string QuotedToken() const;
  // The nesting of the nodes being parsed (counted by TNestingGuard).
  int& Depth() { return depth_; }

 private:
  uint16_t ClassesOf(const TToken& token) const;

  std::string source_;
  int32_t index_ = 0;
  TScanner scanner_;
  std::vector<uint16_t> classes_;  // the class mask of each token
  std::unique_ptr<TExprBlock> root_;
  int depth_ = 0;
};

// General expressions; the arguments of a function named "collection" are
// query members.
class TExprParser : public TCustomExprParser {
 public:
  std::unique_ptr<TExprBlock> CreateBlock(TExprBlock* parent) override;
};

// Conditions: every block is a condition.
class TCondParser : public TCustomExprParser {
 public:
  std::unique_ptr<TExprBlock> CreateBlock(TExprBlock* parent) override;
};

// "Object.Attribute" and longer paths of plain ASCII words and digits (no
// word starting with a digit): TExprParser reads such a text as one variable
// of that name, so callers that only look for constants, calls or measures
// need not parse it.
bool IsDottedPath(std::string_view text);

}  // namespace kuv::MDExpr
