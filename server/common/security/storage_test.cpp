// The security storage against a fake host that keeps the values in memory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "server/common/security/kuv_registry.h"
#include "server/common/security/storage_stream.h"
#include "server/common/security/storage_test_host.h"

namespace kuv {
namespace {

// Sizes the buffer by the whole stream but reads from the current position, so the stream must
// stand at 0.
std::string ReadAll(TStream& stream) {
  std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

// Nothing is stored until the stream is freed at the closing brace, so a failure while storing
// would not reach the test.
void Write(TkuvCustomStorage& storage, const std::string& name, const std::string& data,
           const std::vector<std::string>* extras = nullptr) {
  std::unique_ptr<TStream> stream = storage.OpenStream(name, TCustomStorage::kModeWrite, extras);
  stream->WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
}

std::string Read(TkuvCustomStorage& storage, const std::string& name) {
  std::unique_ptr<TStream> stream = storage.OpenStream(name, TCustomStorage::kModeRead, nullptr);
  EXPECT_EQ(stream->Position(), 0);
  return ReadAll(*stream);
}

// The host keeps checksums as int32_t, so the same 32 bits are compared as a signed number:
// 0xFFFFFFFF becomes -1.
int32_t Checksum(const std::string& data) { return static_cast<int32_t>(ValueChecksum(data)); }

// Each test starts with an empty cache and host. The cache files are deleted before the storage is
// made, because the first storage opens them. storage_ is declared after host_ and so is destroyed
// first, which its reference to the host needs.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteFile(TStorageCache::FileName());
    DeleteFile(ChangeFileExtOfCache());
    storage_ = std::make_unique<TFakeStorage>(host_);
  }
  // Swaps the extension after the last dot, so "users.cache" gives "users.rgx" in the same folder.
  static std::string ChangeFileExtOfCache() {
    std::string name = TStorageCache::FileName();
    return name.substr(0, name.rfind('.')) + ".rgx";
  }
  // Puts a value straight into the host, past the storage and its cache, as if another client had
  // saved it.
  void Store(const std::string& name, const std::string& data) { host_.Values[name] = {data, Checksum(data), {}, {}, {}}; }

  TFakeHost host_;
  std::unique_ptr<TFakeStorage> storage_;
};

// The explicit length keeps what follows the zero byte; without it the string would end after "a".
// The high bytes show that values pass through without text conversion.
const std::string kOddBytes("a\0b\x81\x8D\xff", 6);

TEST_F(StorageTest, ReadsUseTheCacheWhileTheServersChecksumMatches) {
  Store("GROUP=a", kOddBytes);
  EXPECT_EQ(Read(*storage_, "GROUP=a"), kOddBytes);
  EXPECT_EQ(Read(*storage_, "GROUP=a"), kOddBytes);
  // The first read finds no cache entry and loads the value; the second only asks for the checksum
  // and takes the bytes from the cache.
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"carregagrupo", "ConsultaChecksum"}));
  Store("GROUP=a", "changed");
  EXPECT_EQ(Read(*storage_, "GROUP=a"), "changed");
  EXPECT_EQ(Read(*storage_, "GROUP=a"), "changed");
  // After the change the checksum differs, so the third read asks and then loads. The fourth asks
  // only, which shows that the reload also renewed the cache.
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"carregagrupo", "ConsultaChecksum", "ConsultaChecksum",
                                                   "carregagrupo", "ConsultaChecksum"}));
  EXPECT_EQ(Read(*storage_, "missing"), "");
}

TEST_F(StorageTest, TheCacheHoldsTheBytesAndTheirChecksumInAPrivateFile) {
  Store("GROUP=a", kOddBytes);
  Read(*storage_, "GROUP=a");
  struct stat st;
  ASSERT_EQ(stat(TStorageCache::FileName().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TkuvRegistry cache(TStorageCache::FileName());
  std::string value;
  // Written as "GROUP=a" and found as "group=A": key names in the cache ignore case.
  ASSERT_TRUE(cache.ReadValue("group=A", value));
  uint32_t crc = ValueChecksum(kOddBytes);
  EXPECT_EQ(value, kOddBytes + std::string(reinterpret_cast<const char*>(&crc), 4));
  // A cache value too short for a checksum counts as absent.
  cache.WriteValue("GROUP=a", "abc");
  // Cleared so that the list below holds only what the read of the damaged entry causes: a load,
  // with no checksum question before it.
  host_.Calls.clear();
  EXPECT_EQ(Read(*storage_, "GROUP=a"), kOddBytes);
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"carregagrupo"}));
}

