/*
 * Builds an update set: a folder of files with a ".upd" ini file beside each, holding its
 * checksum, age, version and dependencies. Given a source and a target folder, a run first makes
 * ".diff" deltas from the target's files to the source's, then moves the source into the target,
 * and last refreshes the metadata there; otherwise only the metadata pass runs. The order matters,
 * since the move overwrites the old files the deltas are made from. Worker threads share one
 * process-wide queue, which a pass fills before they start.
 */
#include "server/system/update_set_maker.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/os/file_listing.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/text_lines.h"
#include "server/common/loader/delta_file.h"
#include "server/common/loader/file_stamp.h"
#include "server/common/loader/stream_diff.h"
#include "server/common/log/log_files.h"
#include "server/system/image_imports.h"

namespace kuv {

namespace {

constexpr int64_t kMinDeltaSource = 512000;
constexpr const char* kUpdAttributes = "Attributes";

// The work queue of a pass and the files the delta pass created; a worker
// takes from the end of the queue.
struct TUpdateQueue {
  // Guards both lists while workers run; the passes use them without it before the workers start
  // and after they are joined.
  std::mutex Lock;
  std::vector<std::string> Pending;
  std::vector<std::string> NewFiles;

  // An empty text means the queue is empty, so an empty path must not be queued.
  std::string NextFile() {
    std::lock_guard guard(Lock);
    if (Pending.empty()) return {};
    std::string last = std::move(Pending.back());
    Pending.pop_back();
    return last;
  }
  void AddNewFile(const std::string& path) {
    std::lock_guard guard(Lock);
    NewFiles.push_back(path);
  }
};

TUpdateQueue& Queue() {
  static TUpdateQueue queue;
  return queue;
}

// Runs of the maker in one process take turns: they share the queue.
std::mutex& RunLock() {
  static std::mutex lock;
  return lock;
}

// Checksums are stored as signed numbers: 0xFFFFFFFF is written as "-1", and the cast back to
// uint32_t restores it.
std::string Signed(uint32_t checksum) { return std::to_string(static_cast<int32_t>(checksum)); }

// A missing key and a text that is no number both give 0. Fractions are rounded down: "12.7" gives
// 12.
int64_t IniInt(TMemIniFile& ini, const std::string& section, const std::string& key) {
  try {
    return static_cast<int64_t>(std::floor(std::stod(ini.ReadString(section, key, "0"))));
  } catch (const std::exception&) {
    return 0;
  }
}

int64_t FileAge(const std::string& path) { return std::max<int64_t>(FileDosDateTime(path), 0); }

// One worker per processor over the queue; each runs handle for every entry
// until the queue is empty. A worker's failure ends that worker only.
void RunWorkers(unsigned requested, const std::function<void(const std::string&)>& handle,
                const std::function<bool()>& start = {}) {
  unsigned count = requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < count; ++i)
    workers.emplace_back([&] {
      try {
        if (start && !start()) return;
        for (std::string next = Queue().NextFile(); !next.empty(); next = Queue().NextFile()) handle(next);
      } catch (const std::exception& error) {
        // Caught here because an exception leaving a thread function ends the process. The entry
        // being handled is not queued again; the other workers go on with the rest.
        LogWrite(1, error.what(), "KUVUPD");
      }
    });
  for (std::thread& worker : workers) worker.join();
}

// Only the path's extension is put in upper case, so the list must be given in upper case, with
// the dot.
bool HasExtension(const std::string& path, std::initializer_list<const char*> extensions) {
  std::string ext = AnsiUpperCase(ExtractFileExt(path));
  return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; });
}

// Collects files as paths relative to folder, with "/" between the parts. A folder whose name
// starts with "_" is left out with all it holds; a file such as "_version.ini" is listed.
void ListBelow(const std::string& folder, const std::string& relative, std::vector<std::string>& files) {
  for (const std::string& name : kuv::ListFiles(folder + relative, "*", ListKind::FilesAndDirectories)) {
    std::string path = relative + name;
    if (std::filesystem::is_directory(folder + path)) {
      if (name[0] != '_') ListBelow(folder, path + "/", files);
    } else {
      files.push_back(path);
    }
  }
}

