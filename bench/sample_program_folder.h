#pragma once
// Benchmarks only: the program folder of the benchmarks that run report and
// dashboard code in their own process. A scratch folder stands as the
// program's folder (KUV_PROGRAM_PATH) for the process's life, holding copies
// of the samples the build installs beside kuvhost: the benchmark finds them
// wherever it is started, and what the code writes beside its program
// (temporary files, traces, cube files) never lands in the build.
#include <string>

#include "bench/bench_program_folders.h"
#include "platform/os/file_listing.h"
#include "platform/os/scratch_folder_for_tests.h"

namespace kuv::bench {

// The folder, with its trailing '/': made at the first call, removed at exit.
inline const std::string& SampleProgramFolder() {
  static const ScratchProgramFolder folder("program");
  static const std::string path = [] {
    const std::string programs = std::string(PROGRAMS_FOLDER) + "/";
    for (const std::string& library : ListFiles(programs, "*.kuv"))
      WriteFileAtomic(folder / library, ReadFileBytes(programs + library));
    CopyProgramFiles(programs, folder.Path(), {}, {"mdmeta", "reports", "portal", "logos", "appmap"});
    return folder.Path() + "/";
  }();
  return path;
}

// The sample universe's folder in it.
inline std::string SampleUniverseFolder() { return SampleProgramFolder() + "mdmeta"; }

}  // namespace kuv::bench
