/*
 * Finds extension modules by name: a transaction is reduced to a module name, which then selects
 * among the file names of one folder. TMFEModuleList lists that folder on the first call of Names
 * and keeps the result, so files added later are not seen. PathOf only joins folder and name, and
 * expects a name taken from the listing.
 */
#include "client/methodframe/extensions/mfe_module_list.h"

#include "platform/os/file_listing.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"

namespace kuv {

std::string ModuleNameOfTransaction(std::string_view transaction) {
  const size_t last = transaction.rfind('.');
  if (last == std::string_view::npos) return {};
  std::string name(transaction.substr(0, last));
  for (char& c : name) {
    if (c == '.' || c == '!') c = '_';
  }
  return name;
}

bool FindModules(const std::vector<std::string>& files, std::string_view name, std::vector<std::string>& found) {
  found.clear();
  if (name.empty()) return false;
  const std::string upper = AnsiUpperCase(name);
  for (const std::string& file : files) {
    const std::string upperFile = AnsiUpperCase(file);
    if (upperFile.find(upper + "_") != std::string::npos || upperFile == upper + ".MFE") found.push_back(file);
  }
  return !found.empty();
}

TMFEModuleList::TMFEModuleList(std::string appsFolder) : folder_(std::move(appsFolder)) {
  // PathOf appends the file name directly and needs the slash. An empty folder stays empty, as a
  // lone "/" would mean the root.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

TMFEModuleList& TMFEModuleList::Process() {
  static TMFEModuleList list(ProgramFolder() + "apps/");
  return list;
}

const std::vector<std::string>& TMFEModuleList::Names() {
  // Concurrent first callers wait for a single listing; if it throws, the next call tries again.
  std::call_once(listed_, [this] { names_ = ListFiles(folder_, "*.mfe"); });
  return names_;
}

bool TMFEModuleList::FindModules(std::string_view name, std::vector<std::string>& found) {
  // The qualification is needed because the member of the same name hides the free function.
  return kuv::FindModules(Names(), name, found);
}

std::string TMFEModuleList::PathOf(const std::string& fileName) const { return folder_ + fileName; }

}  // namespace kuv
