#include "platform/values/variant.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"

namespace kuv {

namespace variant_detail {
ArrayBox::ArrayBox(int32_t low, int32_t high)
    : low_(low), items_(std::make_unique<std::vector<Variant>>(static_cast<size_t>(int64_t{high} - low + 1))) {}
ArrayBox::ArrayBox(const ArrayBox& o) : low_(o.low_), items_(std::make_unique<std::vector<Variant>>(*o.items_)) {}
ArrayBox::ArrayBox(ArrayBox&&) noexcept = default;
ArrayBox& ArrayBox::operator=(const ArrayBox& o) {
  if (this != &o) *this = ArrayBox(o);
  return *this;
}
ArrayBox& ArrayBox::operator=(ArrayBox&&) noexcept = default;
ArrayBox::~ArrayBox() = default;
int32_t ArrayBox::High() const { return static_cast<int32_t>(low_ + static_cast<int64_t>(items_->size()) - 1); }
}  // namespace variant_detail

namespace {
// Arrays larger than this are refused, so a forged bound cannot exhaust memory.
constexpr int64_t kMaxArrayElements = int64_t{1} << 24;
constexpr int64_t kCurrencyScale = 10000;
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

[[noreturn]] void CastError(TVarType from, TVarType to) {
  throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(from) + ") into type (" +
                              VarTypeAsText(to) + ")");
}

[[noreturn]] void OverflowError(TVarType from, TVarType to) {
  throw EVariantOverflowError("Overflow while converting variant of type (" + VarTypeAsText(from) + ") into type (" +
                              VarTypeAsText(to) + ")");
}

[[noreturn]] void InvalidOp() { throw EVariantInvalidOpError("Invalid variant operation"); }
[[noreturn]] void FloatOverflow() { throw EOverflow("Floating point overflow"); }

bool IsOrdinalType(TVarType t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

bool IsDoubleStored(TVarType t) { return t == varSingle || t == varDouble || t == varDate; }

// Rounds half to even into an int64; NaN and values beyond the range raise the overflow error.
int64_t RoundToInt64(double d, TVarType from, TVarType to) {
  double r = std::nearbyint(d);
  if (!(r >= -kInt64Limit && r < kInt64Limit)) OverflowError(from, to);
  return static_cast<int64_t>(r);
}

int64_t CurrencyFromDouble(double d, TVarType from) { return RoundToInt64(d * kCurrencyScale, from, varCurrency); }

// Scaled currency divided by 10000, rounded half to even.
int64_t CurrencyToInt64(int64_t scaled) {
  int64_t q = scaled / kCurrencyScale, r = scaled % kCurrencyScale;
  int64_t twice = 2 * (r < 0 ? -r : r);
  if (twice > kCurrencyScale || (twice == kCurrencyScale && q % 2 != 0)) q += scaled < 0 ? -1 : 1;
  return q;
}

Variant IntegerResult(int64_t v, bool wide) {
  if (!wide && v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
  return Variant(v);
}

// A floating result: overflow from finite operands and NaN from numbers raise, as the platform's FPU does.
double CheckFloat(double r, double x, double y) {
  if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) FloatOverflow();
  if (std::isnan(r) && !std::isnan(x) && !std::isnan(y)) throw EInvalidOp("Invalid floating point operation");
  return r;
}

// The operand classes of the variant operations.
enum class Base { Empty, Null, Int, Int64, Double, Currency, Date, Text, Bool, Other };

Base BaseOf(const Variant& v) {
  switch (v.VarType()) {
    case varEmpty: return Base::Empty;
    case varNull: return Base::Null;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: return Base::Int;
    case varLongWord: case varInt64: return Base::Int64;
    case varSingle: case varDouble: return Base::Double;
    case varCurrency: return Base::Currency;
    case varDate: return Base::Date;
    case varString: case varOleStr: return Base::Text;
    case varBoolean: return Base::Bool;
    default: return Base::Other;
  }
}

bool IsTextLike(Base b) { return b == Base::Text || b == Base::Empty; }
bool IsIntegral(Base b) { return b == Base::Int || b == Base::Int64 || b == Base::Bool || b == Base::Empty; }

// What an operand computes as beside the other one.
Base KindBeside(Base self, Base other) {
  switch (self) {
    case Base::Empty: return other == Base::Empty ? Base::Int : KindBeside(other, Base::Empty);
    case Base::Bool: return Base::Int;
    case Base::Text:
      if (other == Base::Date || other == Base::Currency) return other;
      return Base::Double;
    default: return self;
  }
}

enum class Op { Add, Sub, Mul };

Base ResultKind(Base x, Base y, Op op) {
  Base kx = KindBeside(x, y), ky = KindBeside(y, x);
  auto either = [&](Base b) { return kx == b || ky == b; };
  if (either(Base::Date)) {
    if (op == Op::Mul || (op == Op::Sub && kx == Base::Date && ky == Base::Date)) return Base::Double;
    return Base::Date;
  }
  if (either(Base::Currency)) return Base::Currency;
  if (either(Base::Double)) return Base::Double;
  if (either(Base::Int64)) return Base::Int64;
  return Base::Int;
}

double ApplyDouble(double x, double y, Op op) {
  double r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
  return CheckFloat(r, x, y);
}

Variant IntArith(int64_t x, int64_t y, Op op, bool wide) {
  int64_t r = 0;
  bool overflow = op == Op::Add ? __builtin_add_overflow(x, y, &r)
                  : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                  : __builtin_mul_overflow(x, y, &r);
  if (overflow) return Variant(ApplyDouble(static_cast<double>(x), static_cast<double>(y), op));
  return IntegerResult(r, wide);
}

int64_t CheckedCurrency(__int128 v) {
  if (v < std::numeric_limits<int64_t>::min() || v > std::numeric_limits<int64_t>::max()) FloatOverflow();
  return static_cast<int64_t>(v);
}

// Product of two scaled currencies, rounded half to even back to the scale.
int64_t CurrencyProduct(int64_t x, int64_t y) {
  __int128 p = static_cast<__int128>(x) * y;
  __int128 q = p / kCurrencyScale, r = p % kCurrencyScale;
  __int128 twice = 2 * (r < 0 ? -r : r);
  if (twice > kCurrencyScale || (twice == kCurrencyScale && q % 2 != 0)) q += p < 0 ? -1 : 1;
  return CheckedCurrency(q);
}

Variant CurrencyArith(const Variant& a, const Variant& b, Op op) {
  if (op == Op::Mul) {
    if (BaseOf(a) == Base::Double || BaseOf(b) == Base::Double) {
      long double p = static_cast<long double>(a.ToDouble()) * b.ToDouble() * kCurrencyScale;
      return Variant::FromCurrency(CheckedCurrency(static_cast<__int128>(std::nearbyintl(p))));
    }
    return Variant::FromCurrency(CurrencyProduct(a.ToCurrency(), b.ToCurrency()));
  }
  __int128 x = a.ToCurrency(), y = b.ToCurrency();
  return Variant::FromCurrency(CheckedCurrency(op == Op::Add ? x + y : x - y));
}

Variant Concat(const Variant& a, const Variant& b) {
  std::string text = a.ToString() + b.ToString();
  if (a.VarType() == varOleStr && b.VarType() == varOleStr) return Variant::FromOleStr(std::move(text));
  return Variant(std::move(text));
}

Variant Arith(const Variant& a, const Variant& b, Op op) {
  Base x = BaseOf(a), y = BaseOf(b);
  if (x == Base::Null || y == Base::Null) return Variant::Null();
  if (x == Base::Other || y == Base::Other) InvalidOp();
  if (x == Base::Empty && y == Base::Empty) return Variant::Empty();
  if (op == Op::Add && IsTextLike(x) && IsTextLike(y)) return Concat(a, b);
  switch (ResultKind(x, y, op)) {
    case Base::Int: return IntArith(a.ToInt64(), b.ToInt64(), op, false);
    case Base::Int64: return IntArith(a.ToInt64(), b.ToInt64(), op, true);
    case Base::Currency: return CurrencyArith(a, b, op);
    case Base::Date: return Variant::FromDate(ApplyDouble(a.ToDate(), b.ToDate(), op));
    default:
      if (x == Base::Date || y == Base::Date) return Variant(ApplyDouble(a.ToDate(), b.ToDate(), op));
      return Variant(ApplyDouble(a.ToDouble(), b.ToDouble(), op));
  }
}

// Null gives Null, interfaces and arrays raise; true when both are Empty.
bool BothEmptyAfterChecks(const Variant& a, const Variant& b, Variant& result) {
  Base x = BaseOf(a), y = BaseOf(b);
  if (x == Base::Other || y == Base::Other) InvalidOp();
  if (x == Base::Null || y == Base::Null) {
    result = Variant::Null();
    return true;
  }
  if (x == Base::Empty && y == Base::Empty) {
    result = Variant::Empty();
    return true;
  }
  return false;
}

bool WideInteger(const Variant& a, const Variant& b) { return BaseOf(a) == Base::Int64 || BaseOf(b) == Base::Int64; }

enum class IntOp { Div, Mod };

Variant IntDivision(const Variant& a, const Variant& b, IntOp op) {
  Variant early;
  if (BothEmptyAfterChecks(a, b, early)) return early;
  int64_t x = a.ToInt64(), y = b.ToInt64();
  if (y == 0) throw EDivByZero("Division by zero");
  bool wide = WideInteger(a, b);
  if (y == -1) {  // the lowest Int64 has no positive counterpart: widen to Double
    if (op == IntOp::Mod) return IntegerResult(0, wide);
    if (x == std::numeric_limits<int64_t>::min()) return Variant(kInt64Limit);
    return IntegerResult(-x, wide);
  }
  return IntegerResult(op == IntOp::Div ? x / y : x % y, wide);
}

enum class LogicOp { And, Or, Xor };

template <class T>
T ApplyLogic(T x, T y, LogicOp op) {
  return op == LogicOp::And ? (x & y) : op == LogicOp::Or ? (x | y) : (x ^ y);
}

Variant Logic(const Variant& a, const Variant& b, LogicOp op) {
  Variant early;
  if (BothEmptyAfterChecks(a, b, early)) return early;
  Base x = BaseOf(a), y = BaseOf(b);
  bool any_bool = x == Base::Bool || y == Base::Bool;
  bool logical = (any_bool && (x == Base::Bool || IsTextLike(x)) && (y == Base::Bool || IsTextLike(y))) ||
                 (x == Base::Text && y == Base::Text);
  if (logical) return Variant(ApplyLogic<bool>(a.ToBool(), b.ToBool(), op));
  return IntegerResult(ApplyLogic<int64_t>(a.ToInt64(), b.ToInt64(), op), WideInteger(a, b));
}

template <class T>
TVariantRelationship RelateValues(T x, T y) {
  if (x < y) return TVariantRelationship::vrLessThan;
  if (y < x) return TVariantRelationship::vrGreaterThan;
  if (x == y) return TVariantRelationship::vrEqual;
  return TVariantRelationship::vrNotEqual;  // NaN: unordered
}

__int128 AsScaledCurrency(const Variant& v) {
  return BaseOf(v) == Base::Currency ? v.RawInt() : static_cast<__int128>(v.ToInt64()) * kCurrencyScale;
}

// Ordering of two values that are not Null.
TVariantRelationship Relate(const Variant& a, const Variant& b) {
  Base x = BaseOf(a), y = BaseOf(b);
  if (x == Base::Other || y == Base::Other) InvalidOp();
  if (x == Base::Empty && y == Base::Empty) return TVariantRelationship::vrEqual;
  if (IsTextLike(x) && IsTextLike(y)) return RelateValues(AnsiCompareStr(a.ToString(), b.ToString()), 0);
  if ((x == Base::Bool && (y == Base::Bool || IsTextLike(y))) || (y == Base::Bool && IsTextLike(x)))
    return RelateValues<int>(a.ToBool(), b.ToBool());
  if (x == Base::Date || y == Base::Date) return RelateValues(a.ToDate(), b.ToDate());
  if (IsIntegral(x) && IsIntegral(y)) return RelateValues(a.ToInt64(), b.ToInt64());
  bool currency = x == Base::Currency || y == Base::Currency;
  if (currency && (x == Base::Currency || IsIntegral(x)) && (y == Base::Currency || IsIntegral(y)))
    return RelateValues(AsScaledCurrency(a), AsScaledCurrency(b));
  return RelateValues(a.ToDouble(), b.ToDouble());
}

bool IsOneOf(TVariantRelationship r, TVariantRelationship p, TVariantRelationship q) { return r == p || r == q; }
}  // namespace

std::string VarTypeAsText(TVarType type) {
  static constexpr const char* kNames[] = {"Empty",    "Null",    "Smallint", "Integer", "Single",  "Double",
                                           "Currency", "Date",    "OleStr",   "Dispatch", "Error",  "Boolean",
                                           "Variant",  "Unknown", "Decimal",  nullptr,    "ShortInt", "Byte",
                                           "Word",     "LongWord", "Int64"};
  std::string prefix = (type & varArray) != 0 ? "Array " : "";
  TVarType base = type & varTypeMask;
  if (base < std::size(kNames) && kNames[base] != nullptr) return prefix + kNames[base];
  if (base == varString) return prefix + "String";
  char hex[8];
  std::snprintf(hex, sizeof hex, "$%04X", static_cast<unsigned>(base));
  return prefix + hex;
}

// Inline texts must not make every variant larger than one holding a std::string.
static_assert(sizeof(variant_detail::ShortText) <= sizeof(std::string));

Variant::Data Variant::TextData(std::string&& text) {
  if (text.size() <= variant_detail::ShortText::kCapacity) {
    return Data(std::in_place_type<variant_detail::ShortText>, text);
  }
  return std::move(text);
}

Variant::Variant(bool value) : type_(varBoolean), data_(int64_t{value ? 1 : 0}) {}
Variant::Variant(char c) : type_(varString), data_(variant_detail::ShortText(std::string_view(&c, 1))) {}
Variant::Variant(float value) : type_(varSingle), data_(static_cast<double>(value)) {}
Variant::Variant(std::string text) : type_(varString), data_(TextData(std::move(text))) {}
Variant::Variant(const char* text) : type_(varString), data_(TextData(std::string_view(text ? text : ""))) {}
Variant::Variant(IntfPtr<IInterface> intf) : type_(varUnknown), data_(std::move(intf)) {}

Variant Variant::Null() {
  Variant v;
  v.type_ = varNull;
  return v;
}
Variant Variant::Empty() { return Variant(); }
Variant Variant::FromCurrency(int64_t scaled) { return Variant(varCurrency, Data(scaled)); }
Variant Variant::FromCurrency(double value) { return FromCurrency(CurrencyFromDouble(value, varDouble)); }
Variant Variant::FromOleStr(std::string text) { return Variant(varOleStr, TextData(std::move(text))); }
Variant Variant::FromDispatch(IntfPtr<IInterface> intf) { return Variant(varDispatch, Data(std::move(intf))); }
Variant Variant::FromError(int32_t code) { return Variant(varError, Data(int64_t{code})); }

Variant Variant::CreateArray(int32_t low, int32_t high) {
  int64_t count = int64_t{high} - low + 1;
  if (count < 0 || count > kMaxArrayElements) throw EVariantBadIndexError("Error creating variant or safe array");
  return Variant(varArray | varVariant, Data(variant_detail::ArrayBox(low, high)));
}

Variant Variant::ArrayOf(std::initializer_list<Variant> items) {
  Variant v = CreateArray(0, static_cast<int32_t>(items.size()) - 1);
  std::get<variant_detail::ArrayBox>(v.data_).Items().assign(items);
  return v;
}

bool Variant::IsOrdinal() const { return IsOrdinalType(type_); }
bool Variant::IsFloat() const { return type_ == varSingle || type_ == varDouble || type_ == varCurrency; }

void Variant::CastError(TVarType to) const { kuv::CastError(type_, to); }

std::string Variant::ToString() const {
  if (IsOrdinal()) return IntToStr(RawInt());
  switch (type_) {
    case varEmpty: case varNull: return {};
    case varBoolean: return RawInt() ? "True" : "False";
    case varSingle: case varDouble: return FloatToStr(RawDouble());
    case varCurrency: return CurrToStr(RawInt());
    case varDate: return DateTimeToStr(RawDouble());
    case varString: case varOleStr: return std::string(RawText());
    default: CastError(varString);
  }
}

std::string Variant::ToStringStrict() const {
  if (IsNull()) CastError(varString);
  return ToString();
}

namespace {
// The value as an integer within [lo, hi]; `to` names the target in messages.
int64_t IntegerOf(const Variant& v, TVarType to, int64_t lo, int64_t hi) {
  TVarType t = v.VarType();
  int64_t r = 0;
  if (IsOrdinalType(t)) {
    r = v.RawInt();
  } else if (IsDoubleStored(t)) {
    r = RoundToInt64(v.RawDouble(), t, to);
  } else if (t == varBoolean) {
    r = v.RawInt() ? -1 : 0;
  } else if (t == varCurrency) {
    r = CurrencyToInt64(v.RawInt());
  } else if (v.IsText()) {
    double d = 0;
    if (!TryStrToInt64(v.RawText(), r)) {
      if (!TryStrToFloat(v.RawText(), d)) CastError(t, to);
      r = RoundToInt64(d, t, to);
    }
  } else if (t != varEmpty) {
    CastError(t, to);
  }
  if (r < lo || r > hi) OverflowError(t, to);
  return r;
}
}  // namespace

int32_t Variant::ToInt() const { return static_cast<int32_t>(IntegerOf(*this, varInteger, INT32_MIN, INT32_MAX)); }

int64_t Variant::ToInt64() const { return IntegerOf(*this, varInt64, INT64_MIN, INT64_MAX); }

namespace {
// The value as a floating number; `to` names the target in messages.
double NumberOf(const Variant& v, TVarType to) {
  TVarType t = v.VarType();
  if (IsOrdinalType(t)) return static_cast<double>(v.RawInt());
  if (IsDoubleStored(t)) return v.RawDouble();
  switch (t) {
    case varEmpty: return 0;
    case varBoolean: return v.RawInt() ? -1 : 0;
    case varCurrency: return static_cast<double>(v.RawInt()) / kCurrencyScale;
    case varString: case varOleStr: {
      double d = 0;
      if (!TryStrToFloat(v.RawText(), d)) CastError(t, to);
      return d;
    }
    default: CastError(t, to);
  }
}
}  // namespace

double Variant::OtherToDouble() const { return NumberOf(*this, varDouble); }

int64_t Variant::ToCurrency() const {
  if (IsOrdinal()) {
    int64_t r = 0;
    if (__builtin_mul_overflow(RawInt(), kCurrencyScale, &r)) OverflowError(type_, varCurrency);
    return r;
  }
  switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return RawInt() ? -kCurrencyScale : 0;
    case varCurrency: return RawInt();
    default: return CurrencyFromDouble(NumberOf(*this, varCurrency), type_);
  }
}

