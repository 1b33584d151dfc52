/*
 * Implements the administrative calls that build, install, remove and upgrade modules, keeping the
 * files on disk and the database records in step. Each call checks the ADMIN group before it reads
 * a parameter or touches the data pool. Installing works on disk first and records afterwards;
 * uninstalling reads the recorded paths, deletes those files and drops the records after that
 * succeeds. The module's key, looked up by name, links its main row to its file rows.
 */
#include "server/system/module_methods.h"

#include <filesystem>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/os/temp_files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/entry/method_registry.h"
#include "server/system/host_routines.h"
#include "server/system/module_install.h"
#include "server/system/module_zip.h"
#include "server/system/system_method_frame.h"

namespace kuv {

namespace {

constexpr const char* kModulesDataSource = "quillomar";

void CheckModuleAdmin(IkuvInput* in, const char* method) {
  RequireGroup(in, std::string("MODULE.") + method, kAdminGroup);
}

void CheckPackExists(const std::string& pack) {
  if (!FileExists(pack)) throw Exception(std::string("Módulo \""_w) + pack + std::string("\" não encontrado"_w));
}

// The module's key in KUVSYS_MODULES_INSTALLED, its name compared upper-cased
// on both sides; empty when it is not recorded.
std::string InstalledModuleKey(IkuvCommand& command, const std::string& name) {
  // Upper-casing here and in the SQL lets callers pass the name in any case; ModuleUpgrade passes
  // it already upper-cased.
  command.SetParam("MODULE_NAME", AnsiUpperCase(name));
  command.Run("SELECT KUVSYS_MODULE_INSTALLED FROM KUVSYS_MODULES_INSTALLED WHERE UPPER(NAME) = :MODULE_NAME");
  command.First();
  return command.Eof() ? std::string() : command.FieldText("KUVSYS_MODULE_INSTALLED");
}

// Records the module and its files; a module already recorded gets the new
// properties and file list in place of the old.
void RecordModule(IkuvCommand& command, const TModuleInstall& install) {
  // The key decides between insert and update, so installing the same module again does not add a
  // second row for it.
  std::string key = InstalledModuleKey(command, install.Name());
  command.SetParam("NAME", install.Name());
  command.SetParam("VERSION", install.Version);
  command.SetParam("AUTHOR", install.Author);
  command.SetParam("DESCRIPTION", install.Description);
  if (key.empty()) {
    command.Run(
        "INSERT INTO KUVSYS_MODULES_INSTALLED (VERSION, NAME, AUTHOR, DESCRIPTION)VALUES (:VERSION, :NAME, :AUTHOR, "
        ":DESCRIPTION) #RETURN(KUVSYS_MODULE_INSTALLED);");
    // #RETURN hands back the new row's key as a result row, which has to be fetched because the
    // file rows below refer to it.
    command.First();
    key = command.FieldText("KUVSYS_MODULE_INSTALLED");
  } else {
    // Set once, this value serves both the UPDATE and the DELETE. The old file rows go so that the
    // loop below can write the new list without leftovers from the earlier pack.
    command.SetParam("MODULEID", key);
    command.Run(
        "UPDATE KUVSYS_MODULES_INSTALLED SET VERSION = :VERSION, AUTHOR = :AUTHOR, DESCRIPTION = :DESCRIPTION "
        "WHERE KUVSYS_MODULE_INSTALLED = :MODULEID");
    command.Run("DELETE FROM KUVSYS_MODULE_INSTALLED_FILES WHERE MODULE_INSTALLED = :MODULEID");
  }
  // The paths are stored as extracted, in full, because the uninstall later compares their text
  // with the server folder.
  for (const std::string& file : install.ExtractedFiles()) {
    command.SetParam("MODULEID", key);
    command.SetParam("FILE", file);
    command.Run(
        "INSERT INTO KUVSYS_MODULE_INSTALLED_FILES (MODULE_INSTALLED, FILE_PATH) VALUES (:MODULEID, :FILE)"
        "#RETURN(KUVSYS_MODULE_INSTALLED_FILE);");
  }
}

// A recorded path the uninstall may touch: absolute, normal and below the
// server folder.
bool UnderServerFolder(const std::string& path, const std::string& serverFolder) {
  // With the server folder "/srv/KUV" the base is "/srv/KUV/". "/srv/KUV/a.lin" passes;
  // "/srv/KUV/../x" fails because its normal form is "/srv/x"; "/srv/KUV2/a" fails on the trailing
  // delimiter of the base; and the base alone fails because the path must be longer.
  const std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
  const std::string base = IncludeTrailingPathDelimiter(serverFolder);
  return normal.is_absolute() && normal.string() == path && path.size() > base.size() &&
         path.compare(0, base.size(), base) == 0;
}

// Looks at the link itself and not at its target, so a link whose target is gone still counts as a
// file to delete.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Copies a file, creating the destination's folders and replacing a file
// there; false when it cannot.
bool CopyReplacing(const std::string& from, const std::string& to) {
  // The error codes keep both calls from throwing on file system errors. A failure to create the
  // folders shows up as a failed copy.
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(to).parent_path(), error);
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

// Deletes the module's files after backing them up; when one cannot go, puts
// back every one that went and answers false.
bool DeleteModuleFiles(const std::vector<std::string>& files, const std::string& backup) {
  // The files are absolute, so appending one to the backup folder needs no separator and keeps its
  // whole path: "/srv/KUV/a" and "/srv/KUV/b/a" do not overwrite each other. The copying ends
  // before the first deletion starts.
  for (const std::string& file : files) CopyReplacing(file, backup + file);
  bool deleted = true;
  try {
    // A file that is already gone counts as deleted, so a module with missing files can still be
    // uninstalled. The loop stops at the first file that stays.
    for (const std::string& file : files)
      if (Exists(file) && !DeleteFile(file)) {
        deleted = false;
        break;
      }
  } catch (const std::exception&) {
    deleted = false;
  }
  // Just the files now missing are copied back; those the loop never reached are still in place.
  if (!deleted)
    for (const std::string& file : files)
      if (!Exists(file)) CopyReplacing(backup + file, file);
  return deleted;
}

// A new folder in the private temporary folder for one uninstall's backup.
std::string NewBackupFolder() {
  // The name runs from the day down to the millisecond, giving separate uninstalls separate
  // folders. Mode 0700 limits the folder to its owner.
  std::string folder =
      TempFolder() + "evolve_modules/" + AnsiLowerCase(FormatDateTime("ddmmyyyyhhnnsszzz", Now()));
  ForceDirectories(folder, 0700);
  return folder;
}

}  // namespace

int WorkerZeroPairs(const std::vector<std::string>& args) {
  int pairs = 0;
  // Starts at 1 to pass over the program's name. The bound i + 1 keeps the look-ahead inside the
  // list, also when the list is empty or ends in "-worker".
  for (size_t i = 1; i + 1 < args.size(); ++i)
    if (AnsiSameText(args[i], "-worker") && args[i + 1] == "0") ++pairs;
  return pairs;
}

// Builds the pack from the project file, then answers with the path below the server's modules
// folder, not the one where the pack was built. That is a place from which ModuleInstall can take
// it.
void ModuleCompiler(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  CheckModuleAdmin(in, "Compiler");
  TModuleZip zip(ParamText(in, "FILE_MPROJ"), "");
  zip.Build();
  const std::string modules = IncludeTrailingPathDelimiter(in->ServerFolder()) + "modules/";
  const std::string destination = modules + ExtractFileName(zip.PackFileName());
  DeleteFile(destination);
  ForceDirectories(modules);
  CopyReplacing(zip.PackFileName(), destination);
  out->NewRow();
  out->SetValue("FILE_MINST", destination);
}

void ModuleInstall(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  CheckModuleAdmin(in, "Install");
  const std::string pack = ParamText(in, "FILE_MINST");
  CheckPackExists(pack);
  // The constructor does the whole installation, so an exception from it leaves the database
  // records as they were.
  TModuleInstall install(pack, in->ServerFolder());
  IntfPtr<IkuvCommand> command = context->Command(kModulesDataSource);
  RecordModule(*command, install);
  out->NewRow();
  out->SetValue("INSTALLED", true);
  out->SetValue("MODULE_INSTALLED", install.Name());
}

void ModuleUnInstall(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  CheckModuleAdmin(in, "UnInstall");
  const std::string name = ParamText(in, "MODULE_INSTALLED");
  IntfPtr<IkuvCommand> command = context->Command(kModulesDataSource);
  // An empty name skips the query and ends in the same error as a module that is not recorded.
  const std::string key = name.empty() ? std::string() : InstalledModuleKey(*command, name);
  if (key.empty()) throw Exception(std::string("Módulo não instalado."_w));
  command->SetParam("MODULE_INSTALLED", key);
  command->Run("SELECT FILE_PATH FROM KUVSYS_MODULE_INSTALLED_FILES WHERE MODULE_INSTALLED = :MODULE_INSTALLED");
  const std::string serverFolder = in->ServerFolder();
  std::vector<std::string> files;
  for (command->First(); !command->Eof(); command->Next()) {
    std::string file = command->FieldText("FILE_PATH");
    // A path outside the server folder is passed over: the file stays on disk and does not count
    // as a failure.
    if (UnderServerFolder(file, serverFolder)) files.push_back(std::move(file));
  }
  // The whole list is read before this point, so no query result is still being walked while files
  // disappear.
  const bool uninstalled = DeleteModuleFiles(files, NewBackupFolder());
  if (uninstalled) {
    // The file rows go before the module's row they refer to. When a file could not be deleted
    // both stay, so the module remains listed and can be uninstalled again.
    command->SetParam("MODULE_INSTALLED", key);
    command->Run("DELETE FROM KUVSYS_MODULE_INSTALLED_FILES WHERE MODULE_INSTALLED = :MODULE_INSTALLED");
    command->Run("DELETE FROM KUVSYS_MODULES_INSTALLED WHERE KUVSYS_MODULE_INSTALLED = :MODULE_INSTALLED");
  }
  out->NewRow();
  out->SetValue("UNINSTALLED", uninstalled);
  if (!uninstalled)
    throw Exception(std::string(
        "Não foi possível desinstalar o módulo. Há arquivos em uso, saia do sistema e reinicie o kuvBroker."_w));
}

void ModuleUpgrade(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  CheckModuleAdmin(in, "Upgrade");
  IntfPtr<IkuvCommand> command = context->Command(kModulesDataSource);
  const std::string pack = ParamText(in, "FILE_MINST");
  // Checked before the uninstall, so a wrong path does not cost the user the installed module.
  CheckPackExists(pack);
  const std::string name = AnsiUpperCase(ModuleNameOf(pack));
  // A module that is not recorded skips the uninstall, which would raise for it; the upgrade then
  // acts as a first installation.
  if (!InstalledModuleKey(*command, name).empty()) {
    command->SetParam("MODULE_INSTALLED", name);
    command->Run("#CALL KUVSYSTEM.MODULE.UnInstall(MODULE_INSTALLED=:MODULE_INSTALLED)");
  }
  command->SetParam("FILE_MINST", pack);
  command->Run("#CALL KUVSYSTEM.MODULE.Install(FILE_MINST=:FILE_MINST)");
  // The answer is copied from the row of the inner Install call.
  command->First();
  out->NewRow();
  out->SetValue("INSTALLED", command->Value("INSTALLED"));
  out->SetValue("MODULE_INSTALLED", command->FieldText("MODULE_INSTALLED"));
}

// Runs the delete once for each "-worker 0" pair in the process arguments. With no pair, the
// command is not even requested from the data pool; with a second pair the same statement simply
// runs again.
void ModuleInitialize(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  CheckModuleAdmin(in, "Initialize");
  // Texts in single quotes: in the database's dialect double quotes name columns.
  for (int i = WorkerZeroPairs(ProcessArguments()); i > 0; --i)
    context->Command("QUILLOMAR")
        ->Run("DELETE FROM KUVSYS_KEY_VALUES WHERE NAMESPACE IN ('USERSESSION_LOJAS','USERSESSION_QORBA')");
}

void RegisterModuleMethods() {
  KuvRegisterMethod("MODULE.Compiler", &ModuleCompiler);
  KuvRegisterMethod("MODULE.Install", &ModuleInstall);
  KuvRegisterMethod("MODULE.UnInstall", &ModuleUnInstall);
  KuvRegisterMethod("MODULE.Upgrade", &ModuleUpgrade);
  KuvRegisterMethod("MODULE.Initialize", &ModuleInitialize);
}

}  // namespace kuv
