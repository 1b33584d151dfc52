#pragma once
// The named paper sizes of the page list: portrait width and height, and
// the enumeration names the page section writes.
#include <string>

#include "reports/rendering/pages/gm_printer.h"

namespace kuv {

// Portrait width and height in inches; (0, 0) for Custom, which has no row.
TGmExtPoint PaperSizeInches(TGmPaperSize size);
// "A3", "A4", ..., "Custom".
const std::string& PaperSizeName(TGmPaperSize size);
// The size of a name; raises "Invalid paper size: <name>" for an unknown one.
TGmPaperSize PaperSizeOfName(const std::string& name);

}  // namespace kuv
