#pragma once
// Extension modules of method frames: the ".mfe" files of the local apps
// folder, listed once per process. Only a listed file is ever loaded, by
// the name the listing gave; names from transactions or customisations
// only select among listed files and never become paths.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kuv {

// The module name of a transaction: the name up to (not including) its
// last ".", with every "." and "!" made "_" ("a.b!x.c" gives "a_b_x"). A
// name without a "." has no module name (empty).
std::string ModuleNameOfTransaction(std::string_view transaction);

// The files among files whose upper-cased name contains the upper-cased name
// followed by "_", or equals it followed by ".MFE"; true when any. An empty
// name finds none.
bool FindModules(const std::vector<std::string>& files, std::string_view name, std::vector<std::string>& found);

class TMFEModuleList {
 public:
  // The folder the modules are listed from and loaded from.
  explicit TMFEModuleList(std::string appsFolder);
  // The process's list: the program folder's "apps" folder.
  static TMFEModuleList& Process();

  // The "*.mfe" files of the folder, sorted; listed on first use only.
  const std::vector<std::string>& Names();
  bool FindModules(std::string_view name, std::vector<std::string>& found);
  // The full path of a listed file.
  std::string PathOf(const std::string& fileName) const;

 private:
  std::string folder_;
  std::once_flag listed_;
  std::vector<std::string> names_;
};

}  // namespace kuv