double Variant::OtherToDate() const {
  if (IsText()) {
    double d = 0;
    if (!TryStrToDateTime(RawText(), d)) CastError(varDate);
    return d;
  }
  return NumberOf(*this, varDate);
}

bool Variant::ToBool() const {
  if (IsOrdinal() || type_ == varBoolean || type_ == varCurrency) return RawInt() != 0;
  if (IsDoubleStored(type_)) return RawDouble() != 0;
  if (IsEmpty()) return false;
  if (IsText()) {
    if (SameTextAscii(RawText(), "True")) return true;
    if (SameTextAscii(RawText(), "False")) return false;
    double d = 0;
    if (TryStrToFloat(RawText(), d)) return d != 0;
  }
  CastError(varBoolean);
}

IntfPtr<IInterface> Variant::ToInterface() const {
  if (IsInterface()) return std::get<IntfPtr<IInterface>>(data_);
  if (IsEmpty()) return {};
  CastError(varUnknown);
}

Variant Variant::AsType(TVarType type) const {
  if (IsNull() && type != varEmpty) return Null();
  switch (type) {
    case varEmpty: return Empty();
    case varNull: return Null();
    case varSmallint: return Variant(varSmallint, Data(IntegerOf(*this, type, INT16_MIN, INT16_MAX)));
    case varShortInt: return Variant(varShortInt, Data(IntegerOf(*this, type, INT8_MIN, INT8_MAX)));
    case varByte: return Variant(varByte, Data(IntegerOf(*this, type, 0, UINT8_MAX)));
    case varWord: return Variant(varWord, Data(IntegerOf(*this, type, 0, UINT16_MAX)));
    case varInteger: return Variant(ToInt());
    case varLongWord: return Variant(varLongWord, Data(IntegerOf(*this, type, 0, UINT32_MAX)));
    case varInt64: return Variant(ToInt64());
    case varSingle: {
      double d = ToDouble();
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) OverflowError(type_, varSingle);
      return Variant(static_cast<float>(d));
    }
    case varDouble: return Variant(ToDouble());
    case varCurrency: return FromCurrency(ToCurrency());
    case varDate: return FromDate(ToDate());
    case varBoolean: return Variant(ToBool());
    case varString: return Variant(ToStringStrict());
    case varOleStr: return FromOleStr(ToStringStrict());
    case varUnknown:
      if (!IsInterface()) CastError(type);
      return Variant(varUnknown, data_);
    case varDispatch:
      if (type_ != varDispatch) CastError(type);
      return *this;
    case varVariant: return *this;
    default: CastError(type);
  }
}

