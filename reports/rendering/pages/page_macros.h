#pragma once
// The macros of page texts: {PAGE} and {NUMPAGES} from the draw info,
// {DATE} as dd/mm/yyyy and {TIME} as hh/mm (the date separator) of now.
#include <string>

#include "reports/rendering/pages/gm_base_object.h"

namespace kuv {

std::string ExpandPageMacros(const std::string& text, const TGmDrawInfo& info);

}  // namespace kuv
