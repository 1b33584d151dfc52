// The request cache: which calls it serves, what tells entries apart, the
// entry file read from a hand-written fixture, and how the cache types run
// or answer.
#include "host/request_cache.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include "host/host.h"
#include "host/host_request.h"
#include "host/script/script_rows.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/values/date_time.h"
#include "server/common/security/group_cipher.h"

namespace kuv {
namespace {

class RequestCacheTest : public ::testing::Test {
 protected:
  RequestCacheTest() {
    char name[] = "/tmp/kuvcacheXXXXXX";
    folder_ = std::string(mkdtemp(name)) + "/";
  }
  ~RequestCacheTest() override { (void)std::system(("rm -rf " + folder_).c_str()); }

  std::unique_ptr<THostRequest> Request(const std::string& user, const std::string& group, int type,
                                        const std::string& method = "kuvsystem.mdquery.execute") {
    auto request = std::make_unique<THostRequest>(host_, method, THostValues{{"MDQUERY", Variant("select x")}}, user,
                                                  "");
    request->SetGroup(group);
    TkuvTagBag tags;
    tags.SetTag(kCacheTypeTag, std::to_string(type));
    tags.SetTag(kCacheTagTag, "Vendas");
    request->SetTags(tags);
    return request;
  }
  // Answers one row holding the run's number; fail makes it raise.
  IntfPtr<THostOutput> Run() {
    ++runs_;
    if (fail_) throw Exception("falhou");
    TScriptRows rows = NewScriptRows({{"N", kuvftInteger, 0}});
    rows->Recordset().Append();
    rows->Recordset().SetValue("N", Variant(runs_));
    rows->Recordset().PostNew();
    IntfPtr<THostOutput> output(new THostOutput);
    output->SetResult(rows.get());
    return output;
  }
  static std::string ValueAndDate(const IntfPtr<THostOutput>& output) {
    TScriptRows rows = RowsOfData(output->ResultRows().get());
    rows->Recordset().First();
    return rows->Recordset().GetValue("N").ToString() + "|" + rows->Recordset().Tags().GetTag(kRefreshDateTag);
  }
  IntfPtr<THostOutput> Answer(THostRequestCache& cache, THostRequest& request) {
    return cache.Answer(request, [this] { return Run(); });
  }

