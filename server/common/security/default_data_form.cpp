/*
 * Chooses the name in the initialiser of a function-local static, so the returned pointer stays
 * valid between calls.
 */
#include "server/common/security/default_data_form.h"

#include <string>

#include "platform/os/files.h"
#include "platform/os/program_path.h"

namespace kuv {

const char* DefaultDataFormName() {
  static const std::string name =
      FileExists(ProgramFolder() + "appmap/STANDARD_WIN32") ? "standard.tdataedit" : "#dataform";
  return name.c_str();
}

}  // namespace kuv
