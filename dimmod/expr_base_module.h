#pragma once
// TExprBaseModule: the base functions of the expression language of
// calculated fields and constraints: arithmetic, rounding, dates, nulls,
// numbers in words and check digits of bar codes. Each method library
// registers one instance when it loads (RegisterExprBaseModule).
//
// A call's name is compared exactly, letter case included, with the names in
// the order of the module's table ("year" before "day" before "month"); any
// other name is left to the next module. Results are typed: texts, doubles,
// 32-bit integers (round, ceil, floor, sign, monthyear), 16-bit unsigned
// integers (year, day, month), an 8-bit 0 (null_to_z) and a date (date).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/common/expr/function_modules.h"

namespace kuv {

// The routines of the report model that only the reports library's module
// offers, as "cbarrainterno" and "FormatCardNumber"; a module made without
// them answers neither name.
struct TReportModelFunctions {
  // The internal bar code of product, colour and print texts and two integers.
  std::function<std::string(const std::string& product, const std::string& colour, const std::string& print,
                            int32_t first, int32_t second)>
      BuildInternalBarcode;
  // A stored card number in its display form.
  std::function<std::string(const std::string& cardNumber)> MaskCardNumber;
};

class TExprBaseModule : public TExprFunctionModule {
 public:
  explicit TExprBaseModule(TReportModelFunctions reportFunctions = {});
  bool Call(TExprParser& parser, TExprFunc& node, Variant& value) override;
  // Adds no names.
  void RegisterFunctions(std::vector<std::string>&) override {}

 private:
  bool CallReportFunction(TExprFunc& node, Variant& value);
  TReportModelFunctions report_functions_;
};

// Makes the library's module and hands it to the process-wide manager, once
// per library; later calls do nothing.
void RegisterExprBaseModule(TReportModelFunctions reportFunctions = {});

}  // namespace kuv
