// The field type and width an expression produces, inferred from its
// constants, attributes, prompts and the catalogue's functions. Once a
// string is involved the width is the sum of type widths, not of operands.
#include "dimmod/md_attribute.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_expr_walk.h"
#include "dimmod/md_functions.h"
#include "dimmod/md_universe.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/defs/field_type.h"

#include <algorithm>

namespace kuv::MDModel {

using MDExpr::TExprConst;
using MDExpr::TExprFunc;
using MDExpr::TExprNode;
using MDExpr::TExprVar;

namespace {

// The catalogue and the attributes give types as int32_t. Converting the enumerators at compile
// time lets them serve as case labels and be compared directly.
constexpr int32_t Code(TFieldType type) { return static_cast<int32_t>(type); }
constexpr int32_t kString = Code(TFieldType::ftString);
constexpr int32_t kSmallint = Code(TFieldType::ftSmallint);
constexpr int32_t kInteger = Code(TFieldType::ftInteger);
constexpr int32_t kBoolean = Code(TFieldType::ftBoolean);
constexpr int32_t kFloat = Code(TFieldType::ftFloat);
constexpr int32_t kBCD = Code(TFieldType::ftBCD);
constexpr int32_t kDate = Code(TFieldType::ftDate);
constexpr int32_t kDateTime = Code(TFieldType::ftDateTime);
// Used for every type without a width of its own, strings included.
constexpr int32_t kDefaultTypeWidth = 250;

// Type 0 means that no type is known, which is also the state before the first operand.
struct TTypeWidth {
  int32_t Type = 0;
  int32_t Width = 0;
};

// Dates take the length of the current long date format, so their width changes with the settings.
int32_t TypeWidth(int32_t type) {
  switch (type) {
    case kSmallint:
    case kInteger:
      return 11;
    case kBoolean:
      return 5;
    case kFloat:
    case kBCD:
      return 20;
    case kDate:
    case kDateTime:
      return static_cast<int32_t>(CurrentDateTimeSettings()->LongDateFormat.size());
    default:
      return kDefaultTypeWidth;
  }
}

// Kinds without a field type, such as a set, give 0.
int32_t ConstantType(uint8_t kind) {
  switch (kind) {
    case MDExpr::ckText:
      return kString;
    case MDExpr::ckReal:
      return kFloat;
    case MDExpr::ckInteger:
      return kInteger;
    case MDExpr::ckBoolean:
      return kBoolean;
    case MDExpr::ckDateTime:
      return kDateTime;
    default:
      return 0;
  }
}

// Fold and Infer call each other down the tree: Infer answers for a single node and hands blocks
// and typed calls back to Fold, which combines their children from left to right.
class TTypeInference {
 public:
  explicit TTypeInference(TMDUniverse& universe) : universe_(universe) {}

  // The node's children folded in order into one type and width.
  TTypeWidth Fold(const TExprNode& node) const {
    TTypeWidth running;
    for (int i = 0; i < node.Count(); ++i) {
      const TTypeWidth child = Infer(node.GetNode(i));
      // Until a child with a type turns up, the next child is taken whole, so leading operands of
      // unknown type add neither type nor width.
      if (running.Type == 0) {
        running = child;
        continue;
      }
      const int32_t combined = TMDUniverse::CombineTypes(running.Type, child.Type);
      // With a string involved, the widths so far are dropped. A string attribute of size 30 plus
      // an integer gives 250 + 250 = 500, while an integer followed by a string gives 11 + 250 =
      // 261. Without strings the widths add up: 12 + 345 gives 2 + 3 = 5. The type must be
      // replaced only afterwards, because this reads the old one.
      running.Width = running.Type == kString || combined == kString
                          ? TypeWidth(running.Type) + TypeWidth(combined)
                          : running.Width + child.Width;
      running.Type = combined;
    }
    return running;
  }

 private:
  TTypeWidth Infer(const TExprNode* node) const {
    if (!node) return {};
    // A constant is as wide as its source text, so 345 has width 3.
    if (const auto* constant = dynamic_cast<const TExprConst*>(node))
      return {ConstantType(constant->Kind()), static_cast<int32_t>(constant->SourceText().size())};
    if (dynamic_cast<const TExprVar*>(node)) {
      // A name that is no attribute is not an error here, it just has no type.
      TMDOAttribute* attribute = universe_.FindAttribute(node->GetName(), false);
      return attribute ? TTypeWidth{attribute->GetDataType(), attribute->GetDataSize()} : TTypeWidth{};
    }
    const auto* call = dynamic_cast<const TExprFunc*>(node);
    if (!call) return Fold(*node);
    // Prompts declare their own type and size, so they are recognised before the catalogue is
    // asked.
    if (IsCallNamed(call, "prompt")) {
      TExprInfo prompt;
      ReadPromptCall(*call, prompt);
      return {prompt.DataType, prompt.Size};
    }
    if (IsCallNamed(call, "if")) {
      // Argument 0 is the condition and has no influence. Only one branch supplies the value, so
      // the widths are not added: branches of 3 and 5 give 5.
      const TTypeWidth then = Infer(call->GetNode(1));
      const TTypeWidth otherwise = Infer(call->GetNode(2));
      return {TMDUniverse::CombineTypes(then.Type, otherwise.Type), std::max(then.Width, otherwise.Width)};
    }
    return Typed(*call) ? Fold(*call) : TTypeWidth{};
  }

  // A catalogue function whose value follows its arguments.
  bool Typed(const TExprFunc& call) const {
    const std::string& name = call.GetName();
    // Counts do not take the type of what they count, so they are left without one.
    if (IsCallNamed(&call, "count") || IsCallNamed(&call, "countd")) return false;
    return universe_.Functions->FindFunction(name, false) || universe_.Functions->FindByAltName(name, false);
  }

  TMDUniverse& universe_;
};

}  // namespace

// An empty text gives type 0 and size 0. If parsing or combining raises, both outputs keep their
// former values, as they are set only at the end.
void TMDUniverse::ExprType(std::string_view text, int32_t& dataType, int32_t& size) {
  MDExpr::TExprParser parser;
  parser.Parse(text);
  const TTypeWidth result = TTypeInference(*this).Fold(*parser.Root());
  dataType = result.Type;
  size = result.Width;
}

// Symmetric in its arguments, with BCD treated as float. The order of the tests is the precedence,
// so a rule moved up or down changes results.
int32_t TMDUniverse::CombineTypes(int32_t a, int32_t c) {
  if (a == kBCD) a = kFloat;
  if (c == kBCD) c = kFloat;
  const auto either = [a, c](int32_t type) { return a == type || c == type; };
  const auto pair = [a, c](int32_t x, int32_t y) { return (a == x && c == y) || (a == y && c == x); };
  // Must come before the string rule, which would otherwise claim this pair.
  if (pair(kDateTime, kString)) return kFloat;
  if (either(kString)) return kString;
  if (either(kFloat)) return kFloat;
  if (pair(kDateTime, kInteger)) return kDateTime;
  // Date-time with integer was settled above, so this covers the rest, such as two date-times.
  if (either(kDateTime)) return kFloat;
  if (pair(kDate, kInteger)) return kDate;
  // Two dates give an integer, while a date with an integer has already stayed a date.
  if (either(kDate)) return kInteger;
  if (a == kInteger && c == kInteger) return kInteger;
  // Reached by pairs without a rule, such as two booleans.
  throw Exception(std::string("Tipos incompatíveis"_w));
}

}  // namespace kuv::MDModel
