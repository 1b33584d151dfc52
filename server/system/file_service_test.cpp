/*
 * Drives the file service's read, write and info methods through CallMethod and checks both their
 * answers and what ends up on disk. Each fixture test has its own scratch server folder with
 * "files/" inside; files are often planted or inspected there directly, without going through the
 * service. Tests that need other limits write a kuvserver.ini into the server folder, and later
 * calls in the same test must obey it. The last test calls the decompressor on its own to pin down
 * its size limit.
 */
#include "server/system/file_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <functional>
#include <random>

#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/caches/caches_test_support.h"
#include "server/system/folder_names_in_errors.h"
#include "server/system/kuvsystem_impl.h"
#include "server/system/method_test_support.h"
#include "server/common/streams/zlib_chunk.h"

namespace kuv {
namespace {

// The generator is seeded, so the same arguments give the same bytes on each run. Values lie
// between 0 and 6 in runs of 8, and the last run is cut to fit: a size of 10 gives runs of 8 and
// 2.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string bytes(size, '\0');
  // Runs of repeated bytes, so that compression has something to do.
  for (size_t i = 0; i < size; i += 8) bytes.replace(i, std::min<size_t>(8, size - i), std::min<size_t>(8, size - i),
                                                     static_cast<char>(gen() % 7));
  return bytes;
}

// Turns the outcome into text, so that one comparison covers both the refusal and its wording. A
// call that succeeds gives "(no error)", which cannot be mistaken for an expected refusal;
// exceptions of other types pass through to the test framework.
std::string RefusalOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

// Gives each test a started system library and an empty "files/" folder. The routines work through
// the file caches of SystemState(), so the start-up call comes before any of them.
class FileService : public ::testing::Test {
 protected:
  FileService() {
    SystemLibStart();
    ForceDirectories(files_);
  }

  // The server folder is passed with its trailing delimiter; the service appends "files/" to it.
  TTestRows Call(TKuvMethodProc routine, TTestValues values) {
    return CallMethod(routine, dir_.Path() + "/", std::move(values));
  }
  // COMPRESS is sent even when false, and the answer then carries neither COMPBYTES nor COMPRESS.
  TTestRows Read(const std::string& name, int32_t position, int32_t count, bool compress) {
    return Call(&FilesReadFile, {{"FILENAME", name}, {"POSITION", position}, {"NBYTES", count}, {"COMPRESS", compress}});
  }

  ScratchFolder dir_;
  // Initialised from dir_, so it must stay declared after it.
  std::string files_ = dir_ / "files/";
};

TEST_F(FileService, FileInfoTellsDateOnAnEvenSecondSizeAndAByteCrc) {
  ForceDirectories(files_ + "sub");
  WriteFileAtomic(files_ + "sub/a.bin", std::string(1234, 'x'));
  // Both the access and the modification time are set. The seconds part is 23, and clearing its
  // lowest bit gives 22, which is the even time expected below.
  struct timespec times[2] = {{1700000003, 0}, {1700000003, 0}};  // an odd second
  ASSERT_EQ(utimensat(AT_FDCWD, (files_ + "sub/a.bin").c_str(), times, 0), 0);
  // The client's spelling differs from the disk in case and separator, and must still reach
  // sub/a.bin.
  TTestRows info = Call(&FilesFileInfo, {{"FILENAME", "SUB\\A.BIN"}});
  ASSERT_EQ(info.rows_.size(), 1u);
  std::time_t even = 1700000002;
  std::tm local{};
  // The expected date goes through local time just as the service's does, so the check does not
  // depend on the machine's time zone.
  localtime_r(&even, &local);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", info.At(0, "DATE").ToDate()),
            FormatDateTime("yyyy-mm-dd hh:nn:ss", EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                                                       EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0)));
  EXPECT_EQ(info.At(0, "DATE").VarType(), varDate);
  EXPECT_EQ(info.At(0, "SIZE").ToInt(), 1234);
  EXPECT_EQ(info.At(0, "CRC").VarType(), varByte);
  // Columns appear in the order the method sets them, and DATE comes first.
  EXPECT_EQ(info.rows_[0][0].first, "DATE");
  // A missing file gives an answer without rows, not an error.
  EXPECT_TRUE(Call(&FilesFileInfo, {{"FILENAME", "nada.bin"}}).rows_.empty());
}

