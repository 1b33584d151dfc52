#pragma once
// TModuleZip: builds a module's installation pack (".minst", module_pack.h)
// from its project. The files are collected group by group: thirteen fixed
// groups of the module's development folder, then one per resource of the
// project.
//
// | #  | source mask (project folder)  | new ext    | target in the pack    |
// |----|-------------------------------|------------|-----------------------|
// | 1  | services-kuv\<Name>.kuv       |            | kuv\files\apps\       |
// | 2  | services-kuv\<Name>.kuv       |            | kuv\                  |
// | 3  | routes\*.lin                  |            | kuv\appmap\           |
// | 4  | views-win32\*.dpr             | .dll (bin) | kuv\files\apps\       |
// | 5  | services-dll\*.dpr            | .dll (bin) | kuv\                  |
// | 6  | MethodExt\*.dpr               | .MFE (bin) | kuv\files\apps\       |
// | 7  | models-db\<Name>.dbd          |            | kuv\dbdic\            |
// | 8  | mdmeta\*.mdo                  |            | kuv\mdmeta            |
// | 9  | mdmeta\*.mdu                  |            | kuv\mdmeta            |
// | 10 | models-mdo\*.mdo              |            | kuv\mdmeta            |
// | 11 | models-mdo\*.mdu              |            | kuv\mdmeta            |
// | 12 | scheduler\*.ini               |            | kuv                   |
// | 13 | *.mproj                       |            | kuv\modules\installed |
//
// A group's flags (any case): "recursesubdirs" searches subfolders too;
// "createallsubdirs" keeps a file's folders below the search folder in its
// target path. Libraries are found through their project sources (".dpr")
// and packed under the new extension, from the bin folder when one is given.
// Pack paths use "\" separators, as stored.
#include <string>
#include <vector>

#include "server/system/module_project.h"

namespace kuv {

struct TMFile {
  std::string Path;
  int Depth;  // folder levels below the group's search folder
};

struct TMFileStruct {
  std::string Source, Target, BinFolder, NewExt;
  std::vector<std::string> Flags;
  std::vector<TMFile> Files;

  bool HasFlag(std::string_view flag) const;
};

class TModuleZip : public TModuleProject {
 public:
  // Reads the project; binFolder may be empty.
  TModuleZip(const std::string& projectFile, std::string binFolder);

  // Collects the files (once), fails with "File not found " + path for the
  // first that is missing, and writes the pack beside the project.
  void Build();

  const std::vector<TMFileStruct>& Files() const { return files_; }
  const std::string& PackFileName() const { return pack_file_name_; }

 protected:
  // A progress line: "Comprimindo", then each packed file.
  virtual void Progress(const std::string& text);

 private:
  void CollectFiles();
  std::string TargetPath(const TMFileStruct& group, const TMFile& file) const;

  std::vector<TMFileStruct> files_;
  std::string pack_file_name_;
  bool collected_ = false;
};

}  // namespace kuv
