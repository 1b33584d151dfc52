#pragma once
// A measure's calculation expression as the cube component's fact language
// writes it: parsed with the multidimensional expression parser and printed
// back with null constants as 0, names upper-cased, "null_to_z" calls as
// their bare parenthesised argument and equality as "==", trimmed.
#include <string>
#include <string_view>

namespace kuv::Reports {

std::string RewriteForCube(std::string_view expression);

}  // namespace kuv::Reports
