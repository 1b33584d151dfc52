#pragma once
// The end-to-end tests' kuvhost: a program folder of the test's own, the
// host run as a process in it, and the system library with its interface
// library beside the program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/stream.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/runtime_folder.h"
#include "platform/os/temp_files.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"

namespace kuv {

struct HostRun {
  int code = -1;
  std::string out, err;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class KuvHost : public ::testing::Test {
 protected:
  // A program folder of the test's own: its settings keep the sample small,
  // and the sample interface library stands beside the program.
  void SetUp() override {
    folder_ = NewProgramFolder();
    WriteFileAtomic(folder_ + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n");
    WriteFileAtomic(folder_ + "/quillomar.kuv", ReadFileBytes(SAMPLE_LIBRARY_PATH));
  }

  // The test's folders go with it unless it failed (then they are kept to
  // look at); the host's temporary and runtime folders for the installation
  // always go.
  void TearDown() override {
    std::filesystem::remove_all(TempFolderOf(folder_));
    std::filesystem::remove_all(RuntimeFolderOf(folder_));
    if (!HasFailure()) std::filesystem::remove_all(scratch_);
  }

  // A fresh folder under /tmp that TearDown removes.
  std::string NewScratchFolder() {
    char tmpl[] = "/tmp/kuv-e2e-XXXXXX";
    scratch_ = mkdtemp(tmpl);
    return scratch_;
  }
  virtual std::string NewProgramFolder() { return NewScratchFolder(); }

  // The system tables' schema files beside the program, as installed.
  void InstallSchema() {
    ASSERT_TRUE(ForceDirectories(folder_ + "/schema"));
    for (const std::string& file : ListFiles(SCHEMA_FOLDER, "*.sql"))
      WriteFileAtomic(folder_ + "/schema/" + file, ReadFileBytes(std::string(SCHEMA_FOLDER) + "/" + file));
  }

  // Runs kuvhost with its program folder (and so its trace folder) in the
  // test's own folder, as an operator runs it: without the font rules a
  // test that draws pictures pins for itself.
  HostRun Host(const std::string& args) {
    const std::string outputs = OutputFolder();
    std::string cmd = "env -u FONTCONFIG_FILE KUV_PROGRAM_PATH=" + folder_ + "/broker " +
                      (leak_check_ ? "" : kNoLeakCheck) + KUVHOST_PATH + " " + args + " >" + outputs + "/out 2>" +
                      outputs + "/err";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(outputs + "/out"), Slurp(outputs + "/err")};
  }
  // Where a run's standard output and error are kept.
  virtual std::string OutputFolder() const { return folder_; }
  HostRun Test(const std::string& args) { return Host(std::string("--lib ") + TESTLIB_PATH + " " + args); }
  std::string Trace(const std::string& name) { return Slurp(folder_ + "/trace/" + name); }
  // Every file of a log whose names start so (one per hour or day), so that
  // a run crossing the hour reads what it wrote before and after.
  std::string TraceOf(const std::string& prefix) {
    std::string text;
    for (const std::string& file : ListFiles(folder_ + "/trace", prefix + "*.txt")) text += Trace(file);
    return text;
  }

  // A recordset stream file for --rowset, written here as `script ... --out`
  // writes a select's rows (fields of the host's type codes; a text's size in
  // characters), without a host run of its own.
  struct RowsetField {
    std::string Name;
    int32_t Type = kuvftString;
    int32_t Size = 0;
  };
  std::string RowsetFile(const std::string& name, const std::vector<RowsetField>& fields,
                         const std::vector<std::vector<Variant>>& rows) {
    IntfPtr<TkuvRecordsetData> data(new TkuvRecordsetData(std::make_unique<TkuvRecordset>()));
    for (const RowsetField& field : fields) data->AddField(field.Name, "", field.Size, field.Type);
    for (const std::vector<Variant>& row : rows) data->Recordset().AppendValues(row);
    std::string file = folder_ + "/" + name + ".rs";
    WriteFileAtomic(file, data->Recordset().SaveToString());
    return file;
  }
  // The sanitized host's leak check at exit is a third of a run's cost: the
  // runs of a test that calls this keep it, one test or more for each way of
  // running the host (a library's method, a transaction, a script, files in
  // and out, the system library, sending mail).
  void KeepLeakCheck() { leak_check_ = true; }

  std::string folder_;
  std::string scratch_;  // the folder that holds everything of the test

 private:
  static constexpr const char* kNoLeakCheck = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 ";
  bool leak_check_ = false;
};

inline std::string SystemLib() { return std::string("--lib ") + KUVSYSTEM_PATH + " "; }

// The system library with its interface library beside the program, which
// the positional calls of its scripts need.
class KuvSystem : public KuvHost {
 protected:
  void SetUp() override {
    KuvHost::SetUp();
    InstallSchema();
    std::string programs(KUVHOST_PATH);
    programs.resize(programs.rfind('/') + 1);
    WriteFileAtomic(folder_ + "/kuvsystem.kuv", ReadFileBytes(programs + "kuvsystem.kuv"));
    mdmeta_ = folder_ + "/mdmeta/";
    ForceDirectories(mdmeta_);
  }
  HostRun System(const std::string& args) { return Host(SystemLib() + args); }
  // An interface library built beside kuvhost, copied beside the program.
  void InstallLibrary(const std::string& fileName) {
    std::string programs(KUVHOST_PATH);
    programs.resize(programs.rfind('/') + 1);
    WriteFileAtomic(folder_ + "/" + fileName, ReadFileBytes(programs + fileName));
  }
  // The files of a folder (the sample universe's, say) copied into mdmeta/.
  void InstallMetadata(const std::string& from) {
    for (const std::string& file : ListFiles(from, "*.*")) WriteFileAtomic(mdmeta_ + file, ReadFileBytes(from + "/" + file));
  }
  // The sample reports and their logos built beside kuvhost, copied beside the program.
  void InstallReportSamples() {
    std::string programs(KUVHOST_PATH);
    programs.resize(programs.rfind('/') + 1);
    for (const std::string folder : {"reports", "logos"}) {
      ASSERT_TRUE(ForceDirectories(folder_ + "/" + folder));
      for (const std::string& file : ListFiles(programs + folder, "*.*"))
        WriteFileAtomic(folder_ + "/" + folder + "/" + file, ReadFileBytes(programs + folder + "/" + file));
    }
  }
  // A recordset stream file holding a script's rows, for --rowset.
  std::string RowsFile(const std::string& name, const std::string& select) {
    std::string file = folder_ + "/" + name + ".rs";
    HostRun r = Host("script QUILLOMAR \"" + select + "\" --out " + file);
    EXPECT_EQ(r.code, 0) << r.err;
    return file;
  }
  // The rows a host command writes with --out.
  std::unique_ptr<TkuvRecordset> HostRows(const std::string& args) {
    const std::string file = folder_ + "/rows.rs";
    HostRun r = Host(args + " --out " + file);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
    auto rows = std::make_unique<TkuvRecordset>();
    TMemoryStream saved(ReadFileBytes(file));
    rows->LoadFromStream(saved, true);
    return rows;
  }
  std::string Saved(const std::string& args) {
    HostRun r = System(args + " --save DATA=" + folder_ + "/saved");
    EXPECT_EQ(r.code, 0) << args << r.err;
    return ReadFileBytes(folder_ + "/saved");
  }
  std::string mdmeta_;
};

}  // namespace kuv