TEST_F(StorageTest, WritesWaitInTheBatchUntilOneFlush) {
  Write(*storage_, "GROUP=a", kOddBytes);
  Write(*storage_, "GROUP=b", "two");
  Write(*storage_, "GROUP=b", "second");
  EXPECT_TRUE(storage_->HasPendingWrites());
  // Pending writes are visible to reads at once and need no call to the host. The later write of
  // "GROUP=b" is the one seen.
  EXPECT_EQ(Read(*storage_, "GROUP=a"), kOddBytes);
  EXPECT_EQ(Read(*storage_, "GROUP=b"), "second");
  EXPECT_TRUE(host_.Calls.empty());
  storage_->Flush();
  EXPECT_FALSE(storage_->HasPendingWrites());
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"salvagrupo"}));
  // Three writes make two rows, since the second write of "GROUP=b" replaces the first in the
  // batch.
  EXPECT_EQ(host_.SavedRowCounts, (std::vector<int32_t>{2}));
  EXPECT_EQ(host_.Values["GROUP=a"].Data, kOddBytes);
  EXPECT_EQ(host_.Values["GROUP=a"].Checksum, Checksum(kOddBytes));
  EXPECT_EQ(host_.Values["GROUP=b"].Data, "second");
  storage_->Flush();
  EXPECT_EQ(host_.Calls.size(), 1u) << "nothing pending, nothing sent";
  // Read back through the cache the write filled.
  EXPECT_EQ(Read(*storage_, "GROUP=b"), "second");
  // Only the checksum was asked for, so the bytes came from the cache and the checksum kept there
  // equals the one the host was sent.
  EXPECT_EQ(host_.Calls.back(), "ConsultaChecksum");
}

TEST_F(StorageTest, ACancelledWriteStoresNothing) {
  auto stream = storage_->OpenStream("GROUP=a", TCustomStorage::kModeWrite, nullptr);
  stream->WriteBuffer("x", 1);
  // Cancel belongs to TCustomStorageStream, while OpenStream returns a plain TStream, hence the
  // cast. It must come before reset, which would otherwise store the value.
  static_cast<TCustomStorageStream&>(*stream).Cancel();
  stream.reset();
  EXPECT_FALSE(storage_->HasPendingWrites());
  std::string data;
  uint32_t checksum;
  // The temporary shares the registry that the storage holds open, so it sees what the storage
  // would have cached.
  EXPECT_FALSE(TStorageCache().Read("GROUP=a", data, checksum));
}

// Two conditions must hold for the extra fields to be sent: a user record name and a LOGIN entry.
// "user=bia" lacks the login and "GROUP=x" is no user record, so each fails one of them. The
// host's "<null>" tells a null field from an empty text.
TEST_F(StorageTest, UserRecordsCarryTheExtraFieldsWhenTheyHaveALogin) {
  std::vector<std::string> extras{"LOGIN=ana", "GROUP=vendas", "FUNCIONARIO=12"};
  std::vector<std::string> noLogin{"GROUP=vendas"};
  Write(*storage_, "User=ana", "u", &extras);
  Write(*storage_, "user=bia", "u", &noLogin);
  Write(*storage_, "GROUP=x", "g", &extras);
  storage_->Flush();
  EXPECT_EQ(host_.Values["User=ana"].Login, "ana");
  EXPECT_EQ(host_.Values["User=ana"].Group, "vendas");
  EXPECT_EQ(host_.Values["User=ana"].Employee, "12");
  for (const char* name : {"user=bia", "GROUP=x"}) {
    EXPECT_EQ(host_.Values[name].Login, "<null>") << name;
    EXPECT_EQ(host_.Values[name].Employee, "<null>") << name;
  }
}

TEST_F(StorageTest, ListsPendingNamesThenTheServersWithoutRepeats) {
  Store("GROUP=a", "1");
  Store("GROUP=b", "1");
  Store("ACCESSLIST=x", "1");
  Write(*storage_, "GROUP=b", "2");
  Write(*storage_, "x;GROUP=%", "3");
  Write(*storage_, "other", "4");
  // The first "%" matches the "x" of the pending name and case is ignored. The host finds nothing
  // here, because it treats only a final "%" as a wildcard.
  EXPECT_EQ(storage_->List("%;group=%"), (std::vector<std::string>{"x;GROUP=%"}));
  // "GROUP=b" is both pending and on the host but is listed once; "x;GROUP=%" does not begin with
  // "GROUP=" and is left out.
  EXPECT_EQ(storage_->List("GROUP=%"), (std::vector<std::string>{"GROUP=a", "GROUP=b"}));
  storage_->Delete("GROUP=a");
  EXPECT_EQ(storage_->List("GROUP=%"), (std::vector<std::string>{"GROUP=b"}));
}

