#include "server/common/recordops/field_predicate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "server/common/expr/constraint_nodes.h"
#include "server/common/expr/constraint_parser.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
bool IsComparison(uint8_t code) { return code >= coEqual && code <= coNotEqual; }

// The operator with its sides exchanged (3 < V is V > 3).
uint8_t Mirrored(uint8_t code) {
  switch (code) {
    case coLess: return coGreater;
    case coGreater: return coLess;
    case coGreaterEqual: return coLessEqual;
    case coLessEqual: return coGreaterEqual;
    default: return code;
  }
}

// The bits of TNode::Outcomes.
constexpr uint8_t kNone = 1 << 0, kLess = 1 << 1, kEqual = 1 << 2, kGreater = 1 << 4;

// The bits of TNode::Outcomes for an operator.
uint8_t OutcomesOf(uint8_t code) {
  switch (code) {
    case coEqual: return kEqual;
    case coNotEqual: return kNone | kLess | kGreater;
    case coLess: return kLess;
    case coGreater: return kGreater;
    case coGreaterEqual: return kEqual | kGreater;
    default: return kLess | kEqual;
  }
}

// A block written in parentheses (not a function's arguments).
TExprBlock* Parenthesized(TExprNode* node) {
  auto* block = dynamic_cast<TExprBlock*>(node);
  return block && !dynamic_cast<TExprFunc*>(node) ? block : nullptr;
}

class TCompiler {
 public:
  TCompiler(TkuvRecordset& recordset, TFieldPredicate& predicate) : recordset_(recordset), predicate_(predicate) {}

  std::optional<size_t> Block(TExprBlock& block);
  int32_t LastField() const { return last_field_; }

 private:
  std::optional<size_t> Comparison(const TExprItem& left, const TExprItem& right);
  std::optional<size_t> Chain(TExprBlock& block);
  size_t Add(TFieldPredicate::TNode node) {
    predicate_.Nodes.push_back(std::move(node));
    return predicate_.Nodes.size() - 1;
  }

  TkuvRecordset& recordset_;
  TFieldPredicate& predicate_;
  int32_t last_field_ = -1;
};

std::optional<size_t> TCompiler::Comparison(const TExprItem& first, const TExprItem& second) {
  auto* variable = dynamic_cast<TExprVar*>(first.Operand.get());
  auto* constant = dynamic_cast<TExprConst*>(second.Operand.get());
  uint8_t code = first.Code;
  if (!variable) {
    variable = dynamic_cast<TExprVar*>(second.Operand.get());
    constant = dynamic_cast<TExprConst*>(first.Operand.get());
    code = Mirrored(code);
  }
  if (!variable || !constant) return std::nullopt;
  int32_t field = recordset_.FieldIndex(variable->Name());
  if (field < 0 || !recordset_.FieldDef(field).Expression.empty()) return std::nullopt;
  TValueKind kind = recordset_.FieldLayout(field).Kind;
  Variant value = constant->Evaluate();
  if ((kind != TValueKind::Integer && kind != TValueKind::Float) || !value.IsNumeric()) return std::nullopt;
  // "=" and "<>" compare texts of the values unless both are integers.
  bool integral = kind == TValueKind::Integer && value.IsOrdinal();
  if ((code == coEqual || code == coNotEqual) && !integral) return std::nullopt;
  last_field_ = std::max(last_field_, field);
  return Add({TFieldPredicate::TKind::Compare, OutcomesOf(code), field, 0, value.ToDouble(), {}});
}

std::optional<size_t> TCompiler::Chain(TExprBlock& block) {
  uint8_t joint = block.Item(0).Code;
  if (joint != coAnd && joint != coOr) return std::nullopt;
  TFieldPredicate::TNode node{joint == coAnd ? TFieldPredicate::TKind::And : TFieldPredicate::TKind::Or, 0, -1, 0, 0, {}};
  for (int i = 0; i < block.Count(); ++i) {
    const TExprItem& item = block.Item(i);
    TExprBlock* part = Parenthesized(item.Operand.get());
    bool last = i == block.Count() - 1;
    if (item.Negate || !part || (last ? item.Code != coNone : item.Code != joint)) return std::nullopt;
    std::optional<size_t> child = Block(*part);
    if (!child) return std::nullopt;
    node.Children.push_back(*child);
  }
  return Add(std::move(node));
}

std::optional<size_t> TCompiler::Block(TExprBlock& block) {
  if (block.Count() == 1) {
    TExprBlock* inner = Parenthesized(block.Item(0).Operand.get());
    if (block.Item(0).Negate || !inner) return std::nullopt;
    return Block(*inner);
  }
  if (block.Count() == 2 && IsComparison(block.Item(0).Code) && !block.Item(0).Negate && !block.Item(1).Negate) {
    return Comparison(block.Item(0), block.Item(1));
  }
  return Chain(block);
}
}  // namespace

