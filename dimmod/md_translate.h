#pragma once
// The translation of expressions into column names of one session.
#include <string>
#include <string_view>

namespace kuv::MDModel {

class TMDSession;

// A column name for an expression, unique in the session: upper case,
// every character but A-Z, 0-9 and "_" as "_", blanks dropped, "F_" before
// a leading digit or "_", "F_" + the CRC of the expression for a name that
// would pass the identifier limit; the same expression (any case) gets the
// same name again.
std::string Translate(TMDSession& session, std::string_view text);
// Translate when the text holds "%", else the text.
std::string TranslateIfPercent(TMDSession& session, std::string_view text);

}  // namespace kuv::MDModel
