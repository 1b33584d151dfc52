#include "server/common/expr/constraint_operators.h"

#include "platform/text/ansi_case.h"
#include "platform/values/value_errors.h"
#include "server/common/expr/constraint_nodes.h"
#include "server/common/expr/constraint_set.h"
#include "server/common/expr/like_pattern.h"

namespace kuv {

namespace {

// A side of "=" beside a Boolean as a truth value. Every numeric type counts
// (not only 32-bit integers and doubles), so a field of another integer type
// compares with true as its value says.
bool TruthOf(const Variant& v) {
  if (v.VarType() == varBoolean || v.IsOrdinal() || v.VarType() == varCurrency) return v.RawInt() != 0;
  if (v.VarType() == varSingle || v.VarType() == varDouble) return v.RawDouble() != 0;
  if (v.IsText()) {
    std::string_view t = v.RawText();
    return t == "t" || t == "T" || t == "-1" || SameTextAscii(t, "true");
  }
  return false;
}

bool IsComparison(uint8_t code) {
  return (code >= coEqual && code <= coIn) || code == coLike;
}

IntfPtr<ISet> RequireSet(const Variant& v) {
  IntfPtr<ISet> set = AsSet(v);
  if (!set) throw EVariantInvalidOpError("Invalid variant operation");
  return set;
}

bool InSet(const Variant& left, const Variant& right) {
  IntfPtr<ISet> set = RequireSet(right);
  IntfPtr<ISet> elements = AsSet(left);
  if (!elements) return set->Contains(left.ToString());
  if (elements->Count() == 0) return false;
  Variant item;
  for (int i = 0; i < elements->Count(); ++i) {
    elements->Item(i, item);
    if (!set->Contains(item.ToString())) return false;
  }
  return true;
}

bool IsEmptyOrNull(const Variant& v) { return v.IsEmpty() || v.IsNull(); }

}  // namespace

bool ConstraintEquals(const Variant& left, const Variant& right) {
  if (left.VarType() == right.VarType() && !left.IsEmpty() && left.VarType() != varDouble) return left == right;
  if (left.VarType() == varBoolean || right.VarType() == varBoolean) return TruthOf(left) == TruthOf(right);
  return left.ToString() == right.ToString();
}

Variant ApplyOperator(uint8_t code, const Variant& left, const Variant& right, bool null_propagation) {
  if (null_propagation && (IsEmptyOrNull(left) || IsEmptyOrNull(right)) && code != coEqual && code != coNotEqual)
    return IsComparison(code) ? Variant(false) : Variant::Null();
  switch (code) {
    case coEqual:
      return ConstraintEquals(left, right);
    case coNotEqual:
      return !ConstraintEquals(left, right);
    case coLess:
      return left < right;
    case coGreater:
      return left > right;
    case coGreaterEqual:
      return left >= right;
    case coLessEqual:
      return left <= right;
    case coIn:
      return InSet(left, right);
    case coAdd:
      if (left.IsText() || right.IsText()) return Variant(left.ToString() + right.ToString());
      return left + right;
    case coSubtract:
      return left - right;
    case coMultiply:
      return left * right;
    case coDivide:
      if (right == Variant(0)) return Variant::Null();
      return left / right;
    case coRemainder:
      return VarMod(left, right);
    case coAnd:
      return VarAnd(left, right);
    case coOr:
      return VarOr(left, right);
    case coLike:
      return LikeMatches(left.ToString(), right.ToString());
    default:
      throw EVariantInvalidOpError("Invalid variant operation");
  }
}

}  // namespace kuv
