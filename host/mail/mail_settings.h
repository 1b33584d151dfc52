#pragma once
// Settings of the mail sender, section [MAIL] of "kuvserver.ini" beside the
// program:
//
//   CA_FILE=            a PEM file of the certificates that verify the mail
//                       servers (relative to the program folder); empty or
//                       absent: the system's certificate store
#include <string>

namespace kuv {

struct TMailSettings {
  std::string CaFile;  // full path; empty: the system's store
};

// From "kuvserver.ini" in the program folder (defaults when it is absent).
TMailSettings LoadMailSettings();

}  // namespace kuv