std::unique_ptr<TFieldPredicate> TFieldPredicate::Compile(TExprParser& parser, TkuvRecordset& recordset) {
  if (!parser.Root()) return nullptr;
  auto predicate = std::make_unique<TFieldPredicate>();
  TCompiler compiler(recordset, *predicate);
  std::optional<size_t> root = compiler.Block(*parser.Root());
  if (!root) return nullptr;
  predicate->root_ = *root;
  predicate->field_count_ = compiler.LastField() + 1;
  std::vector<int32_t>& fields = predicate->fields_;
  for (const TNode& node : predicate->Nodes) {
    if (node.Kind == TKind::Compare) fields.push_back(node.Field);
  }
  std::sort(fields.begin(), fields.end());
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  for (TNode& node : predicate->Nodes) {
    if (node.Kind == TKind::Compare) node.Slot = static_cast<size_t>(std::lower_bound(fields.begin(), fields.end(), node.Field) - fields.begin());
  }
  return predicate;
}

namespace {
enum class TOrder { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

template <TOrder kOrder>
bool InOrder(double value, double constant) {
  if constexpr (kOrder == TOrder::Equal) return value == constant;
  if constexpr (kOrder == TOrder::NotEqual) return !(value == constant);
  if constexpr (kOrder == TOrder::Less) return value < constant;
  if constexpr (kOrder == TOrder::LessEqual) return value <= constant;
  if constexpr (kOrder == TOrder::Greater) return value > constant;
  return value >= constant;
}

// passes[r] = whether the number at r stands in that order to constant; a
// null passes "<>" only. One comparison per record and no branch on the
// value, which would be mispredicted on data in no order.
template <TOrder kOrder>
void CompareEach(const double* __restrict values, const uint8_t* __restrict isNull, size_t count, double constant,
                 uint8_t* __restrict passes) {
  constexpr uint8_t kNullPasses = kOrder == TOrder::NotEqual;
  for (size_t r = 0; r < count; ++r) {
    const uint8_t ordered = InOrder<kOrder>(values[r], constant);
    passes[r] = static_cast<uint8_t>((ordered & (isNull[r] ^ 1)) | (isNull[r] & kNullPasses));
  }
}

#ifdef __SSE2__
// InOrder for two numbers: each lane all ones when it holds. The same IEEE
// predicates: only "<>" holds for a NaN.
template <TOrder kOrder>
__m128d InOrder2(__m128d values, __m128d constant) {
  if constexpr (kOrder == TOrder::Equal) return _mm_cmpeq_pd(values, constant);
  if constexpr (kOrder == TOrder::NotEqual) return _mm_cmpneq_pd(values, constant);
  if constexpr (kOrder == TOrder::Less) return _mm_cmplt_pd(values, constant);
  if constexpr (kOrder == TOrder::LessEqual) return _mm_cmple_pd(values, constant);
  if constexpr (kOrder == TOrder::Greater) return _mm_cmpgt_pd(values, constant);
  return _mm_cmpge_pd(values, constant);
}

// The outcomes of four numbers as four 4-byte masks.
template <TOrder kOrder>
__m128i InOrder4(const double* values, __m128d constant) {
  const __m128d low = InOrder2<kOrder>(_mm_loadu_pd(values), constant);
  const __m128d high = InOrder2<kOrder>(_mm_loadu_pd(values + 2), constant);
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(low), _mm_castpd_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
}

// The same, sixteen at a time: g++ does not vectorize a comparison of
// doubles that gives bytes.
template <TOrder kOrder>
void CompareColumn(const double* __restrict values, const uint8_t* __restrict isNull, size_t count, double constant,
                   uint8_t* __restrict passes) {
  const __m128d bound = _mm_set1_pd(constant);
  const __m128i one = _mm_set1_epi8(1);
  const __m128i nullPasses = _mm_set1_epi8(kOrder == TOrder::NotEqual);
  size_t r = 0;
  for (; r + 16 <= count; r += 16) {
    const __m128i low = _mm_packs_epi32(InOrder4<kOrder>(values + r, bound), InOrder4<kOrder>(values + r + 4, bound));
    const __m128i high =
        _mm_packs_epi32(InOrder4<kOrder>(values + r + 8, bound), InOrder4<kOrder>(values + r + 12, bound));
    const __m128i ordered = _mm_and_si128(_mm_packs_epi16(low, high), one);
    const __m128i nulls = _mm_loadu_si128(reinterpret_cast<const __m128i*>(isNull + r));
    const __m128i outcome = _mm_or_si128(_mm_andnot_si128(nulls, ordered), _mm_and_si128(nulls, nullPasses));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(passes + r), outcome);
  }
  CompareEach<kOrder>(values + r, isNull + r, count - r, constant, passes + r);
}
#else
template <TOrder kOrder>
void CompareColumn(const double* values, const uint8_t* isNull, size_t count, double constant, uint8_t* passes) {
  CompareEach<kOrder>(values, isNull, count, constant, passes);
}
#endif

// The distances whose numbers pass: those from From on, Span of them, or
// (Outside) every other one.
struct TDistanceRange {
  uint32_t From = 0;
  uint32_t Span = 0;
  uint8_t Outside = 0;
};

// The distances of the form that stand in the order of outcomes to a number
// (not a NaN): those below the first whose number is at least it are less,
// those from the first whose number is greater are greater.
TDistanceRange PassingDistances(const TPackedForm& form, uint8_t outcomes, double constant) {
  const uint64_t equal = LeastDistanceFrom(form, constant, false);
  const uint64_t greater = LeastDistanceFrom(form, constant, true);
  uint64_t from = 0;
  uint64_t to = equal;
  uint8_t outside = 0;
  switch (outcomes & ~kNone) {
    case kLess: break;
    case kLess | kEqual: to = greater; break;
    case kGreater: to = greater; outside = 1; break;
    case kEqual | kGreater: outside = 1; break;
    case kEqual: from = equal; to = greater; break;
    default: from = equal; to = greater; outside = 1; break;
  }
  // Every distance of 4 bytes: none outside.
  if (to - from > std::numeric_limits<uint32_t>::max()) return {0, 0, static_cast<uint8_t>(outside ^ 1)};
  return {static_cast<uint32_t>(from), static_cast<uint32_t>(to - from), outside};
}

// passes[r] = whether the distance at r passes; a null passes when
// nullPasses. No branch on the value, as in CompareEach.
template <class TDistance>
void CompareEachDistance(const TDistance* __restrict distances, const uint8_t* __restrict isNull, size_t count,
                         TDistanceRange range, uint8_t nullPasses, uint8_t* __restrict passes) {
  for (size_t r = 0; r < count; ++r) {
    const uint8_t in = (static_cast<uint32_t>(distances[r]) - range.From < range.Span) ^ range.Outside;
    passes[r] = static_cast<uint8_t>((in & (isNull[r] ^ 1)) | (isNull[r] & nullPasses));
  }
}

#ifdef __SSE2__
// The four distances from r on, each in a 4-byte lane. Those of 3 bytes are
// read 16 bytes at once, each moved up into its lane: the caller leaves 16
// bytes from r on.
template <class TDistance>
__m128i FourDistances(const TDistance* distances, size_t r) {
  if constexpr (sizeof(TDistance) == 4) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(distances + r));
  if constexpr (sizeof(TDistance) == 3) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(distances + r));
    const __m128i low = _mm_and_si128(bytes, _mm_setr_epi32(0xFFFFFF, 0, 0, 0));
    const __m128i second = _mm_and_si128(_mm_slli_si128(bytes, 1), _mm_setr_epi32(0, 0xFFFFFF, 0, 0));
    const __m128i third = _mm_and_si128(_mm_slli_si128(bytes, 2), _mm_setr_epi32(0, 0, 0xFFFFFF, 0));
    const __m128i fourth = _mm_and_si128(_mm_slli_si128(bytes, 3), _mm_setr_epi32(0, 0, 0, 0xFFFFFF));
    return _mm_or_si128(_mm_or_si128(low, second), _mm_or_si128(third, fourth));
  }
  const __m128i zero = _mm_setzero_si128();
  if constexpr (sizeof(TDistance) == 2) {
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(distances + r)), zero);
  }
  int32_t bytes;
  std::memcpy(&bytes, distances + r, sizeof bytes);
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
}