TEST_F(FileService, ReadAnswersChunksPlainOrCompressed) {
  const std::string bytes = RandomBytes(10000, 1);
  WriteFileAtomic(files_ + "a.bin", bytes);
  // read is the number of file bytes expected, and packed tells whether BUFFER should come back
  // compressed. Compression needs both the request and more than 4096 bytes actually read, so
  // asking for 1000 bytes at 9900 finds 100 and leaves them plain.
  struct Case {
    const char* name;
    int32_t position, count;
    bool compress;
    size_t read;
    bool packed;
  } cases[] = {
      {"a.bin", 0, 4096, true, 4096, false},       // at the limit: plain
      {"a.bin", 0, 4097, true, 4097, true},
      {"a.bin", 9900, 1000, true, 100, false},     // the last 100 bytes
      {"a.bin", 10000, 10, true, 0, false},        // past the end
      {"a.bin", 20000, 10, false, 0, false},
      {"a.bin", 100, 0, false, 0, false},
      {"a.bin", 5, 0x7fffffff, false, 9995, false},  // a huge count reads what there is
      {"nada.bin", 0, 100, true, 0, false},
      {"", 0, 100, false, 0, false},  // the folder itself is no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.position) + "+" + std::to_string(c.count));
    TTestRows r = Read(c.name, c.position, c.count, c.compress);
    // NBYTES counts the file's bytes before compression; the size of the packed buffer is in
    // COMPBYTES.
    EXPECT_EQ(r.At(0, "NBYTES").ToInt(), static_cast<int32_t>(c.read));
    std::string buffer = r.At(0, "BUFFER").ToString();
    if (c.packed) {
      EXPECT_EQ(r.At(0, "COMPBYTES").ToInt(), static_cast<int32_t>(buffer.size()));
      buffer = ZlibDecompress(buffer, 0, static_cast<size_t>(kDefaultFileChunkMax));
    } else if (c.compress) {
      // A request for compression that was not worth doing still sets the column, to zero.
      EXPECT_EQ(r.At(0, "COMPBYTES").ToInt(), 0);
    }
    // Without the request the column is missing altogether, which is different from false.
    if (c.compress) EXPECT_EQ(r.At(0, "COMPRESS").ToBool(), c.packed);
    else EXPECT_TRUE(r.At(0, "COMPRESS").IsEmpty());
    // The expected text is cut out only when something was read, because substr throws for a
    // position beyond the end, such as 20000 in 10000 bytes.
    EXPECT_EQ(buffer, c.read ? bytes.substr(static_cast<size_t>(c.position), c.read) : "");
  }
}

