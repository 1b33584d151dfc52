/*
 * Converts a three-state Boolean to text and back, so that an unset value survives as empty text.
 */
#include "reports/model/md_3bool.h"

#include "platform/text/ansi_case.h"

namespace kuv::Reports {

std::string MD3BoolToText(TMD3Bool value) {
  switch (value) {
    case vlFalse:
      return "False";
    case vlTrue:
      return "True";
    default:
      return {};
  }
}

TMD3Bool TextToMD3Bool(std::string_view text) {
  // The text "TRUE" becomes "vlTRUE" and matches, but "vlTrue" becomes "vlvlTrue" and reads
  // vlNone.
  const std::string name = "vl" + std::string(text);
  if (SameTextAscii(name, "vlFalse")) return vlFalse;
  if (SameTextAscii(name, "vlTrue")) return vlTrue;
  return vlNone;
}

}  // namespace kuv::Reports
