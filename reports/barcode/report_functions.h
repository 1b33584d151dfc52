#pragma once
// The expression functions of the reports library, "cbarrainterno" and
// "FormatCardNumber": the library's base function module is registered with
// them. A library registers its module once, so this runs before any other
// registration of it in the library.
namespace kuv {

void StartReportFunctions();

}  // namespace kuv