// Follows an upload as a client makes it: the first chunk has no FILENAME, the answer names the
// new temporary file, and the later chunks send that name back. The file is then read in chunks
// and compared with the original.
TEST_F(FileService, ACompressedUploadWithoutANameComesBackEqual) {
  const size_t chunk = 1 << 20;
  const std::string bytes = RandomBytes(3 * chunk, 2);
  std::string name;
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    std::string packed = ZlibCompress(bytes.substr(at, chunk));
    // POSITION counts uncompressed bytes while NBYTES counts the packed ones being sent. COMPBYTES
    // is only a size hint for decompression, so 0 must work too.
    TTestValues values = {{"POSITION", static_cast<int32_t>(at)}, {"BUFFER", packed},
                          {"NBYTES", static_cast<int32_t>(packed.size())}, {"COMPBYTES", 0}, {"COMPRESS", true}};
    if (!name.empty()) values.emplace_back("FILENAME", name);
    TTestRows w = Call(&FilesWriteFile, values);
    // The answer counts the bytes written to the file, so it is the full chunk and not the packed
    // size.
    EXPECT_EQ(w.At(0, "NBYTES").ToInt(), static_cast<int32_t>(chunk));
    if (name.empty()) name = w.At(0, "FILENAME").ToString();
    EXPECT_EQ(w.At(0, "FILENAME").ToString(), name);
  }
  // The client sees the name relative to "files/" with a backslash. Dropping its first five
  // characters, "temp\", leaves the bare file name used for the checks on disk.
  ASSERT_EQ(name.rfind("temp\\kuv", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  struct stat st {};
  ASSERT_EQ(stat((files_ + "temp/" + name.substr(5)).c_str(), &st), 0);
  // Only the owning account may read or write the temporary file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(OpenCount(files_ + "temp/" + name.substr(5)), 0);  // the write handle went with its last user

  std::string back;
  // Reads at 0, 1 and 2 MiB each bring a full chunk; the one at 3 MiB starts at the end of the
  // file, brings 0 bytes and ends the loop.
  for (int32_t at = 0;; at += static_cast<int32_t>(chunk)) {
    TTestRows r = Read(name, at, static_cast<int32_t>(chunk), true);
    if (r.At(0, "NBYTES").ToInt() == 0) break;
    std::string buffer = r.At(0, "BUFFER").ToString();
    back += r.At(0, "COMPRESS").ToBool() ? ZlibDecompress(buffer, 0, static_cast<size_t>(kDefaultFileChunkMax)) : buffer;
  }
  // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of data.
  EXPECT_TRUE(back == bytes);
}

TEST_F(FileService, WriteCutsTheBufferOrTheCountToTheShorter) {
  // NBYTES claims 100 but the buffer holds 6, so 6 are written. The folders sub and novo do not
  // exist yet and are made by the write.
  TTestRows longer = Call(&FilesWriteFile, {{"FILENAME", "sub\\novo\\b.txt"}, {"POSITION", 0}, {"BUFFER", "abcdef"},
                                              {"NBYTES", 100}, {"COMPBYTES", 0}});
  EXPECT_EQ(longer.At(0, "NBYTES").ToInt(), 6);
  EXPECT_EQ(longer.At(0, "FILENAME").ToString(), "sub\\novo\\b.txt");
  // Here NBYTES is the shorter, so "xyz" is cut to "xy". Writing at 8 in a file of 6 bytes leaves
  // a gap at 6 and 7 that reads as zeros.
  TTestRows shorter = Call(&FilesWriteFile, {{"FILENAME", "SUB\\novo\\b.txt"}, {"POSITION", 8}, {"BUFFER", "xyz"},
                                               {"NBYTES", 2}, {"COMPBYTES", 0}});
  EXPECT_EQ(shorter.At(0, "NBYTES").ToInt(), 2);
  EXPECT_EQ(shorter.At(0, "FILENAME").ToString(), "sub\\novo\\b.txt");  // the case the disk holds
  // The length 10 is given because the expected text contains zero bytes, where a plain literal
  // would end.
  EXPECT_EQ(ReadFileBytes(files_ + "sub/novo/b.txt"), std::string("abcdef\0\0xy", 10));
}

// A write from before the start is refused before a file is made: a named
// one and an upload alike leave nothing behind.
TEST_F(FileService, ANegativePositionIsRefusedBeforeAnyFileIsMade) {
  // The second case has an empty buffer and is refused all the same, since the position is checked
  // before the buffer is looked at.
  for (const TTestValues& values : {TTestValues{{"FILENAME", "b.txt"}, {"POSITION", -1}, {"BUFFER", "a"}, {"NBYTES", 1}},
                                    TTestValues{{"FILENAME", "sub\\c.txt"}, {"POSITION", -5}, {"BUFFER", ""}, {"NBYTES", 0}},
                                    TTestValues{{"POSITION", -1}, {"BUFFER", "a"}, {"NBYTES", 1}}})
    EXPECT_NE(RefusalOf([&] { Call(&FilesWriteFile, values); }).find("Cannot position"), std::string::npos);
  // Folders are listed too, so a "sub" or "temp" made ahead of the check would show up here.
  EXPECT_EQ(ListFiles(files_, "*", ListKind::FilesAndDirectories), std::vector<std::string>{});
}

TEST_F(FileService, ASecondReadSeesWhatAWriteBetweenPut) {
  WriteFileAtomic(files_ + "c.txt", "old bytes");
  // This read also leaves an idle read handle on the file in the cache, which the rest of the test
  // depends on.
  EXPECT_EQ(Read("c.txt", 0, 100, false).At(0, "BUFFER").ToString(), "old bytes");
  // The cached handle still refers to the replaced file. If the write below did not drop it, the
  // last read would answer "old bytes" again.
  WriteFileAtomic(files_ + "c.txt", "replaced");  // a new file under the same name
  Call(&FilesWriteFile, {{"FILENAME", "c.txt"}, {"POSITION", 0}, {"BUFFER", "NEW"}, {"NBYTES", 3}});
  EXPECT_EQ(Read("c.txt", 0, 100, false).At(0, "BUFFER").ToString(), "NEWlaced");
}

TEST_F(FileService, RefusesNamesOutsideTheFolderAndCorruptChunks) {
  for (const char* name : {"../x", "/etc/passwd", "sub/../../x", "C:\\x"}) {
    SCOPED_TRACE(name);
    try {
      Read(name, 0, 10, false);
      ADD_FAILURE() << "read";
    } catch (const Exception& e) {
      // rfind from position 0 tests for a prefix: the message must begin with the name exactly as
      // the client sent it.
      EXPECT_EQ(std::string(e.what()).rfind(std::string("Unsafe path \"") + name + "\"", 0), 0u) << e.what();
    }
    EXPECT_THROW(Call(&FilesWriteFile, {{"FILENAME", name}, {"BUFFER", "a"}, {"NBYTES", 1}}), Exception);
    EXPECT_THROW(Call(&FilesFileInfo, {{"FILENAME", name}}), Exception);
  }
  EXPECT_FALSE(FileExists(dir_ / "x"));
  try {
    // The buffer is decompressed before the target is worked out, so corrupt data fails while
    // z.bin does not exist yet.
    Call(&FilesWriteFile, {{"FILENAME", "z.bin"}, {"BUFFER", "not zlib"}, {"NBYTES", 8}, {"COMPRESS", true}});
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "incorrect header check");
  }
  // Six bytes keep the start of a valid stream but not its end, so this fails for a different
  // reason than the bad header above.
  const std::string truncated = ZlibCompress(std::string(5000, 'a')).substr(0, 6);
  EXPECT_THROW(Call(&FilesWriteFile, {{"FILENAME", "z.bin"}, {"BUFFER", truncated}, {"NBYTES", 6}, {"COMPRESS", true}}),
               Exception);
  EXPECT_FALSE(FileExists(files_ + "z.bin"));
}

