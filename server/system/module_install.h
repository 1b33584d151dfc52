#pragma once
// TModuleInstall: installs a module's pack. It extracts the pack, creates or
// alters the tables of every extracted data dictionary through
// "KUVSYSTEM.DBMETA.AddOrAlterTable" (columns only), and refreshes the update
// set of the application files it put in "files/apps". The project file the
// pack carries (kuv\modules\installed\*.mproj) gives the module's version,
// description and author; the name comes from the pack's file name. All of
// it runs in the constructor; a failure leaves what was done on disk.
#include <string>
#include <vector>

#include "server/system/module_unzip.h"

namespace kuv {

class TModuleInstall : public TModuleUnZip {
 public:
  // serverFolder: the folder of the host's program, whose files/apps holds
  // the update set.
  TModuleInstall(const std::string& packFile, const std::string& serverFolder);

  const std::vector<std::string>& ExtractedFiles() const { return extracted_files_; }
  const std::vector<std::string>& DictionaryFiles() const { return dictionary_files_; }
  const std::vector<std::string>& AppFiles() const { return app_files_; }

 protected:
  void FileExtracted(const std::string& path) override;

 private:
  std::vector<std::string> extracted_files_, dictionary_files_, app_files_;
};

// Creates or alters, in the data source QUILLOMAR, the table of every object
// of the dictionary (read with its includes).
void ApplyDataDictionary(const std::string& dictionaryFile);

}  // namespace kuv