// The same, sixteen at a time: g++ does not vectorize it. The unsigned
// comparison is a signed one of both sides moved down by 2^31.
template <class TDistance>
void CompareDistances(const TDistance* __restrict distances, const uint8_t* __restrict isNull, size_t count,
                      TDistanceRange range, uint8_t nullPasses, uint8_t* __restrict passes) {
  const __m128i from = _mm_set1_epi32(static_cast<int32_t>(range.From));
  const __m128i sign = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
  const __m128i span = _mm_xor_si128(_mm_set1_epi32(static_cast<int32_t>(range.Span)), sign);
  const __m128i outside = _mm_set1_epi8(static_cast<char>(range.Outside));
  const __m128i one = _mm_set1_epi8(1);
  const __m128i nullPass = _mm_set1_epi8(static_cast<char>(nullPasses));
  auto within = [&](size_t r) {
    const __m128i moved = _mm_xor_si128(_mm_sub_epi32(FourDistances(distances, r), from), sign);
    return _mm_cmplt_epi32(moved, span);
  };
  // Distances of 3 bytes are read 4 bytes past the last four.
  constexpr size_t kAfter = sizeof(TDistance) == 3 ? 2 : 0;
  size_t r = 0;
  for (; r + 16 + kAfter <= count; r += 16) {
    const __m128i low = _mm_packs_epi32(within(r), within(r + 4));
    const __m128i high = _mm_packs_epi32(within(r + 8), within(r + 12));
    const __m128i in = _mm_xor_si128(_mm_and_si128(_mm_packs_epi16(low, high), one), outside);
    const __m128i nulls = _mm_loadu_si128(reinterpret_cast<const __m128i*>(isNull + r));
    const __m128i outcome = _mm_or_si128(_mm_andnot_si128(nulls, in), _mm_and_si128(nulls, nullPass));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(passes + r), outcome);
  }
  CompareEachDistance(distances + r, isNull + r, count - r, range, nullPasses, passes + r);
}
#else
template <class TDistance>
void CompareDistances(const TDistance* distances, const uint8_t* isNull, size_t count, TDistanceRange range,
                      uint8_t nullPasses, uint8_t* passes) {
  CompareEachDistance(distances, isNull, count, range, nullPasses, passes);
}
#endif

