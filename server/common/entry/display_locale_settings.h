#pragma once
// The locale in which the host's methods show numbers to a reader (report
// pages in PDF, HTML and native pages), [SERVER] LOCALE of "kuvserver.ini"
// beside the host program; each method library reads it at its first call,
// and kuvhost at its start, so that a bad name stops it there:
//
//   LOCALE=pt_BR   "1.090,56" (the default); C gives "1,090.56"
//
// The locales are the display table's (platform/values/display_locale.h),
// not the machine's. Numbers passed as text inside calls keep ".". An
// unknown name raises "Valor inválido em [SERVER] LOCALE: <text>".
#include "platform/values/display_locale.h"

namespace kuv {

class TCustomIniFile;

inline constexpr const char* kDefaultDisplayLocale = "pt_BR";

TNumberSeparators ReadDisplayLocale(TCustomIniFile& ini);
// Applies the settings file beside the program to the display separators
// (of the library or program this is linked into).
void LoadDisplayLocale();

}  // namespace kuv