// The base checksum and delta of one file of the two-folder run.
void MakeDelta(const std::string& source, const std::string& target, const std::string& relative) {
  const std::string src = source + relative, dst = target + relative;
  if (FileSize(src) < kMinDeltaSource) return;
  uint32_t base;
  {
    TMemIniFile published(dst + ".upd");
    // The recorded checksum is used only while the recorded age is that of the file; otherwise it
    // is computed again.
    base = IniInt(published, kUpdAttributes, "Age") == FileAge(dst)
               ? static_cast<uint32_t>(IniInt(published, kUpdAttributes, "CheckSum"))
               : FileChecksumOrZero(dst);
  }
  // Asked before UpdateFile creates the file. The source was listed before this pass, so a new
  // file must be added to the list or MovePass would leave it behind.
  if (!FileExists(src + ".upd")) Queue().AddNewFile(relative + ".upd");
  TMemIniFile upd(src + ".upd");
  const uint32_t next = FileChecksumOrZero(src);
  upd.WriteString(kUpdAttributes, "CheckSum", Signed(next));
  upd.WriteString(kUpdAttributes, "Age", std::to_string(FileAge(src)));
  const std::string delta = src + ".diff";
  const std::string deltaName = ExtractFileName(delta);
  // An entry maps the checksum of the version a delta starts from to the delta's file name.
  auto record = [&](uint32_t baseOfDelta) {
    // An older entry naming the same delta file no longer fits it.
    for (const std::string& key : upd.ReadSection("Diff_Files"))
      if (upd.ReadString("Diff_Files", key, "") == deltaName) upd.DeleteKey("Diff_Files", key);
    upd.WriteString("Diff_Files", Signed(baseOfDelta), deltaName);
  };
  // Same content on both sides: a delta already published still leads to it, so its entry is
  // carried into the new ".upd", which MovePass copies over the target's.
  if (next == base) {
    if (FileExists(dst + ".diff")) {
      TFileStream published(dst + ".diff", FileMode::OpenRead);
      uint32_t baseOfDelta = 0;
      if (ReadDeltaFileHeader(published, next)) {
        published.SetPosition(8);
        published.ReadBuffer(&baseOfDelta, 4);  // little-endian on every target we build for
        record(baseOfDelta);
      }
    }
  } else {
    // Must be asked before FileMode::Create makes the file. A delta that was there is already in
    // the list, and a second entry would find it already moved.
    const bool existed = FileExists(delta);
    int64_t deltaSize;
    {
      TFileStream out(delta, FileMode::Create);
      WriteDeltaFileHeader(out, base, next);
      TFileStream newFile(src, FileMode::OpenRead), oldFile(dst, FileMode::OpenRead);
      MakeStreamDiff(newFile, oldFile, out, {}, 10);
      deltaSize = out.GetSize();
    }
    // A delta larger than the file itself saves nothing, so it is deleted and not recorded; one of
    // equal size is kept.
    if (deltaSize > FileSize(src)) {
      DeleteFile(delta);
    } else {
      if (!existed) Queue().AddNewFile(relative + ".diff");
      record(base);
    }
  }
  upd.UpdateFile();
}

// The names of sysmodules.txt, never recorded as dependencies.
using TSystemModules = std::set<std::string, bool (*)(const std::string&, const std::string&)>;

// Orders names without regard to case, so "KERNEL32.dll" and "kernel32.DLL" are one entry in a
// set.
bool CaseLess(const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; }

TSystemModules LoadSystemModules(const std::string& path) {
  TSystemModules names(CaseLess);
  TFileStream file(path, FileMode::OpenRead);  // raises when missing
  std::string text(static_cast<size_t>(file.GetSize()), '\0');
  file.ReadBuffer(text.data(), file.GetSize());
  for (std::string& line : SplitLines(text)) names.insert(std::move(line));
  return names;
}