TEST_F(FileService, OnlyAdministratorsWriteTheModulesFolderThatClientsInstallFrom) {
  // Writes two bytes as a member of the given group. With nested set, the request carries the tag
  // of a call made from within another method.
  auto write = [&](const std::string& name, const std::string& group, bool nested = false) {
    return CallMethod(&FilesWriteFile, dir_.Path() + "/", {{"FILENAME", name}, {"BUFFER", "MZ"}, {"NBYTES", 2}},
                      [&](TTestInput& in) {
                        in.group_ = group;
                        if (nested) in.properties_[kNestedRequestTag] = "1";
                      });
  };
  // The rule looks at the first part of the resolved name, ignoring case, so a name with slashes
  // and the bare folder name are refused as well.
  for (const char* name : {"apps\\m.bpl", "APPS/sub/m.bpl", "apps"}) {
    SCOPED_TRACE(name);
    try {
      write(name, "USUARIOS");
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Acesso negado: FILES.WriteFile exige o grupo ADMIN");
    }
  }
  EXPECT_FALSE(FileExists(files_ + "apps")) << "no folder made for a refused write";
  // The group is given in lower case and is accepted as ADMIN.
  write("apps\\m.bpl", "admin");
  write("APPS\\n.bpl", "USUARIOS", true);  // a method's own call in process
  EXPECT_EQ(ReadFileBytes(files_ + "apps/m.bpl"), "MZ");
  EXPECT_EQ(ReadFileBytes(files_ + "apps/n.bpl"), "MZ");
  // Tried again now that the folder exists, in yet another letter case.
  EXPECT_THROW(write("Apps/m.bpl", "USUARIOS"), Exception);
  // The first folder must equal "apps" as a whole; merely beginning with it does not bring the
  // restriction.
  write("appsx/m.bpl", "USUARIOS");
  EXPECT_EQ(ReadFileBytes(files_ + "appsx/m.bpl"), "MZ");
}

