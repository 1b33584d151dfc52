#pragma once
// The platform's variant value: a value tagged with the platform's type code,
// with the platform's conversions (and their error texts) and its operators.
// The constraint-expression language and calculated fields compute with them.
//
// Storage: every ordinal type and Boolean in an int64, Single/Double/Date in
// a double, Currency as an int64 scaled by 10000, texts (varString and
// varOleStr, both Windows-1252 here) of up to 31 bytes inside the value and
// longer ones in a std::string (reading records makes a variant per field,
// and most field texts are short), varUnknown/varDispatch
// as a reference-counted interface, arrays as a one-dimensional vector of
// Variants copied with the value (as the platform copies variant arrays).
#include <concepts>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/interface.h"
#include "platform/values/value_errors.h"

namespace kuv {

using TVarType = uint16_t;
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;

// The name of a type code as the messages show it: "String", "Null",
// "Array Variant"; unknown codes as "$" and four hexadecimal digits.
std::string VarTypeAsText(TVarType type);

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant;
namespace variant_detail {
// One-dimensional array with its low bound; copies deeply.
class ArrayBox {
 public:
  ArrayBox(int32_t low, int32_t high);
  ArrayBox(const ArrayBox& o);
  ArrayBox(ArrayBox&&) noexcept;
  ArrayBox& operator=(const ArrayBox& o);
  ArrayBox& operator=(ArrayBox&&) noexcept;
  ~ArrayBox();
  int32_t Low() const { return low_; }
  int32_t High() const;
  std::vector<Variant>& Items() { return *items_; }
  const std::vector<Variant>& Items() const { return *items_; }

 private:
  int32_t low_;
  std::unique_ptr<std::vector<Variant>> items_;
};

// A text short enough to be kept inside the value, without a heap block.
struct ShortText {
  static constexpr size_t kCapacity = 31;
  explicit ShortText(std::string_view text) : size(static_cast<uint8_t>(text.size())) {
    std::memcpy(bytes, text.data(), text.size());
  }
  std::string_view View() const { return {bytes, size}; }

  char bytes[kCapacity];
  uint8_t size;
};
}  // namespace variant_detail

class Variant {
 public:
  Variant() noexcept = default;  // Empty (the platform's Unassigned)
  Variant(bool value);
  Variant(char c);  // a one-character text, as the platform turns a character into a variant
  // Each integer type keeps its platform type: int8 ShortInt, uint8 Byte,
  // int16 Smallint, uint16 Word, int32 Integer, uint32 LongWord, 64-bit Int64
  // (an unsigned 64-bit value above the Int64 range becomes a Double).
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Variant(T value) : Variant(FromIntegral(value)) {}
  Variant(float value);   // Single
  Variant(double value) : type_(varDouble), data_(value) {}  // Double
  Variant(std::string text);  // String (8-bit, Windows-1252)
  Variant(std::string_view text) : type_(varString), data_(TextData(text)) {}
  Variant(const char* text);  // nullptr gives the empty text
  Variant(IntfPtr<IInterface> intf);  // Unknown
  template <class T>
  Variant(const IntfPtr<T>& intf) : Variant(IntfPtr<IInterface>(intf)) {}

  static Variant Null();
  static Variant Empty();
  static Variant FromDate(double value) { return Variant(varDate, Data(value)); }
  static Variant FromCurrency(int64_t scaled);  // value x 10000
  static Variant FromCurrency(double value);    // rounded to 4 decimals
  static Variant FromOleStr(std::string text);
  static Variant FromDispatch(IntfPtr<IInterface> intf);
  static Variant FromError(int32_t code);
  // VarArrayCreate([low, high], varVariant): every element Empty.
  static Variant CreateArray(int32_t low, int32_t high);
  // VarArrayOf: low bound 0.
  static Variant ArrayOf(std::initializer_list<Variant> items);

  TVarType VarType() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  bool IsArray() const { return (type_ & varArray) != 0; }
  bool IsText() const { return type_ == varString || type_ == varOleStr; }
  bool IsOrdinal() const;  // Smallint, Integer, ShortInt, Byte, Word, LongWord, Int64
  bool IsFloat() const;    // Single, Double, Currency
  bool IsNumeric() const { return IsOrdinal() || IsFloat(); }
  bool IsInterface() const { return type_ == varUnknown || type_ == varDispatch; }

  // VarToStr: Null and Empty give ""; Booleans "True"/"False"; floats by
  // FloatToStr, Currency by CurrToStr, dates by DateTimeToStr, all under the
  // process-wide separators and formats.
  std::string ToString() const;
  // The platform's strict text cast: as ToString but Null raises the cast error.
  std::string ToStringStrict() const;
  // Numbers: Empty gives 0, Null raises "Could not convert variant of type
  // (Null) into type (...)"; floats round half to even; texts are read with
  // the decimal separator; out of range raises the overflow error.
  int32_t ToInt() const;
  int64_t ToInt64() const;
  // Values read from records are mostly doubles, dates and integers: those
  // convert here, inline, and the rest by the general rules.
  double ToDouble() const {
    if (const double* d = std::get_if<double>(&data_)) return *d;
    if (type_ == varInteger) return static_cast<double>(std::get<int64_t>(data_));
    return OtherToDouble();
  }
  int64_t ToCurrency() const;  // value x 10000
  double ToDate() const {  // texts through StrToDateTime
    if (const double* d = std::get_if<double>(&data_)) return *d;
    if (type_ == varInteger) return static_cast<double>(std::get<int64_t>(data_));
    return OtherToDate();
  }
  // Numbers are true when not 0; texts "True"/"False" (any case) or a number.
  bool ToBool() const;
  // Unknown or Dispatch give their interface, Empty gives none; others raise.
  IntfPtr<IInterface> ToInterface() const;
  template <class T>
  IntfPtr<T> Query() const { return Supports<T>(ToInterface().get()); }
  // VarAsType: the value converted to another simple type (Null stays Null).
  Variant AsType(TVarType type) const;