const variant_detail::ArrayBox& Variant::Array() const {
  if (!IsArray()) throw EVariantBadIndexError("Variant is not an array");
  return std::get<variant_detail::ArrayBox>(data_);
}

int32_t Variant::ArrayLowBound() const { return Array().Low(); }
int32_t Variant::ArrayHighBound() const { return Array().High(); }

size_t Variant::Slot(int32_t index) const {
  const auto& box = Array();
  if (index < box.Low() || index > box.High()) throw EVariantBadIndexError("Variant or safe array index out of bounds");
  return static_cast<size_t>(int64_t{index} - box.Low());
}

const Variant& Variant::GetElement(int32_t index) const { return Array().Items()[Slot(index)]; }

void Variant::SetElement(int32_t index, Variant value) {
  size_t slot = Slot(index);
  std::get<variant_detail::ArrayBox>(data_).Items()[slot] = std::move(value);
}

void Variant::ArrayRedim(int32_t high) {
  const auto& box = Array();
  int64_t count = int64_t{high} - box.Low() + 1;
  if (count < 0 || count > kMaxArrayElements) throw EVariantBadIndexError("Error creating variant or safe array");
  std::get<variant_detail::ArrayBox>(data_).Items().resize(static_cast<size_t>(count));
}

Variant operator+(const Variant& a, const Variant& b) { return Arith(a, b, Op::Add); }
Variant operator-(const Variant& a, const Variant& b) { return Arith(a, b, Op::Sub); }
Variant operator*(const Variant& a, const Variant& b) { return Arith(a, b, Op::Mul); }