TEST_F(StorageTest, CallFailuresRaiseTheCalleesText) {
  host_.FailWith = "falhou";
  try {
    Read(*storage_, "GROUP=a");
    FAIL();
  } catch (const EkuvRemoteError& e) {
    EXPECT_EQ(e.Message(), "falhou");
  }
  // Two names against one value. FailWith is still set, so receiving this other message shows that
  // the counts are compared before the call is made.
  std::vector<std::string> names{"A", "B"};
  std::vector<Variant> values{Variant("1")};
  std::vector<Variant> out;
  try {
    storage_->CallValues("quillomar.users.carregagrupo", names, values, out);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Parameter list and names don't match");
  }
}

// TCustomStorage answers with empty results, while TkuvCustomStorage raises as soon as an
// operation needs a call that no subclass provides.
TEST_F(StorageTest, TheBaseStoragesDoNothingOrRefuseToCall) {
  TCustomStorage base;
  IntfPtr<IAsyncToken> token;
  EXPECT_TRUE(base.List("%").empty());
  EXPECT_EQ(base.OpenStream("a", 0, nullptr), nullptr);
  EXPECT_FALSE(base.HasPendingWrites());
  TkuvCustomStorage custom;
  try {
    custom.Delete("a");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Not implemented");
  }
}

// What the completion routines received.
struct TDelivered {
  // The data is copied out during the routine, since the stream may be gone afterwards. HadStream
  // separates an empty value from no stream at all.
  std::string Name, Error, Data;
  bool HadStream = false;
};

TEST_F(StorageTest, AsynchronousReadsReachTheirOwnRoutines) {
  Store("GROUP=a", "value a");
  Store("GROUP=b", "value b");
  Read(*storage_, "GROUP=b");  // cached
  host_.Calls.clear();
  std::vector<TDelivered> delivered;
  int tagA = 1, tagB = 2;
  std::vector<int> tags;
  // The stream comes by reference and may be null, as it is after a failure. A routine that leaves
  // it in place does not take it over.
  auto done = [&](void* data, TkuvRecordset*, const std::string& name, const std::string& error,
                  std::unique_ptr<TStream>& stream) {
    tags.push_back(*static_cast<int*>(data));
    delivered.push_back({name, error, stream ? ReadAll(*stream) : "", stream != nullptr});
  };
  IntfPtr<IAsyncToken> a, b;
  storage_->OpenStreamAsync("GROUP=a", 0, a, true, done, &tagA);
  // This routine empties the stream reference, so delivery must also cope with a stream that the
  // routine has taken.
  storage_->OpenStreamAsync("GROUP=b", 0, b, true, [&](void* data, TkuvRecordset* r, const std::string& n,
                                                      const std::string& e, std::unique_ptr<TStream>& s) {
    done(data, r, n, e, s);
    s.reset();  // taken
  }, &tagB);
  ASSERT_TRUE(a && b);
  // Both reads ask for a synchronous call. "GROUP=a" is not cached and gets false; "GROUP=b" needs
  // only its checksum and keeps true.
  EXPECT_EQ(storage_->Synchronous, (std::vector<bool>{false, true})) << "a value not cached is always loaded asynchronously";
  EXPECT_TRUE(delivered.empty());
  storage_->DeliverAnswers();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(tags, (std::vector<int>{1, 2}));
  EXPECT_EQ(delivered[0].Data, "value a");
  EXPECT_EQ(delivered[1].Name, "GROUP=b");
  EXPECT_EQ(delivered[1].Data, "value b");
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"carregagrupo", "ConsultaChecksum"}));

  // A changed checksum loads the value again under the same token.
  Store("GROUP=b", "new b");
  // The checksum answer leads to a second request during delivery, which DeliverAnswers also
  // serves before it returns. The fake numbers its requests from 101, so the check is 103 and the
  // reload 104, both seen through one token.
  storage_->OpenStreamAsync("GROUP=b", 0, b, false, done, &tagB);
  auto state = Supports<IAsyncTokenState>(b.get());
  int32_t first = state->RequestNumber();
  // The token holds the cached value while the checksum question is open, ready to be delivered if
  // the checksum matches.
  ASSERT_NE(state->CachedStream(), nullptr);
  storage_->DeliverAnswers();
  EXPECT_GT(state->RequestNumber(), first);
  EXPECT_EQ(delivered.back().Data, "new b");
  EXPECT_EQ(host_.Calls.back(), "carregagrupo");

  // A failure arrives as the routine's error text, without a stream.
  host_.FailWith = "sem acesso";
  storage_->OpenStreamAsync("GROUP=b", 0, b, false, done, &tagB);
  storage_->DeliverAnswers();
  EXPECT_EQ(delivered.back().Error, "sem acesso");
  EXPECT_FALSE(delivered.back().HadStream);

  IntfPtr<IAsyncToken> none;
  // With mode 1, where the reads above pass 0, the token stays empty.
  storage_->OpenStreamAsync("GROUP=b", 1, none, false, done, &tagB);
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace kuv
