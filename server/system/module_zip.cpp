/*
 * Turns a module project into an installation pack. The constructor makes one list of file groups,
 * the fixed table first and the project's resources after it, and that order becomes the order of
 * the pack. Build then fills each group from disk, checks that every file exists, works out the
 * target paths and hands the pairs to WriteModulePack.
 */
#include "server/system/module_zip.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "server/common/log/log_files.h"
#include "server/system/module_pack.h"

namespace kuv {

namespace {

struct TModuleGroup {
  const char* Source;  // with "<Name>" standing for the module's name
  const char* NewExt;
  const char* Target;
};

// A leading "\" in a source is optional, since CollectFiles drops it, and so is the closing "\" of
// these targets, since TargetPath adds it.
constexpr TModuleGroup kModuleGroups[] = {
    {"\\services-kuv\\<Name>.kuv", "", "kuv\\files\\apps\\"},
    {"\\services-kuv\\<Name>.kuv", "", "kuv\\"},
    {"\\routes\\*.lin", "", "kuv\\appmap\\"},
    {"\\views-win32\\*.dpr", ".dll", "kuv\\files\\apps\\"},
    {"\\services-dll\\*.dpr", ".dll", "kuv\\"},
    {"\\MethodExt\\*.dpr", ".MFE", "kuv\\files\\apps\\"},
    {"\\models-db\\<Name>.dbd", "", "kuv\\dbdic\\"},
    {"\\mdmeta\\*.mdo", "", "kuv\\mdmeta"},
    {"\\mdmeta\\*.mdu", "", "kuv\\mdmeta"},
    {"\\models-mdo\\*.mdo", "", "kuv\\mdmeta"},
    {"\\models-mdo\\*.mdu", "", "kuv\\mdmeta"},
    {"\\scheduler\\*.ini", "", "kuv"},
    {"*.mproj", "", "kuv\\modules\\installed"},
};

// Splits at runs of white space, so doubled blanks give no empty words and an empty string gives
// no flags.
std::vector<std::string> SplitFlags(const std::string& flags) {
  std::istringstream words(flags);
  std::vector<std::string> list;
  for (std::string word; words >> word;) list.push_back(word);
  return list;
}

std::string WithBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Every file of folder matching mask, then (when recursive) those of its
// subfolders one level deeper; symbolic links to folders are not followed.
void FindModuleFiles(const std::string& folder, const std::string& mask, std::vector<TMFile>& files, int depth,
                     bool recursive) {
  // The name is appended directly, so folder must end in "/" or be empty.
  for (const std::string& name : ListFiles(folder, mask)) files.push_back({folder + name, depth});
  if (!recursive) return;
  // Listed again with "*", because a folder's name need not match a mask such as *.txt.
  for (const std::string& name : ListFiles(folder, "*", ListKind::FilesAndDirectories)) {
    std::error_code error;
    // symlink_status looks at the link itself, which keeps a link to a parent folder from
    // recursing without end. With the error code, an entry that cannot be examined is skipped
    // instead of throwing.
    if (std::filesystem::symlink_status(folder + name, error).type() == std::filesystem::file_type::directory)
      FindModuleFiles(folder + name + "/", mask, files, depth + 1, true);
  }
}

}  // namespace

bool TMFileStruct::HasFlag(std::string_view flag) const {
  return std::any_of(Flags.begin(), Flags.end(), [&](const std::string& word) { return AnsiSameText(word, flag); });
}

TModuleZip::TModuleZip(const std::string& projectFile, std::string binFolder) : TModuleProject(projectFile) {
  for (const TModuleGroup& group : kModuleGroups) {
    std::string source = group.Source;
    if (size_t at = source.find("<Name>"); at != std::string::npos) source.replace(at, 6, Name());
    // A new extension marks a library group; only those take the bin folder.
    const bool bin = *group.NewExt != '\0';
    files_.push_back({source, group.Target, bin ? binFolder : std::string(), group.NewExt, {}, {}});
  }
  // Has to precede the loop below, which reads the Resources it fills.
  LoadFromFile(projectFile);
  for (const TModuleResource& resource : Resources)
    files_.push_back({resource.Source, resource.Target, {}, {}, SplitFlags(resource.Flags), {}});
}

void TModuleZip::CollectFiles() {
  // A second pass would append every file again, so later builds reuse the first list.
  if (collected_) return;
  collected_ = true;
  const std::string projectFolder = ExtractFilePath(FileName());
  for (TMFileStruct& group : files_) {
    std::string source = LocalPath(group.Source);
    // Makes the source relative to the project folder: "\routes\*.lin" searches routes/ for *.lin,
    // and "*.mproj" searches the project folder itself.
    if (!source.empty() && source[0] == '/') source.erase(0, 1);
    FindModuleFiles(projectFolder + ExtractFilePath(source), ExtractFileName(source), group.Files, 0,
                    group.HasFlag("recursesubdirs"));
    for (TMFile& file : group.Files) {
      // The file found only supplies the name: views-win32/view.dpr with bin folder "bin" becomes
      // bin/view.dpr, then bin/view.dll.
      if (!group.BinFolder.empty())
        file.Path = IncludeTrailingPathDelimiter(group.BinFolder) + ExtractFileName(file.Path);
      if (!group.NewExt.empty()) file.Path = ChangeFileExt(file.Path, group.NewExt);
    }
  }
}

std::string TModuleZip::TargetPath(const TMFileStruct& group, const TMFile& file) const {
  if (group.HasFlag("createallsubdirs")) {
    // Climbs Depth levels back to the search folder. For /p/res/one/two/deep.txt at depth 2 that
    // is /p/res/, and one\two\deep.txt is appended to the target.
    const std::string searchFolder = ParentFolder(ExcludeTrailingPathDelimiter(ExtractFilePath(file.Path)), file.Depth);
    return group.Target + WithBackslashes(file.Path.substr(searchFolder.size()));
  }
  std::string target = group.Target;
  if (target.empty() || target.back() != '\\') target += '\\';
  return target + ExtractFileName(file.Path);
}

void TModuleZip::Build() {
  CollectFiles();
  // Library paths were rewritten after the search and may name nothing. Checking them all first
  // leaves an existing pack untouched when one is missing.
  for (const TMFileStruct& group : files_)
    for (const TMFile& file : group.Files)
      if (!FileExists(file.Path)) throw Exception("File not found " + file.Path);
  pack_file_name_ = ChangeFileExt(FileName(), ".minst");
  std::vector<TModulePackEntry> entries;
  for (const TMFileStruct& group : files_)
    for (const TMFile& file : group.Files) entries.push_back({TargetPath(group, file), file.Path});
  Progress("Comprimindo");
  WriteModulePack(pack_file_name_, entries, [this](const std::string& source) { Progress(source); });
}

void TModuleZip::Progress(const std::string& text) { LogWrite(3, text, "MODULES"); }

}  // namespace kuv