// The imports of the images read in one metadata pass, shared by its workers.
class TImageImportCache {
 public:
  std::vector<std::string> Imports(const std::string& path) {
    {
      std::lock_guard guard(lock_);
      auto known = images_.find(path);
      if (known != images_.end()) return known->second;
    }
    // Read without the lock, so a slow file does not hold up the other workers. Two may read the
    // same image; emplace then keeps the first result.
    std::vector<std::string> imports = ReadImageImportsOfFile(path);
    std::lock_guard guard(lock_);
    return images_.emplace(path, std::move(imports)).first->second;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::vector<std::string>> images_;
};

// What the dependency walk of one file reads.
struct TDependencySources {
  // References only: the objects must stay alive until the workers of MetadataPass are joined.
  // Folder must end with a delimiter, because paths are appended to it.
  const std::string& Folder;
  const TSystemModules& System;
  TImageImportCache& Images;
};

void CollectDependencies(const TDependencySources& sources, const std::string& module, std::set<std::string>& deps);

// Adds a dependency (relative to the set) once, then its own dependencies.
void AddDependency(const TDependencySources& sources, const std::string& module, const std::string& relative,
                   std::set<std::string>& deps) {
  // insert tells whether the path is new, which ends the walk on cycles: when a.dll and b.dll
  // import each other, the second visit to b.dll adds nothing and stops.
  if (deps.insert(relative).second && relative != module) CollectDependencies(sources, relative, deps);
}

// A library of the image's import table counts when a file of its name (any
// case) lies in the module's folder and it is not a system module.
void CollectImports(const TDependencySources& sources, const std::string& module, std::set<std::string>& deps) {
  const std::string moduleFolder = ExtractFilePath(module);
  for (const std::string& library : sources.Images.Imports(sources.Folder + module)) {
    // The name is used as a file mask below, so one with a wildcard or a separator is skipped.
    if (sources.System.count(library) != 0 || library.find_first_of("/\\*?") != std::string::npos) continue;
    for (const std::string& name : kuv::ListFiles(sources.Folder + moduleFolder, library))
      if (AnsiSameText(name, library)) {
        AddDependency(sources, module, moduleFolder + name, deps);
        break;
      }
  }
}

// Dependencies named in the module's "soft_dependencies": a path or mask
// relative to its folder; every file a mask matches counts.
void CollectSoftDependencies(const TDependencySources& sources, const std::string& module,
                             std::set<std::string>& deps) {
  const std::string& folder = sources.Folder;
  if (!FileExists(folder + module + ".upd")) return;
  TMemIniFile upd(folder + module + ".upd");
  const std::string moduleFolder = ExtractFilePath(module);
  for (const std::string& line : upd.ReadSectionValues("soft_dependencies")) {
    size_t equals = line.find('=');
    std::string named = equals == std::string::npos ? line : line.substr(equals + 1);
    if (!named.empty() && (named[0] == '\\' || named[0] == '/')) named.erase(0, 1);
    std::replace(named.begin(), named.end(), '\\', '/');
    // Any ".." in the text drops the entry, so a dependency's path stays below the module's
    // folder.
    if (named.empty() || named.find("..") != std::string::npos) continue;
    std::vector<std::string> found;
    // Without "*" the name is taken as it is, and the file need not exist.
    if (named.find('*') == std::string::npos) {
      found.push_back(named);
    } else {
      const std::string maskFolder = ExtractFilePath(named);
      for (const std::string& name : kuv::ListFiles(folder + moduleFolder + maskFolder, ExtractFileName(named)))
        found.push_back(maskFolder + name);
    }
    for (const std::string& dep : found)
      if (sources.System.count(ExtractFileName(dep)) == 0) AddDependency(sources, module, moduleFolder + dep, deps);
  }
}

void CollectDependencies(const TDependencySources& sources, const std::string& module, std::set<std::string>& deps) {
  if (HasExtension(module, {".EXE", ".DLL", ".MFE"})) CollectImports(sources, module, deps);
  CollectSoftDependencies(sources, module, deps);
}

// The metadata of one file of the set.
void RefreshMetadata(const TDependencySources& sources, const std::string& relative) {
  const std::string& folder = sources.Folder;
  const std::string file = folder + relative;
  TMemIniFile upd(file + ".upd");
  const int64_t age = FileAge(file);
  // The checksum is computed anew only when the recorded age differs from the file's.
  if (IniInt(upd, kUpdAttributes, "Age") != age) {
    upd.WriteString(kUpdAttributes, "CheckSum", Signed(FileChecksumOrZero(file)));
    upd.WriteString(kUpdAttributes, "Age", std::to_string(age));
  }
  upd.WriteString(kUpdAttributes, "GlobalVersion", std::to_string(UpdateSetVersion()));
  if (HasExtension(relative, {".KUVPACK"})) upd.WriteString(kUpdAttributes, "IsPack", "1");
  // Written before the walk, which opens this same ".upd" for its soft dependencies.
  upd.UpdateFile();
  std::set<std::string> deps;
  CollectDependencies(sources, relative, deps);
  if (deps.empty()) return;
  TMemIniFile again(file + ".upd");
  again.EraseSection("hard_dependencies");
  for (const std::string& dep : deps) {
    const std::string depPath = folder + dep;
    // Each dependency path begins with the folder of the file, as the walk only appends to it; for
    // "apps/x.exe" the path "apps/lib/y.dll" gives the key "lib/y.dll".
    const std::string key = dep.substr(ExtractFilePath(relative).size());
    if (IniInt(again, "hard_dependencies_age", key) != FileAge(depPath))
      again.WriteString("hard_dependencies", key, Signed(FileChecksumOrZero(depPath)));
  }
  again.UpdateFile();
}

}  // namespace

