#pragma once
// REPORT_FORMAT of the report methods: a list of format names separated by
// commas ("PDF, raw"), compared without case.
#include <string>
#include <vector>

namespace kuv::Reports {

// The items of the list, upper-cased: split at commas, blanks before an item
// skipped, an item in single or double quotes taken whole (commas included,
// a doubled quote standing for one); empty items are dropped.
std::vector<std::string> ReportFormatItems(const std::string& formats);
// Whether one item of the list is the name, whole ("pdfx" is not "pdf").
bool ReportFormatMatches(const std::string& formats, const std::string& name);

}  // namespace kuv::Reports
