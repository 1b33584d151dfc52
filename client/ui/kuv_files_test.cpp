/*
 * Runs TkuvFiles' chunked download against a subclass that answers the two server calls from a
 * string in memory, so no server takes part. The subclass checks the request parameters, counts
 * the chunk reads and can alter an answer before handing it back. The tests then compare the read
 * count, the reported percentages and the local file with what each size, a cancel or a damaged
 * chunk must give.
 */
#include <gtest/gtest.h>

#include <functional>

#include "client/ui/kuv_files.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/streams/zlib_chunk.h"

using namespace kuv;

namespace {

// A one-row recordset of named values (as the call layer makes parameters).
std::unique_ptr<TkuvRecordset> Row(std::vector<std::string> names, std::vector<Variant> values) {
  return KuvCallParameters("teste.resposta", names, values);
}

// Answers the file methods from a file held in memory, as the file service
// does; a test may damage the answers.
class TTestFiles : public TkuvFiles {
 public:
  // With known false the size request answers no rows, whatever content holds; that is how an
  // unknown file looks to Download.
  TTestFiles(std::string content, bool known) : TkuvFiles("srv1"), content_(std::move(content)), known_(known) {}

  // Runs on the finished chunk just before its answer row is built. Reads already counts the
  // current request by then, so a hook can pick its chunk by that number.
  std::function<void(std::string& buffer, int32_t& count, int32_t& packed)> Damage;
  int Reads = 0;

 protected:
  std::unique_ptr<TkuvRecordset> Call(const std::string& method, TkuvRecordset& params) override {
    params.First();
    if (method == "kuvsystem.files.fileinfo") {
      EXPECT_EQ(params.GetValue("FILENAME").RawText(), "pasta\\foto.png");
      if (!known_) return Empty();
      return Row({"DATE", "SIZE", "CRC"}, {Variant(1.0), Variant(int32_t(content_.size())), Variant(int32_t(7))});
    }
    ++Reads;
    // A position at or past the end gives an empty chunk instead of letting substr throw. For a
    // 128000-byte file the second request asks at 128000 and is answered with NBYTES 0, which ends
    // the download.
    const size_t position = static_cast<size_t>(params.GetValue("POSITION").ToInt());
    EXPECT_EQ(params.GetValue("NBYTES").ToInt(), kChunkBytes);
    EXPECT_TRUE(params.GetValue("COMPRESS").ToBool());
    std::string plain = position < content_.size() ? content_.substr(position, kChunkBytes) : std::string();
    std::string buffer = ZlibCompress(plain);
    int32_t count = int32_t(plain.size()), packed = int32_t(buffer.size());
    if (Damage) Damage(buffer, count, packed);
    return Row({"NBYTES", "BUFFER", "COMPBYTES", "COMPRESS"},
               {Variant(count), Variant(buffer), Variant(packed), Variant(true)});
  }

 private:
  // An answer without rows: what FileInfo gives for a file it cannot open.
  static std::unique_ptr<TkuvRecordset> Empty() {
    // Row makes one-row recordsets, so the row is built and then deleted to leave an answer with
    // none.
    auto rows = Row({"DATE"}, {Variant(1.0)});
    rows->First();
    rows->Delete();
    return rows;
  }
  std::string content_;
  bool known_;
};

// Each byte depends on its index alone, so a second call with the same size yields the expected
// file again. Byte 1, for example, is 7919 >> 5 = 247.
std::string Content(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7919) >> 5);
  return s;
}

}  // namespace

// Percentages are rounded to the nearest whole: with 300000 bytes, 128000 gives 42.67 and so 43,
// 256000 gives 85.33 and so 85. The third chunk holds 44000 bytes, less than kChunkBytes, so there
// is no fourth request. An empty chunk reports no progress, which is why 128000 bytes show a
// single 100.
TEST(KuvFiles, DownloadsInChunksWithProgress) {
  struct Case {
    size_t Size;
    int Reads;
    std::vector<int32_t> Percents;
  } cases[] = {
      {128000, 2, {100}},          // the second request answers 0 bytes
      {300000, 3, {43, 85, 100}},
      {5, 1, {100}},
      {0, 1, {}},                  // listed with size 0: an empty file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    ScratchFolder folder;
    TTestFiles files(Content(c.Size), true);
    std::vector<int32_t> percents;
    files.OnProgress = [&](TkuvFiles&, const std::string& text, int32_t percent) {
      EXPECT_EQ(text, "Recebendo pasta\\foto.png do servidor srv1");
      percents.push_back(percent);
    };
    files.Download("pasta\\foto.png", folder / "foto.png");
    EXPECT_EQ(files.Reads, c.Reads);
    EXPECT_EQ(percents, c.Percents);
    EXPECT_EQ(ReadFileBytes(folder / "foto.png"), Content(c.Size));
  }
}

TEST(KuvFiles, UnknownFileCancelAndDamagedChunks) {
  ScratchFolder folder;
  const std::string local = folder / "foto.png";
  {
    TTestFiles files(Content(10), false);
    try {
      files.Download("pasta\\foto.png", local);
      // Reached only when Download returns without raising.
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Arquivo pasta\\foto.png não encontrado no servidor srv1"_w));
    }
    EXPECT_FALSE(FileExists(local));
  }
  {
    // The pass that answers the cancel still fetches and reports its chunk.
    TTestFiles files(Content(300000), true);
    int progress = 0;
    // The query comes before its pass reads. The first one sees Reads 0 and goes on; the second
    // sees 1 and cancels, yet its pass still makes read 2.
    files.OnCancelQuery = [&](TkuvFiles&, bool& cancel) { cancel = files.Reads == 1; };
    files.OnProgress = [&](TkuvFiles&, const std::string&, int32_t) { ++progress; };
    // A cancelled download returns normally, so the caller has to tell it from a finished one by
    // the missing file or by its own cancel flag.
    files.Download("pasta\\foto.png", local);
    EXPECT_EQ(files.Reads, 2);
    EXPECT_EQ(progress, 2);
    EXPECT_FALSE(FileExists(local));
  }
  // Each entry breaks one rule of a chunk answer: the packed bytes, the plain length in both
  // directions, the upper limit of kChunkBytes, and a COMPBYTES larger than the buffer.
  const std::function<void(std::string&, int32_t&, int32_t&)> damages[] = {
      [](std::string& b, int32_t&, int32_t&) { b[b.size() / 2] ^= 0x55; },  // does not inflate
      [](std::string&, int32_t& n, int32_t&) { n -= 1; },                    // inflates past NBYTES
      [](std::string&, int32_t& n, int32_t&) { n += 1; },                    // inflates short of NBYTES
      [](std::string&, int32_t& n, int32_t&) { n = TkuvFiles::kChunkBytes + 1; },
      [](std::string& b, int32_t&, int32_t& p) { p = int32_t(b.size()) + 1; },
  };
  for (const auto& damage : damages) {
    TTestFiles files(Content(300000), true);
    files.Damage = [&](std::string& b, int32_t& n, int32_t& p) {
      // Only the second chunk is damaged, so a good first chunk has already been received when the
      // download fails. The missing file then shows that partial data is removed too, and Reads
      // staying at 2 that nothing is asked for again.
      if (files.Reads == 2) damage(b, n, p);
    };
    EXPECT_THROW(files.Download("pasta\\foto.png", local), Exception);
    EXPECT_EQ(files.Reads, 2);
    EXPECT_FALSE(FileExists(local));
  }
}