// Drawn once per process, from 0 to 2147483646, so _version.ini and the ".upd" files of the
// metadata pass carry the same GlobalVersion. Workers call this too; the initialization of a local
// static is thread-safe.
int32_t UpdateSetVersion() {
  static const int32_t version = [] {
    std::mt19937 generator(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int32_t>(0, 2147483646)(generator);
  }();
  return version;
}

// 0 stands for a file that cannot be read, so one such file does not end the worker that handles
// it.
uint32_t FileChecksumOrZero(const std::string& path) {
  try {
    return FileChecksum(path);
  } catch (const std::exception&) {
    return 0;
  }
}

// The option may stand anywhere: "-worker 4 a b" and "a -worker 4 b" both give 4 workers, source a
// and target b. Paths after the second are ignored, and the last of several counts wins.
TMakerArguments ParseMakerArguments(const std::vector<std::string>& args) {
  TMakerArguments parsed;
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!AnsiSameText(args[i], "-worker")) {
      paths.push_back(args[i]);
      continue;
    }
    unsigned count = 0;
    const std::string number = i + 1 < args.size() ? args[++i] : std::string();
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), count);
    // The whole text must be a number: "4x" stops before its end and is refused, as is a missing
    // count, which arrives empty.
    if (error != std::errc() || end != number.data() + number.size() || count < 1 || count > 1024)
      throw Exception("-worker: a count from 1 to 1024, not \"" + number + "\"");
    parsed.Workers = count;
  }
  parsed.Source = paths.size() > 0 ? paths[0] : std::string();
  parsed.Target = paths.size() > 1 ? paths[1] : std::string();
  return parsed;
}

void TMKUPD::ListFiles(const std::string& folder, std::vector<std::string>& files) {
  files.clear();
  ListBelow(folder, "", files);
}

void TMKUPD::Log(const std::string& text) { std::cout << text << '\n'; }

// Flushed because text without a line end could otherwise stay in the buffer and show no progress.
void TMKUPD::LogText(const std::string& text) { std::cout << text << std::flush; }