// An upload is its maker's: another user can neither read, examine nor
// write it (nor any other file under "temp\"), an administrator can, and
// the maker's upload goes on chunk after chunk.
TEST_F(FileService, AnUploadIsReadAndWrittenOnlyByItsMakerAndAdministrators) {
  // Makes one call under the given user and group, so that several users can act on the same
  // server folder.
  auto as = [&](TKuvMethodProc routine, TTestValues values, const std::string& user, const std::string& group) {
    return CallMethod(routine, dir_.Path() + "/", std::move(values), [&](TTestInput& in) {
      in.user_ = user;
      in.group_ = group;
    });
  };
  // The upload is sent without a FILENAME, and that is when the service notes who its owner is.
  const std::string name =
      as(&FilesWriteFile, {{"POSITION", 0}, {"BUFFER", "segredo"}, {"NBYTES", 7}}, "ana", "USUARIOS").At(0, "FILENAME").ToString();
  const std::string path = files_ + "temp/" + name.substr(5);
  // Planted directly, so no owner was noted for it. An ordinary user is refused, as ana is below,
  // and only an administrator reads it.
  WriteFileAtomic(files_ + "temp/antigo.tmp", "de outra execucao");
  const std::string refusal("Acesso negado: arquivo temporário de outro usuário exige o grupo ADMIN"_w);
  const TTestValues read = {{"FILENAME", name}, {"POSITION", 0}, {"NBYTES", 100}};
  const TTestValues write = {{"FILENAME", name}, {"POSITION", 7}, {"BUFFER", "!"}, {"NBYTES", 1}};
  // The second spelling is the same file in upper case, so the owner check has to work on the
  // resolved name and not on the text sent.
  for (const std::string& other : {name, std::string("TEMP\\") + AnsiUpperCase(name.substr(5))}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(RefusalOf([&] { as(&FilesReadFile, {{"FILENAME", other}, {"POSITION", 0}, {"NBYTES", 100}}, "bia", "USUARIOS"); }), refusal);
    EXPECT_EQ(RefusalOf([&] { as(&FilesFileInfo, {{"FILENAME", other}}, "bia", "USUARIOS"); }), refusal);
    EXPECT_EQ(RefusalOf([&] { as(&FilesWriteFile, {{"FILENAME", other}, {"POSITION", 0}, {"BUFFER", "x"}, {"NBYTES", 1}}, "bia", "USUARIOS"); }), refusal);
  }
  EXPECT_EQ(RefusalOf([&] { as(&FilesReadFile, {{"FILENAME", "temp\\antigo.tmp"}, {"POSITION", 0}, {"NBYTES", 9}}, "ana", "USUARIOS"); }), refusal);
  // The refused write must not have touched the file.
  EXPECT_EQ(ReadFileBytes(path), "segredo");
  // "segredo" is 7 bytes long, so writing at 7 appends the exclamation mark.
  as(&FilesWriteFile, write, "ANA", "USUARIOS");  // names ignore case
  EXPECT_EQ(as(&FilesReadFile, read, "ana", "USUARIOS").At(0, "BUFFER").ToString(), "segredo!");
  EXPECT_EQ(as(&FilesReadFile, read, "chefe", "ADMIN").At(0, "BUFFER").ToString(), "segredo!");
  EXPECT_EQ(as(&FilesReadFile, {{"FILENAME", "temp\\antigo.tmp"}, {"POSITION", 0}, {"NBYTES", 3}}, "chefe", "admin").At(0, "BUFFER").ToString(), "de ");
}

