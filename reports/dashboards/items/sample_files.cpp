/*
 * Resolves sample paths against the program's folder first and the working folder second, and
 * loads the sample universe through a folder storage found that way.
 */
#include "reports/dashboards/items/sample_files.h"

#include <memory>

#include "dimmod/md_meta_storage.h"
#include "dimmod/md_universe.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"

namespace kuv {

std::string SamplePath(const std::string& relative) {
  const std::string besideProgram = ProgramFolder() + relative;
  return FileExists(besideProgram) || DirectoryExists(besideProgram) ? besideProgram : "samples/" + relative;
}

void LoadSampleUniverse(MDModel::TMDUniverse& universe) {
  // Set before the load, which is given only a bare file name.
  universe.MetaStorage = std::make_shared<MDModel::TMDOFolderStorage>(SamplePath("mdmeta"));
  universe.LoadFromFile("quillomar.mdu");
}

}  // namespace kuv