void TMKUPD::GetPaths(std::string& programPath, std::string& sourceArg, std::string& targetArg) {
  programPath = ProgramPath();
  const std::vector<std::string> args = ProcessArguments();
  TMakerArguments parsed = ParseMakerArguments(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
  sourceArg = parsed.Source;
  targetArg = parsed.Target;
  workers_ = parsed.Workers;
}

// The run's own failures go to its log as well as to the person running it.
void TMKUPD::ReportError(const std::string& text) {
  LogWrite(1, text, "KUVUPD");
  std::cerr << text << '\n';
}

// Answers false when a pass raised or when MetadataPass set failed_ itself. failed_ is reset
// first, so an earlier failure does not count against a new run.
bool TMKUPD::Run() {
  failed_ = false;
  try {
    // Held through all passes, since each of them refills the shared queue.
    std::lock_guard guard(RunLock());
    RunLocked();
  } catch (const std::exception& error) {
    ReportError(std::string("Erro: ") + error.what() + " em " + ExtractFileName(program_path_));
    failed_ = true;
  }
  return !failed_;
}

void TMKUPD::RunLocked() {
  auto started = std::chrono::steady_clock::now();
  GetPaths(program_path_, source_arg_, target_arg_);
  Log("OS NT");
  source_folder_ = target_folder_ = ExtractFilePath(program_path_);
  const bool twoFolders = !source_arg_.empty() && !target_arg_.empty();
  if (twoFolders) {
    source_folder_ = std::filesystem::absolute(source_arg_).string();
    target_folder_ = std::filesystem::absolute(target_arg_).string();
  }
  source_folder_ = IncludeTrailingPathDelimiter(source_folder_);
  target_folder_ = IncludeTrailingPathDelimiter(target_folder_);
  {
    TMemIniFile version(target_folder_ + "_version.ini");
    version.WriteString(kUpdAttributes, "GlobalVersion", std::to_string(UpdateSetVersion()));
    version.UpdateFile();
  }
  if (twoFolders) {
    DeltaPass();
    MovePass();
  }
  Log("Updating files metadata:");
  if (target_arg_.empty()) target_folder_ = source_folder_;
  MetadataPass();
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  LogWrite(3, "Time:" + std::to_string(elapsed.count()), "KUVUPD");
}

void TMKUPD::DeltaPass() {
  Log("Making diff files:");
  ListFiles(source_folder_, files_);
  TUpdateQueue& queue = Queue();
  queue.NewFiles.clear();
  queue.Pending.clear();
  // A delta needs an older file in the target; files new to the set are only moved.
  for (const std::string& path : files_)
    if (FileExists(target_folder_ + path) && !HasExtension(path, {".UPD", ".DIFF"})) queue.Pending.push_back(path);
  RunWorkers(workers_, [&](const std::string& path) {
    MakeDelta(source_folder_, target_folder_, path);
    LogText(".");
  });
  files_.insert(files_.end(), queue.NewFiles.begin(), queue.NewFiles.end());
  Log("");
}

void TMKUPD::MovePass() {
  Log("Moving files to " + target_folder_ + "...");
  Queue().Pending = files_;
  RunWorkers(workers_, [&](const std::string& path) {
    const std::string from = source_folder_ + path, to = target_folder_ + path;
    std::error_code error;
    ForceDirectories(ExtractFilePath(to));
    // With error_code a failed copy does not raise: the file stays in the source, is logged, and
    // the worker goes on. Copy and delete also work between file systems, where a rename fails.
    if (std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error))
      DeleteFile(from);
    else
      Log("Error copying file:" + from + " -> " + to);
    LogText(".");
  });
  Log("");
}

void TMKUPD::MetadataPass() {
  // Listed again after the move, so it also covers files that were already in the target.
  ListFiles(target_folder_, files_);
  std::vector<std::string>& pending = Queue().Pending;
  pending.clear();
  for (const std::string& path : files_)
    if (!HasExtension(path, {".UPD", ".MTC"})) pending.push_back(path);
  // Without sysmodules.txt no worker touches a file; the queue is emptied.
  TSystemModules system(CaseLess);
  try {
    system = LoadSystemModules(target_folder_ + "sysmodules.txt");
  } catch (const std::exception&) {
    // Ends the pass before a ".upd" is touched and leaves the queue empty. No exception is raised,
    // so failed_ carries the result to Run.
    pending.clear();
    ReportError("Erro carregando sysmodules.txt");
    failed_ = true;
    return;
  }
  // Lives for one pass only, so a later run reads changed images again.
  TImageImportCache images;
  const TDependencySources sources{target_folder_, system, images};
  RunWorkers(workers_, [&](const std::string& path) {
    RefreshMetadata(sources, path);
    LogText(".");
  });
  Log("");
}

void TModuleUPD::ListFiles(const std::string&, std::vector<std::string>& files) { files = app_files_; }

// Empty arguments make a run do the metadata pass only, over the folder of programPath: server
// folder "/srv" gives "/srv/files/apps/".
void TModuleUPD::GetPaths(std::string& programPath, std::string& sourceArg, std::string& targetArg) {
  programPath = IncludeTrailingPathDelimiter(server_folder_) + "files/apps/" + ExtractFileName(ProgramPath());
  sourceArg.clear();
  targetArg.clear();
}

void TModuleUPD::ReportError(const std::string& text) { LogWrite(1, text, "KUVUPD"); }

}  // namespace kuv