Variant operator/(const Variant& a, const Variant& b) {
  Variant early;
  if (BothEmptyAfterChecks(a, b, early)) return early;
  double x = a.ToDouble(), y = b.ToDouble();
  if (y == 0) {
    if (x == 0 || std::isnan(x)) throw EInvalidOp("Invalid floating point operation");
    throw EZeroDivide("Floating point division by zero");
  }
  return Variant(CheckFloat(x / y, x, y));
}

Variant operator-(const Variant& a) {
  switch (BaseOf(a)) {
    case Base::Null: case Base::Empty: return a;
    case Base::Other: InvalidOp();
    case Base::Int: case Base::Bool: return IntegerResult(-a.ToInt64(), false);
    case Base::Int64:
      if (a.RawInt() == std::numeric_limits<int64_t>::min()) return Variant(kInt64Limit);
      return Variant(-a.RawInt());
    case Base::Currency: return Variant::FromCurrency(CheckedCurrency(-static_cast<__int128>(a.RawInt())));
    case Base::Date: return Variant::FromDate(-a.RawDouble());
    default: return Variant(-a.ToDouble());
  }
}

Variant VarDiv(const Variant& a, const Variant& b) { return IntDivision(a, b, IntOp::Div); }
Variant VarMod(const Variant& a, const Variant& b) { return IntDivision(a, b, IntOp::Mod); }
Variant VarAnd(const Variant& a, const Variant& b) { return Logic(a, b, LogicOp::And); }
Variant VarOr(const Variant& a, const Variant& b) { return Logic(a, b, LogicOp::Or); }
Variant VarXor(const Variant& a, const Variant& b) { return Logic(a, b, LogicOp::Xor); }

