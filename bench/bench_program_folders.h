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

// Copies the named files of programs (a file in a sub folder named with
// it), those it holds, and every file of its named sub folders into folder.
inline void CopyProgramFiles(const std::string& programs, const std::string& folder,
                             std::initializer_list<const char*> files, std::initializer_list<const char*> subs) {
  for (const std::string file : files) {
    if (!FileExists(programs + file)) continue;
    if (size_t slash = file.rfind('/'); slash != std::string::npos) ForceDirectories(folder + "/" + file.substr(0, slash));
    WriteFileAtomic(folder + "/" + file, ReadFileBytes(programs + file));
  }
  for (const std::string sub : subs) {
    ForceDirectories(folder + "/" + sub);
    for (const std::string& file : ListFiles(programs + sub, "*.*"))
      WriteFileAtomic(folder + "/" + sub + "/" + file, ReadFileBytes(programs + sub + "/" + file));
  }
}

// The sample settings with that many sales, for a host of no server.
inline std::string SampleSalesSettings(int sales) {
  return "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=" + std::to_string(sales) + "\r\n";
}

// The serving hosts' server settings: a free port, and no cap on a user's
// sessions, as each of up to 64 client threads logs in as the same user.
inline constexpr const char* kServeServerSettings = "[SERVER]\r\nPORT=0\r\nMAX_SESSIONS_PER_USER=0\r\n";

// The serve benchmark's host: the sample and system libraries and the
// schema its system tables are made from; settings go before the server's.
inline void WriteServeProgramFolder(const std::string& programs, const std::string& folder,
                                    const std::string& settings) {
  WriteFileAtomic(folder + "/kuvserver.ini", settings + kServeServerSettings);
  CopyProgramFiles(programs, folder, {"quillomar.kuv", "kuvsystem.kuv"}, {"schema"});
}

// The query corpus' host: besides, the sample universe (mdmeta), whose KPI
// groups live in system tables of the schema.
inline void WriteCorpusProgramFolder(const std::string& programs, const std::string& folder) {
  WriteFileAtomic(folder + "/kuvserver.ini", SampleSalesSettings(200));
  CopyProgramFiles(programs, folder, {"quillomar.kuv", "kuvsystem.kuv"}, {"schema", "mdmeta"});
}

// The report scheduler's host: the system library, the sample universe, the
// reports and their logos.
inline void WriteScheduleProgramFolder(const std::string& programs, const std::string& folder) {
  WriteFileAtomic(folder + "/kuvserver.ini", SampleSalesSettings(200));
  CopyProgramFiles(programs, folder, {"quillomar.kuv", "kuvsystem.kuv"}, {"schema", "mdmeta", "reports", "logos"});
}

// The viewlet refresh's host: besides, the reports library's interface library.
inline void WriteViewletProgramFolder(const std::string& programs, const std::string& folder) {
  WriteFileAtomic(folder + "/kuvserver.ini", SampleSalesSettings(200));
  CopyProgramFiles(programs, folder, {"quillomar.kuv", "kuvsystem.kuv", "kuvreports.kuv"},
                   {"schema", "mdmeta", "reports"});
}

// The sales report's host over that many sample sales: the system library,
// the sample universe and the report "vendas_por_uf".
inline void WriteSalesReportProgramFolder(const std::string& programs, const std::string& folder, int sales) {
  WriteFileAtomic(folder + "/kuvserver.ini", SampleSalesSettings(sales));
  CopyProgramFiles(programs, folder, {"quillomar.kuv", "kuvsystem.kuv", "reports/vendas_por_uf.xml"},
                   {"schema", "mdmeta"});
}

// The serving host whose memory is measured: the sample library and the
// security tables' schema only.
inline void WriteServeMemoryProgramFolder(const std::string& programs, const std::string& folder) {
  WriteFileAtomic(folder + "/kuvserver.ini", SampleSalesSettings(200) + "[SERVER]\r\nPORT=0\r\n");
  CopyProgramFiles(programs, folder, {"quillomar.kuv", "schema/kuvsys_seguranca.sql"}, {});
}

// What the report catalogue's serving host adds to its folder: the
// catalogue's table.
inline void WriteCatalogProgramFiles(const std::string& programs, const std::string& folder) {
  CopyProgramFiles(programs, folder, {"schema/catalogo_relatorios.sql"}, {});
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