TEST_F(FileService, FailuresNameTheirFilesUnderFilesNeverTheServersFolder) {
  WriteFileAtomic(files_ + "a.txt", "x");
  // The first call fails because a.txt is a file and cannot serve as a folder, the second because
  // of its position. Both go through FilesFolderMethod, so that its effect on the messages is what
  // gets tested.
  const std::pair<TKuvMethodProc, TTestValues> calls[] = {
      {&FilesFolderMethod<&FilesWriteFile>, {{"FILENAME", "a.txt/b.txt"}, {"BUFFER", "a"}, {"NBYTES", 1}}},
      {&FilesFolderMethod<&FilesWriteFile>, {{"FILENAME", "a.txt"}, {"BUFFER", "a"}, {"NBYTES", 1}, {"POSITION", -1}}},
  };
  for (const auto& [routine, values] : calls) {
    try {
      Call(routine, values);
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()).find(dir_.Path()), std::string::npos) << e.what();
      // The path below the server folder must remain, so that the client can tell which file
      // failed.
      EXPECT_NE(std::string(e.what()).find("files/a.txt"), std::string::npos) << e.what();
    }
  }
}

// A chunk larger than the limit is refused before any byte is read or
// allocated: a sparse file made by one far write cannot make the server
// read half a gigabyte.
TEST_F(FileService, ChunksBeyondTheLimitAreRefusedReadOrWritten) {
  // One byte written at 629145600 makes a file of that size plus one, still below the default file
  // limit of 1 GiB.
  Call(&FilesWriteFile, {{"FILENAME", "esparso.bin"}, {"POSITION", 600 << 20}, {"BUFFER", "z"}, {"NBYTES", 1}});
  auto refusal = [](int64_t bytes, int64_t limit) {
    return "Bloco de " + std::to_string(bytes) + " bytes excede o limite de " + std::to_string(limit) + " bytes";
  };
  EXPECT_EQ(RefusalOf([&] { Read("esparso.bin", 0, 512 << 20, false); }), refusal(512 << 20, kDefaultFileChunkMax));
  // The limit itself is allowed: 16777216 bytes pass, and only more is refused.
  EXPECT_EQ(Read("esparso.bin", 0, kDefaultFileChunkMax, false).At(0, "NBYTES").ToInt(), kDefaultFileChunkMax);

  WriteFileAtomic(dir_ / "kuvserver.ini", "[KUVSYSTEM]\r\nFILE_CHUNK_MAX=1000\r\n");
  // The size that counts is the one read from the file, so asking for compression does not help
  // 1001 bytes past a limit of 1000.
  EXPECT_EQ(RefusalOf([&] { Read("esparso.bin", 0, 1001, true); }), refusal(1001, 1000));
  EXPECT_EQ(Read("esparso.bin", 0, 1000, true).At(0, "NBYTES").ToInt(), 1000);
  const std::string big(1001, 'b');
  EXPECT_EQ(RefusalOf([&] { Call(&FilesWriteFile, {{"FILENAME", "w.bin"}, {"BUFFER", big}, {"NBYTES", 1001}}); }),
            refusal(1001, 1000));
  const std::string packed = ZlibCompress(big);  // small on the wire, past the limit once decompressed
  // The packed buffer passes the first size check, so the refusal has to come from the
  // decompressor, which is given the same limit of 1000.
  EXPECT_THROW(Call(&FilesWriteFile, {{"FILENAME", "w.bin"}, {"BUFFER", packed}, {"NBYTES", static_cast<int32_t>(packed.size())},
                                      {"COMPBYTES", 1001}, {"COMPRESS", true}}),
               Exception);
  EXPECT_FALSE(FileExists(files_ + "w.bin"));
}