Variant VarNot(const Variant& a) {
  switch (BaseOf(a)) {
    case Base::Null: return a;
    case Base::Other: InvalidOp();
    case Base::Bool: return Variant(!a.ToBool());
    case Base::Text:
      if (SameTextAscii(a.RawText(), "True") || SameTextAscii(a.RawText(), "False")) return Variant(!a.ToBool());
      return IntegerResult(~a.ToInt64(), false);
    case Base::Int64: return Variant(~a.RawInt());
    default: return IntegerResult(~a.ToInt64(), false);
  }
}

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  auto truth = [](bool same) { return same ? TVariantRelationship::vrEqual : TVariantRelationship::vrNotEqual; };
  if (a.IsEmpty()) return truth(b.IsEmpty());
  if (a.IsNull()) return truth(b.IsNull());
  if (b.IsEmpty() || b.IsNull()) return TVariantRelationship::vrNotEqual;
  return Relate(a, b);
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return Relate(a, b) == TVariantRelationship::vrEqual;
}

bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }

bool operator<(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return false;
  return Relate(a, b) == TVariantRelationship::vrLessThan;
}

bool operator<=(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return IsOneOf(Relate(a, b), TVariantRelationship::vrLessThan, TVariantRelationship::vrEqual);
}

bool operator>(const Variant& a, const Variant& b) { return b < a; }
bool operator>=(const Variant& a, const Variant& b) { return b <= a; }

}  // namespace kuv