  THost host_{THostOptions{}};
  std::string folder_;
  int runs_ = 0;
  bool fail_ = false;
};

TEST_F(RequestCacheTest, TypeTwoRunsOnceAndAnswersWithTheRefreshDate) {
  SetNowForTests(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  THostRequestCache cache(folder_, [](const std::string&) { return true; });
  EXPECT_EQ(ValueAndDate(Answer(cache, *Request("ana", "VENDAS", 2))), "1|2024-03-05-14-07-09");
  EXPECT_EQ(ValueAndDate(Answer(cache, *Request("ana", "VENDAS", 2))), "1|2024-03-05-14-07-09");
  EXPECT_EQ(runs_, 1);
  SetNowForTests(EncodeDate(2024, 3, 5) + EncodeTime(15, 0, 0, 0));
  EXPECT_EQ(ValueAndDate(Answer(cache, *Request("ana", "VENDAS", 1))), "2|2024-03-05-15-00-00");  // runs, replaces
  EXPECT_EQ(ValueAndDate(Answer(cache, *Request("ana", "VENDAS", 2))), "2|2024-03-05-15-00-00");
  EXPECT_EQ(ValueAndDate(Answer(cache, *Request("ana", "VENDAS", 0))), "3|");  // bypasses
  EXPECT_EQ(runs_, 3);
  SetNowForTests(std::nullopt);
}

TEST_F(RequestCacheTest, OnlyServedMethodsAndSucceededCallsAreCached) {
  THostRequestCache cache(folder_, [](const std::string& method) { return method == "leitura.lista"; });
  Answer(cache, *Request("ana", "VENDAS", 2, "escrita.grava"));
  Answer(cache, *Request("ana", "VENDAS", 2, "escrita.grava"));
  EXPECT_EQ(runs_, 2);
  fail_ = true;
  EXPECT_THROW(Answer(cache, *Request("ana", "VENDAS", 2, "leitura.lista")), Exception);
  fail_ = false;
  Answer(cache, *Request("ana", "VENDAS", 2, "leitura.lista"));
  EXPECT_EQ(runs_, 4);  // the failure stored nothing
}

TEST_F(RequestCacheTest, CallersFiltersShapesParamsAndTagsNeverShareAnEntry) {
  const std::optional<std::string> base = THostRequestCache::Key(*Request("ana", "VENDAS", 2));
  ASSERT_TRUE(base);
  const auto keyWith = [&](const std::function<void(THostRequest&)>& change) {
    auto request = Request("ana", "VENDAS", 2);
    change(*request);
    return THostRequestCache::Key(*request);
  };
  const auto tagged = [](const char* tag, const char* value) {
    return [=](THostRequest& r) {
      TkuvTagBag tags;
      tags.Assign(r.Tags());
      tags.SetTag(tag, value);
      r.SetTags(tags);
    };
  };
  const std::function<void(THostRequest&)> changes[] = {
      [](THostRequest& r) { r.SetGroup("ADMIN"); },
      [](THostRequest& r) { r.SetParams({{"MDQUERY", Variant("select y")}}); },
      [](THostRequest& r) { r.SetParams({{"MDQUERY", Variant("select x")}, {"P1", Variant(1)}}); },
      tagged("SERVER_FILTER", "UF='SP'"),
      tagged("KUVRESULT/REQUESTED/1.0", "defs"),
      tagged(kCacheTagTag, "Outro"),
  };
  for (const auto& change : changes) EXPECT_NE(keyWith(change), base);
  EXPECT_NE(THostRequestCache::Key(*Request("admin", "VENDAS", 2)), base);
  EXPECT_EQ(keyWith(tagged(kCacheTypeTag, "1")), base);  // the type only says how to use the entry
  EXPECT_FALSE(keyWith([](THostRequest& r) { r.SetParams({{"ROWS", Variant::ArrayOf({Variant(1)})}}); }));

  // A call rendering for a group's data filter keeps its own entries.
  auto filtered = Request("ana", "VENDAS", 2);
  THostTasks& tasks = filtered->Host().Tasks();
  filtered->SetTask(tasks.Start(*filtered));
  tasks.SetStep(filtered->Task(), "FILTER:cliente.uf = 'SP'");
  const std::optional<std::string> sp = THostRequestCache::Key(*filtered);
  tasks.SetStep(filtered->Task(), "FILTER:cliente.uf = 'RJ'");
  EXPECT_NE(THostRequestCache::Key(*filtered), sp);
  EXPECT_NE(sp, base);
  tasks.SetStep(filtered->Task(), "");
  EXPECT_EQ(THostRequestCache::Key(*filtered), base);
  tasks.Finish(filtered->Task(), 0, "OK");
}

TEST_F(RequestCacheTest, EntryFileLayoutAndModes) {
  THostRequestCache cache(folder_, [](const std::string&) { return true; });
  // Written by hand: length 3 little-endian, the key, the answer's CRC-32
  // (A49AF54A) little-endian, the answer.
  const std::string crc("\x4A\xF5\x9A\xA4", 4);
  const auto entry = [&](const std::string& name, const std::string& bytes) {
    WriteFileAtomic(folder_ + Sha1Text(name), bytes);
    return cache.Read(name);
  };
  EXPECT_EQ(entry("abc", std::string("\x03\x00\x00\x00", 4) + "abc" + crc + "RESPOSTA"), "RESPOSTA");
  // Misses: made for another key, a length past the end, an answer cut short
  // or changed, no checksum, no file.
  EXPECT_FALSE(entry("abd", std::string("\x03\x00\x00\x00", 4) + "abc" + crc + "RESPOSTA"));
  EXPECT_FALSE(entry("abe", std::string("\xFF\x00\x00\x00", 4) + "abe"));
  EXPECT_FALSE(entry("abf", std::string("\x03\x00\x00\x00", 4) + "abf" + crc + "RESPOST"));
  EXPECT_FALSE(entry("abg", std::string("\x03\x00\x00\x00", 4) + "abg" + crc + "RESPOSTO"));
  EXPECT_FALSE(entry("abh", std::string("\x03\x00\x00\x00", 4) + "abh" + crc.substr(0, 3)));
  EXPECT_FALSE(entry("abi", ""));
  EXPECT_FALSE(cache.Read("nada"));

  const std::string sub = folder_ + "cache/";
  THostRequestCache fresh(sub, [](const std::string&) { return true; });
  fresh.Write("k", "v");
  struct stat st {};
  ASSERT_EQ(stat(sub.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((sub + Sha1Text("k")).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // CRC-32 of "v": 6B643B84.
  const std::string entryOfV = std::string("\x01\x00\x00\x00", 4) + "k" + "\x84\x3B\x64\x6B" + "v";
  EXPECT_EQ(ReadFileBytes(sub + Sha1Text("k")), entryOfV);
  EXPECT_EQ(fresh.Read("k"), "v");
  // Written over a longer answer, the entry is cut to the new one; a cache
  // folder deleted meanwhile is made again.
  fresh.Write("k", "uma resposta mais longa");
  fresh.Write("k", "v");
  EXPECT_EQ(ReadFileBytes(sub + Sha1Text("k")), entryOfV);
  (void)std::system(("rm -rf " + sub).c_str());
  fresh.Write("k", "v");
  EXPECT_EQ(fresh.Read("k"), "v");
}

// Past its bound of entries or bytes, the cache drops the entries written
// longest ago (an entry rewritten counts as new); a caller varying a dummy
// parameter cannot grow the folder past it.
TEST_F(RequestCacheTest, PastItsBoundTheEntriesWrittenLongestAgoAreDropped) {
  const auto writtenAt = [&](const std::string& key, int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder_ + Sha1Text(key)).c_str(), times, 0), 0);
  };
  const auto kept = [&](THostRequestCache& cache, std::initializer_list<const char*> keys) {
    std::string present;
    for (const char* key : keys) present += cache.Read(key) ? key : "-";
    return present;
  };
  THostRequestCache byEntries(folder_, [](const std::string&) { return true; }, {.Entries = 3, .Bytes = 1 << 20});
  for (const char* key : {"a", "b", "c"}) byEntries.Write(key, "resposta");
  writtenAt("a", 1000), writtenAt("b", 3000), writtenAt("c", 2000);
  byEntries.Write("d", "resposta");
  EXPECT_EQ(kept(byEntries, {"a", "b", "c", "d"}), "-bcd");
  writtenAt("b", 1000), writtenAt("c", 2000), writtenAt("d", 3000);
  byEntries.Write("b", "resposta");  // rewritten: now the newest
  byEntries.Write("e", "resposta");
  EXPECT_EQ(kept(byEntries, {"b", "c", "d", "e"}), "b-de");

  // Each entry here takes 4 + 1 + 4 + 1000 bytes: two fit in 2,500.
  (void)std::system(("rm -f " + folder_ + "*").c_str());
  THostRequestCache byBytes(folder_, [](const std::string&) { return true; }, {.Entries = 100, .Bytes = 2500});
  const std::string answer(1000, 'x');
  for (int i = 0; i < 50; ++i) {
    byBytes.Write(std::to_string(i % 10), answer);
    writtenAt(std::to_string(i % 10), 1000 + i);
  }
  EXPECT_EQ(kept(byBytes, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}), "--------89");
  EXPECT_EQ(ListFiles(folder_, "*").size(), 2u);
}

}  // namespace
}  // namespace kuv