  // Arrays (one dimension). Elements outside the bounds raise
  // "Variant or safe array index out of bounds"; a non-array raises
  // "Variant is not an array".
  int32_t ArrayLowBound() const;
  int32_t ArrayHighBound() const;
  const Variant& GetElement(int32_t index) const;
  void SetElement(int32_t index, Variant value);
  void ArrayRedim(int32_t high);  // keeps the elements that remain

  // The stored value without conversion, for code that has checked VarType:
  // ordinals, Boolean (0/1) and Currency (x 10000); Single, Double and Date;
  // texts, as a view that lives as long as this value is unchanged.
  int64_t RawInt() const { return std::get<int64_t>(data_); }
  double RawDouble() const { return std::get<double>(data_); }
  std::string_view RawText() const {
    if (const auto* text = std::get_if<variant_detail::ShortText>(&data_)) return text->View();
    return std::get<std::string>(data_);
  }

 private:
  using Data = std::variant<std::monostate, int64_t, double, std::string, variant_detail::ShortText, IntfPtr<IInterface>,
                            variant_detail::ArrayBox>;
  Variant(TVarType type, Data data) : type_(type), data_(std::move(data)) {}
  // Short texts are made inside the variant's storage: a text made aside and
  // moved in is written a byte at a time and read back in wide words, which
  // stalls the load on every value a recordset scan makes.
  static Data TextData(std::string_view text) {
    if (text.size() <= variant_detail::ShortText::kCapacity) {
      return Data(std::in_place_type<variant_detail::ShortText>, text);
    }
    return std::string(text);
  }
  static Data TextData(std::string&& text);
  template <class T>
  static Variant FromIntegral(T value) {
    if constexpr (sizeof(T) == 8) {
      if (std::is_unsigned_v<T> && value > static_cast<T>(INT64_MAX)) return Variant(varDouble, static_cast<double>(value));
      return Variant(varInt64, static_cast<int64_t>(value));
    } else if constexpr (sizeof(T) == 4) {
      return Variant(std::is_signed_v<T> ? varInteger : varLongWord, static_cast<int64_t>(value));
    } else if constexpr (sizeof(T) == 2) {
      return Variant(std::is_signed_v<T> ? varSmallint : varWord, static_cast<int64_t>(value));
    } else {
      return Variant(std::is_signed_v<T> ? varShortInt : varByte, static_cast<int64_t>(value));
    }
  }
  double OtherToDouble() const;
  double OtherToDate() const;
  [[noreturn]] void CastError(TVarType to) const;
  const variant_detail::ArrayBox& Array() const;
  size_t Slot(int32_t index) const;  // position of an element, checked against the bounds

  TVarType type_ = varEmpty;
  Data data_;
};

// Arithmetic by the platform's rules:
// - Null on either side gives Null; Empty counts as 0 (or "" beside a text),
//   and Empty with Empty gives Empty.
// - text + text concatenates; a text with a number is read as a number
//   (Double); a text with a date is read as a date (StrToDateTime), so a text
//   that is no date raises the cast error.
// - Integer results widen: Integer -> Int64 -> Double on overflow; smaller
//   ordinal types compute as Integer, LongWord as Int64; Booleans count as
//   -1/0 (Integer).
// - Any Double/Single side gives Double; Currency with Currency or an integer
//   gives Currency, Currency with Double gives Currency; a Date side with a
//   number gives a Date for + and -, Date - Date gives Double.
// - "/" always gives Double: x/0 raises EZeroDivide "Floating point division
//   by zero", 0/0 EInvalidOp "Invalid floating point operation" (as the
//   platform raises; the expression language tests for 0 itself).
// - Interfaces and arrays raise "Invalid variant operation".
Variant operator+(const Variant& a, const Variant& b);
Variant operator-(const Variant& a, const Variant& b);
Variant operator*(const Variant& a, const Variant& b);
Variant operator/(const Variant& a, const Variant& b);
Variant operator-(const Variant& a);
// div and mod: both sides as integers (Int64 when either is Int64, floats
// rounded half to even); 0 on the right raises EDivByZero "Division by zero".
Variant VarDiv(const Variant& a, const Variant& b);
Variant VarMod(const Variant& a, const Variant& b);
// and/or/xor/not: logical on Booleans (a text beside a Boolean, and two
// texts, are read as Booleans), bitwise on integers (floats rounded, Int64
// when either side is); Null gives Null, Empty with Empty gives Empty.
Variant VarAnd(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);
Variant VarXor(const Variant& a, const Variant& b);
Variant VarNot(const Variant& a);

// Comparison by the platform's default ("loose") null rules: Null equals
// Null and nothing else; in ordering Null is below every other value and
// equal to Null, so Null < 1 is true and Null < Null false. Empty compares
// as 0 beside a number and as "" beside a text. Text with text compares
// case-sensitively (AnsiCompareStr); a number or date with a text reads the
// text as a number/date; Booleans compare as -1/0 beside numbers.
// Interfaces and arrays raise "Invalid variant operation".
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool operator==(const Variant& a, const Variant& b);
bool operator!=(const Variant& a, const Variant& b);
bool operator<(const Variant& a, const Variant& b);
bool operator<=(const Variant& a, const Variant& b);
bool operator>(const Variant& a, const Variant& b);
bool operator>=(const Variant& a, const Variant& b);

}  // namespace kuv