// A write that would end past the file size limit is refused before a byte
// is written; the limit is read as text, 0 lifting it.
TEST_F(FileService, AWriteEndingPastTheFileSizeLimitIsRefused) {
  // Gives back the refusal's text, or "(no error)" when the write goes through.
  auto write = [&](int32_t position, const std::string& bytes) {
    return RefusalOf([&] {
      Call(&FilesWriteFile, {{"FILENAME", "g.bin"}, {"POSITION", position}, {"BUFFER", bytes},
                             {"NBYTES", static_cast<int32_t>(bytes.size())}});
    });
  };
  auto refusal = [](int64_t end, int64_t limit) {
    return std::string("Escrita até o byte "_w) + std::to_string(end) + " excede o limite de " +
           std::to_string(limit) + std::string(" bytes por arquivo ([KUVSYSTEM] FILE_MAX_SIZE)");
  };
  // The end is 2147483644 + 4 = 2147483648, one more than a 32-bit integer holds, so this also
  // shows that the sum is made in 64 bits.
  EXPECT_EQ(write(2147483644, "abcd"), refusal(2147483648LL, kDefaultFileMaxSize)) << "the default, 1 GiB";
  EXPECT_FALSE(FileExists(files_ + "g.bin"));
  WriteFileAtomic(dir_ / "kuvserver.ini", "[KUVSYSTEM]\r\nFILE_MAX_SIZE=10\r\n");
  // 8 + 3 = 11 is one past the limit of 10, and the file must not be made.
  EXPECT_EQ(write(8, "abc"), refusal(11, 10));
  EXPECT_FALSE(FileExists(files_ + "g.bin"));
  EXPECT_EQ(write(7, "abc"), "(no error)") << "ending at the limit";
  // The three bytes start at 7, so the file is 10 bytes long, beginning with a gap of zeros.
  EXPECT_EQ(ReadFileBytes(files_ + "g.bin").size(), 10u);
  WriteFileAtomic(dir_ / "kuvserver.ini", "[KUVSYSTEM]\r\nFILE_MAX_SIZE=0\r\n");
  EXPECT_EQ(write(100000, "abc"), "(no error)") << "0: no limit";
  for (const char* bad : {"-1", "1GB", "x"}) {
    WriteFileAtomic(dir_ / "kuvserver.ini", std::string("[KUVSYSTEM]\r\nFILE_MAX_SIZE=") + bad + "\r\n");
    // A setting that cannot be used is reported with its text instead of being replaced by the
    // default, even for a write of a single byte.
    EXPECT_EQ(write(0, "a"), std::string("Valor inválido em [KUVSYSTEM] FILE_MAX_SIZE: "_w) + bad);
  }
}

// A FIFO or other special file planted in the folder is neither read nor
// written, and opening it never waits for a peer.
TEST_F(FileService, SpecialFilesAreRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((files_ + "fila").c_str(), 0600), 0);
  // No writer has opened the FIFO, so an ordinary open for reading would block here. The answer is
  // simply 0 bytes.
  EXPECT_EQ(Read("fila", 0, 100, false).At(0, "NBYTES").ToInt(), 0);
  EXPECT_TRUE(Call(&FilesFileInfo, {{"FILENAME", "fila"}}).rows_.empty());
  // Opened for writing with a reader waiting, it would be taken: it is refused as no regular file.
  int reader = open((files_ + "fila").c_str(), O_RDONLY | O_NONBLOCK);
  // On a FIFO without a reader, a non-blocking open for writing fails by itself. The reader opened
  // above removes that failure, so the refusal has to come from the check of the file's type.
  EXPECT_NE(RefusalOf([&] { Call(&FilesWriteFile, {{"FILENAME", "fila"}, {"BUFFER", "a"}, {"NBYTES", 1}}); })
                .find("not a regular file"),
            std::string::npos);
  close(reader);
}

TEST(ZlibChunk, DecompressionStopsAtItsLimit) {
  const std::string packed = ZlibCompress(std::string(100000, 'a'));
  // The output is exactly as large as the limit and is accepted; with a limit one byte lower, the
  // same data is refused.
  EXPECT_EQ(ZlibDecompress(packed, 16, 100000).size(), 100000u);  // a small hint only grows
  EXPECT_THROW(ZlibDecompress(packed, 0, 99999), Exception);
}

}  // namespace
}  // namespace kuv
