/*
 * Answers calls to the base functions of the expression language from a table of names and
 * evaluators. Call walks the table, and the entry with the equal name fetches its own arguments by
 * index from the node and returns a typed Variant. A name that is not in the table is tried
 * against the report hooks, and false leaves the call to others. Errors in arguments or results
 * travel out as exceptions.
 */
#include "dimmod/expr_base_module.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "dimmod/check_digits.h"
#include "dimmod/extenso.h"
#include "platform/values/date_time.h"
#include "platform/values/value_errors.h"
#include "server/common/expr/constraint_nodes.h"

namespace kuv {
namespace {

// The number passed to extenso has this much room for its words.
constexpr size_t kExtensoBuffer = 2048;

Variant ValueOf(TExprFunc& call, int k) { return call.BlockAt(k).Evaluate(); }
std::string TextOf(TExprFunc& call, int k) { return call.BlockAt(k).ValueAsString(); }
// The conversion accepts numeric text, so '1' works as a number, and raises for text such as 'x'.
double NumberOf(TExprFunc& call, int k) { return ValueOf(call, k).ToDouble(); }

// An integral value as a 32-bit integer; beyond its range the platform's
// conversion raises its overflow error.
Variant Int32Of(double integral) { return Variant(integral).AsType(varInteger); }

// Halves go to the even neighbour: 2.5 has low 2, which is even, and gives 2; 3.5 has low 3 and
// gives 4; -2.5 has low -3 and gives -2.
double RoundHalfEven(double v) {
  double low = std::floor(v);
  double fraction = v - low;
  // fmod keeps the sign of low, so an odd negative gives -1; comparing with 0 instead of 1 covers
  // both signs.
  return fraction > 0.5 || (fraction == 0.5 && std::fmod(low, 2) != 0) ? low + 1 : low;
}

// The buffer rule of the outside routine: a buffer of spaces ending in a zero
// byte; a length of 0 or more cuts it, a negative one gives all of it.
std::string Extenso(const std::string& number) {
  std::string buffer(kExtensoBuffer, ' ');
  buffer.back() = '\0';
  int32_t length = extenso(number.c_str(), buffer.data(), buffer.size());
  // The sign is tested before the cast, since a negative length would turn into a huge size.
  if (length >= 0) buffer.resize(static_cast<size_t>(length));
  return buffer;
}

enum class TDatePart { Year, Month, Day };
Variant DatePart(TExprFunc& call, TDatePart part) {
  int year = 0, month = 0, day = 0;
  DecodeDate(NumberOf(call, 0), year, month, day);
  int value = part == TDatePart::Year ? year : part == TDatePart::Month ? month : day;
  return Variant(static_cast<uint16_t>(value));
}

// Evaluate is a plain function pointer, so the lambdas in the table must not capture anything.
struct TBaseFunction {
  std::string_view Name;
  Variant (*Evaluate)(TExprFunc& call);
};

// In the order the names are tested.
constexpr TBaseFunction kFunctions[] = {
    {"calculadigitobarra",
     [](TExprFunc& c) {
       std::string text = TextOf(c, 0);
       return Variant(text + TableCheckDigit(text));
     }},
    {"extenso", [](TExprFunc& c) { return Variant(Extenso(TextOf(c, 0))); }},
    {"codean",
     [](TExprFunc& c) {
       std::string text = ValueOf(c, 0).ToString();
       return Variant(text + EanCheckDigit(text));
     }},
    {"abs", [](TExprFunc& c) { return Variant(std::fabs(NumberOf(c, 0))); }},
    {"div", [](TExprFunc& c) { return VarDiv(ValueOf(c, 0), ValueOf(c, 1)); }},
    {"mod", [](TExprFunc& c) { return VarMod(ValueOf(c, 0), ValueOf(c, 1)); }},
    {"round", [](TExprFunc& c) { return Int32Of(RoundHalfEven(NumberOf(c, 0))); }},
    {"ceil", [](TExprFunc& c) { return Int32Of(std::ceil(NumberOf(c, 0))); }},
    {"floor", [](TExprFunc& c) { return Int32Of(std::floor(NumberOf(c, 0))); }},
    {"max_num",
     [](TExprFunc& c) {
       double a = NumberOf(c, 0), b = NumberOf(c, 1);
       // Both arguments are doubles by now, so the result is a double even for two integers.
       return Variant(a > b ? a : b);
     }},
    {"min_num",
     [](TExprFunc& c) {
       double a = NumberOf(c, 0), b = NumberOf(c, 1);
       return Variant(a < b ? a : b);
     }},
    {"sign", [](TExprFunc& c) { return Variant(static_cast<int32_t>(NumberOf(c, 0) >= 0 ? 1 : -1)); }},
    {"sqrt",
     [](TExprFunc& c) {
       double v = NumberOf(c, 0);
       // Tested first because std::sqrt would give a NaN here instead of raising.
       if (v < 0) throw EInvalidOp("Invalid floating point operation");
       return Variant(std::sqrt(v));
     }},
    {"pow",  // in single precision, then widened
     [](TExprFunc& c) {
       // Narrowing both arguments fixes the precision of the result: pow(2, 0.5) gives
       // 1.41421353816986, and widening it later restores no digits.
       float base = static_cast<float>(NumberOf(c, 0)), exponent = static_cast<float>(NumberOf(c, 1));
       return Variant(static_cast<double>(powf(base, exponent)));
     }},
    {"null_to_z",
     [](TExprFunc& c) { return TextOf(c, 0).empty() ? Variant(static_cast<uint8_t>(0)) : ValueOf(c, 0); }},
    {"year", [](TExprFunc& c) { return DatePart(c, TDatePart::Year); }},
    {"day", [](TExprFunc& c) { return DatePart(c, TDatePart::Day); }},
    {"month", [](TExprFunc& c) { return DatePart(c, TDatePart::Month); }},
    {"date", [](TExprFunc&) { return Variant::FromDate(Date()); }},
    {"monthyear",
     [](TExprFunc&) {
       int year = 0, month = 0, day = 0;
       DecodeDate(Date(), year, month, day);
       // February 2026 gives 2026 * 100 + 2 = 202602.
       return Variant(static_cast<int32_t>(year * 100 + month));
     }},
};

}  // namespace

TExprBaseModule::TExprBaseModule(TReportModelFunctions reportFunctions)
    : report_functions_(std::move(reportFunctions)) {
  SetName("base");
}

bool TExprBaseModule::Call(TExprParser&, TExprFunc& node, Variant& value) {
  const std::string name = node.Name();
  for (const TBaseFunction& f : kFunctions)
    if (f.Name == name) {
      // Assigned only after the evaluation succeeds, so value keeps its old content when an
      // argument raises.
      value = f.Evaluate(node);
      return true;
    }
  return CallReportFunction(node, value);
}

bool TExprBaseModule::CallReportFunction(TExprFunc& node, Variant& value) {
  const std::string name = node.Name();
  // The hook is tested along with the name: without one the call is declined, whereas invoking an
  // empty std::function would throw.
  if (name == "cbarrainterno" && report_functions_.BuildInternalBarcode) {
    value = report_functions_.BuildInternalBarcode(TextOf(node, 0), TextOf(node, 1), TextOf(node, 2),
                                                   ValueOf(node, 3).ToInt(), ValueOf(node, 4).ToInt());
    return true;
  }
  if (name == "FormatCardNumber" && report_functions_.MaskCardNumber) {
    value = report_functions_.MaskCardNumber(TextOf(node, 0));
    return true;
  }
  return false;
}

void RegisterExprBaseModule(TReportModelFunctions reportFunctions) {
  // The first call's hooks are the ones kept. If making or registering the module throws, the flag
  // stays unset and the next call tries again.
  static std::once_flag registered;
  std::call_once(registered, [&] {
    ExprFunctionModules().RegisterModule(std::make_unique<TExprBaseModule>(std::move(reportFunctions)));
  });
}

}  // namespace kuv
