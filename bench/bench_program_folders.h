#pragma once
// Benchmarks and the test that checks them: the program folders that the
// benchmarks running kuvhost build from a build's output folder (programs,
// ending in '/'). One place builds them, so the test finds a file a
// benchmark's folder misses before `make bench` does.
#include <initializer_list>
#include <string>

#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "tests/e2e/mdq_corpus.h"

namespace kuv::bench {

// Copies the named files of programs, those it holds, and every file of its
// named sub folders into folder.
inline void CopyProgramFiles(const std::string& programs, const std::string& folder,
                             std::initializer_list<const char*> files, std::initializer_list<const char*> subs) {
  for (const char* file : files)
    if (FileExists(programs + file)) WriteFileAtomic(folder + "/" + file, ReadFileBytes(programs + file));
  for (const std::string sub : subs) {
    ForceDirectories(folder + "/" + sub);
    for (const std::string& file : ListFiles(programs + sub, "*.*"))
      WriteFileAtomic(folder + "/" + sub + "/" + file, ReadFileBytes(programs + sub + "/" + file));
  }
}

// The serve benchmark's server settings: any free port; every thread of a
// row logs in as the one test user, 64 of them beyond the default cap of
// sessions per user, so no cap.
inline constexpr const char* kServeBenchServer = "[SERVER]\r\nPORT=0\r\nMAX_SESSIONS_PER_USER=0\r\n";

// The serve benchmark's host: the sample and system libraries and the
// schema its system tables are made from; settings go before the server's.
inline void WriteServeProgramFolder(const std::string& programs, const std::string& folder,
                                    const std::string& settings) {
  WriteFileAtomic(folder + "/kuvserver.ini", settings + kServeBenchServer);
  CopyProgramFiles(programs, folder, {"quillomar.kuv", "kuvsystem.kuv"}, {"schema"});
}

// The query corpus' host: besides, the sample universe (mdmeta), whose KPI
// groups live in system tables of the schema.
inline void WriteCorpusProgramFolder(const std::string& programs, const std::string& folder) {
  WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n");
  CopyProgramFiles(programs, folder, {"quillomar.kuv", "kuvsystem.kuv"}, {"schema", "mdmeta"});
}

// The shell command running kuvhost (its path) over folder with args, its
// output discarded.
inline std::string HostCommand(const std::string& kuvhost, const std::string& folder, const std::string& args) {
  return "KUV_PROGRAM_PATH=" + folder + "/broker " + kuvhost + " " + args + " > /dev/null 2>&1";
}

// kuvhost's arguments running a case of the query corpus through "mdq.run"
// of the system library (its path) with the test library's (its path).
inline std::string MdqRunArgs(const std::string& kuvsystem, const std::string& testlib, const TCorpusCase& c) {
  return "--lib " + kuvsystem + " --lib " + testlib + " call mdq.run QUERY=" + ShellQuoted(c.Query) + " " + c.Prompts;
}

}  // namespace kuv::bench
