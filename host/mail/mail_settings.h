#pragma once
// Settings of the mail sender, section [MAIL] of "kuvserver.ini" beside the
// program:
//
//   CA_FILE=            a PEM file of the certificates that verify the mail
//                       servers (relative to the program folder); empty or
//                       absent: the system's certificate store
//   MAX_ERRORS=10       the failed passes after which a message is no longer
//                       tried (until its N_ERROS is set back below it)
#include <cstdint>
#include <string>

namespace kuv {

struct TMailSettings {
  static constexpr int32_t kDefaultMaxErrors = 10;

  std::string CaFile;  // full path; empty: the system's store
  int32_t MaxErrors = kDefaultMaxErrors;
};

// From "kuvserver.ini" in the program folder (defaults when it is absent).
TMailSettings LoadMailSettings();

}  // namespace kuv
