/*
 * Stops at the first thing missing, the schema folder before the library, and returns silently
 * when both exist. Only their presence is tested, not their content.
 */
#include "host/server_folder_check.h"

#include "host/datasource/system_tables.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"

namespace kuv {

void CheckServerFolder() {
  const std::string folder = ProgramFolder();
  if (!DirectoryExists(SystemTablesFolder()))
    throw Exception("kuvhost: " + folder + " has no schema/ folder: the system tables of the logins, the report "
                    "catalogue and the scheduler are made from it (copy build/release/host/schema there)");
  // The name is appended directly, so the folder must end with its separator.
  if (!FileExists(folder + "quillomar.kuv"))
    throw Exception("kuvhost: " + folder + " has no quillomar.kuv: the interface library of the logins, the "
                    "report catalogue and the scheduler (copy build/release/host/quillomar.kuv there)");
}

}  // namespace kuv
