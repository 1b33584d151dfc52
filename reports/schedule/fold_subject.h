#pragma once
// The subject of a scheduled report's e-mail reduced to ASCII: plain
// characters stay, accented Windows-1252 letters lose their accent, and
// everything else (control characters, symbols, letters with no plain
// form such as a c with cedilla) is dropped.
#include <string>

namespace kuv::Reports {

std::string FoldSubject(const std::string& text);

}  // namespace kuv::Reports
