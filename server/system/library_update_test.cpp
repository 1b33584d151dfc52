/*
 * Runs the library merge on real files in a scratch folder and checks both the answer rows and
 * what is left on disk. The fixture writes small libraries from short lists, calls the method as a
 * chosen group, and reads the results back as plain texts. The tests cover the version and lock
 * rules, the refusal of callers and paths, and failures that must leave the server's library
 * unchanged.
 */
#include "server/system/library_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interfaces_test_util.h"
#include "server/system/method_test_support.h"

namespace kuv {
namespace {

// One interface to write: its short name, version and lock.
struct TMethod {
  const char* name;
  uint16_t version;
  bool locked;
};

// Write prepares the libraries, Update or Error makes the call, and Contents reads a file back for
// comparison.
class LibraryUpdate : public InterfaceFolderTest {
 protected:
  // Each interface gets the prefix "vendas", so "A" is found as "vendas.A". The caption repeats
  // the version and the field repeats the name, which shows later whether an interface's content
  // moved together with its version number.
  void Write(const std::string& path, std::initializer_list<TMethod> methods) {
    TKUVInterfaceLib library;
    library.StartNewFile(path);
    for (const TMethod& m : methods) {
      std::string name = m.name;
      TKUVInterface& intf = library.NewInterface("vendas", name, kIntfList);
      intf.SetVersion(m.version);
      intf.SetLocked(m.locked);
      intf.SetCaption(name + " v" + std::to_string(m.version));
      intf.NewField("CAMPO_" + name).SetDataType('A');
    }
    library.SaveToFile();
  }
  // "name vN caption" of each interface of a library file.
  std::vector<std::string> Contents(const std::string& path) {
    // Opens the file afresh, so the texts show what was saved and not what a merge still held in
    // memory. A locked interface carries an "L" after its version.
    TKUVInterfaceLib library;
    library.Open(path);
    std::vector<std::string> texts;
    for (int i = 0; i < library.InterfaceCount(); ++i) {
      TKUVInterface& intf = library.InterfaceByPosition(i);
      texts.push_back(intf.GetName() + " v" + std::to_string(intf.GetVersion()) + (intf.Locked() ? " L " : " ") +
                      intf.GetCaption() + " " + intf.FieldDefs().GetItem(0).Name());
    }
    return texts;
  }
  // Calls as an administrator unless a test names another group, since other groups are turned
  // away before the merge.
  TTestRows Update(TTestValues values, const std::string& group = "ADMIN") {
    return CallMethod(&FilesUpdateLIb, folder_.Path() + "/", std::move(values),
                      [&](TTestInput& in) { in.group_ = group; });
  }
  // Returns the error's text so that tests can compare how it begins; a call that succeeds gives
  // "(no error)", which matches none of the expected beginnings.
  std::string Error(TTestValues values, const std::string& group = "ADMIN") {
    try {
      Update(std::move(values), group);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }
};

// Each letter is one case: A is newer in the upload, B is locked on the server, C is locked in the
// upload, D and E exist only in the upload with E locked, F is ahead on the server, and G and H
// exist only there with H locked.
TEST_F(LibraryUpdate, NewerMethodsGoInUnlessLockedAndTheServersLeadComesBack) {
  ForceDirectories(folder_ / "files/up");
  Write(folder_ / "files/up/novo.kuv", {{"A", 2, false}, {"B", 3, false}, {"C", 3, true}, {"D", 1, false},
                                        {"E", 1, true}, {"F", 1, false}});
  Write(folder_ / "servidor.kuv", {{"A", 1, false}, {"B", 1, true}, {"C", 1, false}, {"F", 5, false},
                                   {"G", 1, false}, {"H", 1, true}});
  TTestRows out = Update({{"SOURCELIB", "up\\novo.kuv"}, {"DESTLIB", "servidor"}, {"DELSOURCE", true}});

  // One row for the difference file and five for A to E. F, G and H get no row: the server's F is
  // newer, and the pass that answers walks only the upload's interfaces.
  ASSERT_EQ(out.rows_.size(), 6u);
  const std::string diff = out.At(0, "DIFF_FILE").ToString();
  ASSERT_EQ(diff.rfind("temp\\dif", 0), 0u) << diff;
  std::vector<std::string> rows;
  for (size_t i = 1; i < out.rows_.size(); ++i)
    rows.push_back(out.At(i, "UPDMETHOD").ToString() + " " + out.At(i, "VERSION").ToString());
  EXPECT_EQ(rows, (std::vector<std::string>{"vendas.A 2", "(destino travado) vendas.B 3",
                                            "(origem travada) vendas.C 3", "vendas.D -1",
                                            "(origem travada) vendas.E -1"}));
  // The column holds two types: a replaced interface answers its version as a word, an added one
  // the signed byte -1.
  EXPECT_EQ(out.At(1, "VERSION").VarType(), varWord);
  EXPECT_EQ(out.At(4, "VERSION").VarType(), varShortInt);

  // B and C keep version 1 because of the locks, E is not added, and D arrives with its caption
  // and field.
  EXPECT_EQ(Contents(folder_ / "servidor.kuv"),
            (std::vector<std::string>{"vendas.A v2 A v2 CAMPO_A", "vendas.B v1 L B v1 CAMPO_B",
                                      "vendas.C v1 C v1 CAMPO_C", "vendas.D v1 D v1 CAMPO_D",
                                      "vendas.F v5 F v5 CAMPO_F", "vendas.G v1 G v1 CAMPO_G",
                                      "vendas.H v1 L H v1 CAMPO_H"}));
  // Dropping the five characters of "temp\" leaves the bare file name. H is missing from the
  // difference because it is locked, although the upload lacks it.
  EXPECT_EQ(Contents(folder_ / ("files/temp/" + diff.substr(5))),
            (std::vector<std::string>{"vendas.F v5 F v5 CAMPO_F", "vendas.G v1 G v1 CAMPO_G"}));
  EXPECT_FALSE(FileExists(folder_ / "files/up/novo.kuv"));
}

TEST_F(LibraryUpdate, OnlyAdministratorsAndOnlyNamesInsideTheirFolders) {
  Write(folder_ / "servidor.kuv", {{"A", 1, false}});
  ForceDirectories(folder_ / "files");
  Write(folder_ / "files/novo.kuv", {{"A", 2, false}});
  EXPECT_EQ(Error({{"SOURCELIB", "novo.kuv"}, {"DESTLIB", "servidor"}}, "USUARIOS"),
            "Acesso negado: FILES.UpdateLIb exige o grupo ADMIN");
  // The source may lie in a subfolder of "files/", but stepping out of it is refused even when the
  // file there exists.
  EXPECT_EQ(Error({{"SOURCELIB", "../servidor.kuv"}, {"DESTLIB", "servidor"}}).rfind("Unsafe path", 0), 0u);
  // The destination is held to a stricter rule: a subfolder or an empty name is refused as well.
  for (const char* dest : {"../servidor", "/tmp/servidor", "sub\\servidor", ""})
    EXPECT_EQ(Error({{"SOURCELIB", "novo.kuv"}, {"DESTLIB", dest}}).rfind("Unsafe path", 0), 0u) << dest;
  EXPECT_EQ(Error({{"SOURCELIB", "nada.kuv"}, {"DESTLIB", "servidor"}}).rfind("Não foi possível acessar arquivo"_w, 0),
            0u);
  // None of the refused calls took version 2 of A from the upload.
  EXPECT_EQ(Contents(folder_ / "servidor.kuv"), std::vector<std::string>{"vendas.A v1 A v1 CAMPO_A"});
}

// An administrator's hostile sources: nothing outside "files/" is read or
// deleted, a FIFO or a folder is refused without waiting, and a failed call
// leaves the server's library as it was and no difference file.
TEST_F(LibraryUpdate, AnAdministratorsHostileSourcesAreRefusedWithNothingLeft) {
  Write(folder_ / "servidor.kuv", {{"A", 1, false}});
  ForceDirectories(folder_ / "files/temp");
  ForceDirectories(folder_ / "files/pasta.kuv");
  ScratchFolder outside;
  Write(outside / "fora.kuv", {{"A", 9, false}});
  // A link to a file and a link to a folder, each leading outside: a check of the path's text
  // alone would let both through.
  ASSERT_EQ(symlink((outside / "fora.kuv").c_str(), (folder_ / "files/link.kuv").c_str()), 0);
  ASSERT_EQ(symlink(outside.Path().c_str(), (folder_ / "files/saida").c_str()), 0);
  // Opening a FIFO for reading normally waits for a writer, so a merge that tried it would hang
  // this test.
  ASSERT_EQ(mkfifo((folder_ / "files/fila.kuv").c_str(), 0600), 0);
  WriteFileAtomic(folder_ / "files/lixo.kuv", "nenhuma biblioteca");
  struct {
    const char* source;
    const char* error;  // how the error begins
  } cases[] = {
      {"link.kuv", "Unsafe path"},
      {"saida\\fora.kuv", "Unsafe path"},
      {"/tmp/fora.kuv", "Unsafe path"},
      {"C:\\fora.kuv", "Unsafe path"},
      {"fila.kuv", "Não foi possível acessar arquivo"},
      {"pasta.kuv", "Não foi possível acessar arquivo"},
      {"", "Não foi possível acessar arquivo"},
      {"lixo.kuv", ""},
  };
  for (const auto& c : cases) {
    // DELSOURCE is set in each case, so a source deleted despite the failure would show in the
    // checks after the loop.
    const std::string error = Error({{"SOURCELIB", c.source}, {"DESTLIB", "servidor"}, {"DELSOURCE", true}});
    // Needed beside the next check, because the empty beginning expected for "lixo.kuv" matches
    // any text, including "(no error)".
    EXPECT_NE(error, "(no error)") << c.source;
    // The expected texts are UTF-8 literals while the errors come in code page 1252, so they are
    // converted before the comparison.
    EXPECT_EQ(error.rfind(Utf8ToCp1252(c.error), 0), 0u) << c.source << ": " << error;
  }
  EXPECT_EQ(Contents(outside / "fora.kuv"), std::vector<std::string>{"vendas.A v9 A v9 CAMPO_A"});
  EXPECT_EQ(Contents(folder_ / "servidor.kuv"), std::vector<std::string>{"vendas.A v1 A v1 CAMPO_A"});
  EXPECT_TRUE(FileExists(folder_ / "files/lixo.kuv"));
  EXPECT_EQ(ListFiles(folder_ / "files/temp", "*"), std::vector<std::string>{});
}

// An upload whose index is sound opens, and fails once the merge reads a
// damaged record: the server's library stays as it was, and the difference
// file the call had begun is not left behind.
TEST_F(LibraryUpdate, ADamagedRecordFailsTheMergeAndLeavesNoDifferenceFile) {
  Write(folder_ / "servidor.kuv", {{"A", 1, false}, {"G", 1, false}});
  ForceDirectories(folder_ / "files");
  Write(folder_ / "files/novo.kuv", {{"A", 2, false}, {"B", 3, false}});
  std::string upload = ReadFileBytes(folder_ / "files/novo.kuv");
  const size_t name = upload.find("vendas.A");  // the record's own name; the index comes after the records
  ASSERT_NE(name, std::string::npos);
  // "vendas." takes seven characters, so this turns the record's name into "vendas.X" while the
  // index still says "vendas.A".
  upload[name + 7] = 'X';
  WriteFileAtomic(folder_ / "files/novo.kuv", upload);
  const std::string server = ReadFileBytes(folder_ / "servidor.kuv");
  EXPECT_EQ(Error({{"SOURCELIB", "novo.kuv"}, {"DESTLIB", "servidor"}}).rfind("Arquivo de interfaces corrompido", 0), 0u);
  // Compares bytes, which also catches a library that was rewritten with equal contents.
  EXPECT_EQ(ReadFileBytes(folder_ / "servidor.kuv"), server);
  EXPECT_EQ(ListFiles(folder_ / "files/temp", "*"), std::vector<std::string>{});
}

}  // namespace
}  // namespace kuv