template <class TDistance>
void CompareDistances(const TFieldNumbers& column, size_t count, TDistanceRange range, uint8_t nullPasses,
                      uint8_t* passes) {
  CompareDistances(reinterpret_cast<const TDistance*>(column.Packed), column.Nulls, count, range, nullPasses, passes);
}

}  // namespace

void TFieldPredicate::CompareBatch(const TNode& node, const double* values, const uint8_t* isNull, size_t count,
                                  std::span<uint8_t> passes) const {
  const double c = node.Constant;
  uint8_t* out = passes.data();
  // A NaN compares as none of less, equal and greater: like a null, it
  // passes "<>" only.
  switch (node.Outcomes) {
    case kEqual: return CompareColumn<TOrder::Equal>(values, isNull, count, c, out);
    case kLess: return CompareColumn<TOrder::Less>(values, isNull, count, c, out);
    case kGreater: return CompareColumn<TOrder::Greater>(values, isNull, count, c, out);
    case kLess | kEqual: return CompareColumn<TOrder::LessEqual>(values, isNull, count, c, out);
    case kEqual | kGreater: return CompareColumn<TOrder::GreaterEqual>(values, isNull, count, c, out);
    default: return CompareColumn<TOrder::NotEqual>(values, isNull, count, c, out);
  }
}

// Packed numbers are compared as their distances, with no division to
// unpack them, unless the constant is a NaN (which no order holds for).
void TFieldPredicate::CompareBatch(const TNode& node, const TFieldNumbers& column, size_t count,
                                   std::span<uint8_t> passes) const {
  if (column.Numbers) return CompareBatch(node, column.Numbers, column.Nulls, count, passes);
  if (std::isnan(node.Constant)) {
    std::vector<double> numbers(count);
    Unpack(column.Form, column.Packed, count, numbers.data());
    return CompareBatch(node, numbers.data(), column.Nulls, count, passes);
  }
  const TDistanceRange range = PassingDistances(column.Form, node.Outcomes, node.Constant);
  const uint8_t nullPasses = (node.Outcomes & kNone) != 0;
  switch (column.Form.Width) {
    case 1: return CompareDistances<uint8_t>(column, count, range, nullPasses, passes.data());
    case 2: return CompareDistances<uint16_t>(column, count, range, nullPasses, passes.data());
    case 3: return CompareDistances<TDistance3>(column, count, range, nullPasses, passes.data());
    default: return CompareDistances<uint32_t>(column, count, range, nullPasses, passes.data());
  }
}

void TFieldPredicate::TestBatch(size_t index, std::span<const TFieldNumbers> columns, size_t count,
                                std::span<uint8_t> passes) const {
  const TNode& node = Nodes[index];
  if (node.Kind == TKind::Compare) return CompareBatch(node, columns[node.Slot], count, passes);
  // Every part is tested for every record: comparisons are cheaper than the
  // mispredicted branch of stopping early.
  TestBatch(node.Children[0], columns, count, passes);
  std::vector<uint8_t> part(count);
  bool all = node.Kind == TKind::And;
  for (size_t c = 1; c < node.Children.size(); ++c) {
    TestBatch(node.Children[c], columns, count, part);
    if (all) {
      for (size_t r = 0; r < count; ++r) passes[r] &= part[r];
    } else {
      for (size_t r = 0; r < count; ++r) passes[r] |= part[r];
    }
  }
}

}  // namespace kuv
