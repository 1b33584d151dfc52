#pragma once
// The text a layout shows for a data item while a report is designed and
// no data is loaded. The value behind it is made once per item, from the
// item's checked type and expression, with one random source per process.
#include <string>

namespace kuv::Reports {

class TMDLayoutItem;

// Text items: "A" as many times as the expression's size, at most 100.
// Integers: a month 1-11 when the expression names "mes", a year 2000-2009
// for "ano", a weekday 1-6 for "semana", else any number below 2^31 - 1;
// floats any such number; dates today; date-times now. Formatted with the
// item's display format when it has one.
std::string SampleDataItemText(TMDLayoutItem& item);

}  // namespace kuv::Reports
