/*
 * Runs the cache against a real registry object and real files in a scratch folder. One table of
 * named cases drives storing, lookup and eviction, and the loop at the end empties registry and
 * cache folder before each case. Cases either store through the cache code, or write entries and
 * totals by hand to set exact dates, sizes and limits, then check the keys, files and totals that
 * remain.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "client/ui/image_cache.h"
#include "client/ui/picture_fixtures_for_tests.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"

using namespace kuv;

namespace {

class ImageCache : public ::testing::Test {
 protected:
  // The registry object is made here, after the members are constructed, so the settings scope is
  // already in place.
  void SetUp() override { registry_ = std::make_unique<TRegistry>(); }

  // A fetched file of size bytes, as a loader leaves it.
  std::string Fetched(const std::string& name, size_t size) {
    folder_.Put("fetched/" + name, std::string(size, 'x'));
    return folder_ / ("fetched/" + name);
  }
  // Returns path's text after the store: the copy's path, or the fetched file's own path when
  // nothing was cached.
  std::string Store(const std::string& location, const std::string& name, size_t size) {
    IntfPtr<IString> path = StrToIString(Fetched("f", size));
    StoreInCache(*registry_, location, name, path.get());
    return IStringToStr(path.get());
  }
  // An entry written by hand, with its file in the cache folder.
  void Entry(const std::string& key, const std::string& lastAccessed, int32_t size) {
    // The key serves as the file name too, unlike in a real store, where "s" and "a" give the key
    // "s.a" but the file "sa". The cache key's total is not touched, so cases set it with Totals.
    std::string file = ImageCacheFolder() + "/" + key;
    ForceDirectories(ImageCacheFolder(), 0700);
    WriteFileAtomic(file, std::string(static_cast<size_t>(size), 'y'));
    registry_->OpenKey(std::string(kImageCacheKey) + "\\" + key, true);
    registry_->WriteString("CacheName", file);
    registry_->WriteBinaryData("LastAccessed", lastAccessed);
    registry_->WriteInteger("Size", size);
    registry_->CloseKey();
  }
  void Totals(int32_t size, int32_t limit) {
    registry_->OpenKey(kImageCacheKey, true);
    registry_->WriteInteger("Size", size);
    registry_->WriteInteger("Limit", limit);
    registry_->CloseKey();
  }
  int32_t Total(const char* value) {
    registry_->OpenKey(kImageCacheKey, false);
    int32_t v = registry_->ReadInteger(value);
    registry_->CloseKey();
    return v;
  }
  // Looks at the registry key only; whether the file exists is checked apart.
  bool Cached(const std::string& key) { return registry_->KeyExists(std::string(kImageCacheKey) + "\\" + key); }

  static std::string Date(double days) {
    std::string b(8, '\0');
    std::memcpy(b.data(), &days, 8);  // the test machine is little-endian
    return b;
  }

  // The settings scope is built from this folder's path, so folder_ must stay declared before
  // settings_.
  ScratchFolder folder_;
  test::TImageSettingsScope settings_{folder_.Path()};
  std::unique_ptr<TRegistry> registry_;
};

}  // namespace

TEST_F(ImageCache, EdgeCases) {
  struct Case {
    const char* Name;
    std::function<void()> Run;
  };
  const Case cases[] = {
      {"first store writes the totals", [&] {
         std::string copy = Store("srv1", "fotos/a.png", 300);
         EXPECT_EQ(copy, ImageCacheFolder() + "/srv1fotos.a.png");
         EXPECT_EQ(ReadFileBytes(copy), std::string(300, 'x'));
         EXPECT_FALSE(FileExists(folder_ / "fetched/f"));
         EXPECT_EQ(Total("Size"), 300);
         EXPECT_EQ(Total("Limit"), 1000000);
         EXPECT_EQ(GetFileInfo(ImageCacheFolder())->IsDirectory, true);
         // The entry key keeps the '/' of the name, while the file name checked above has '.' in
         // its place.
         registry_->OpenKey(std::string(kImageCacheKey) + "\\srv1.fotos/a.png", false);
         EXPECT_EQ(registry_->ReadString("Location"), "srv1");
         EXPECT_EQ(registry_->ReadBinaryData("LastChecked").size(), 8u);
       }},
      {"limit 0 evicts nothing and becomes 2147483647", [&] {
         Entry("s.old", Date(1), 500);
         // 999999 + 700 passes the default limit of 1000000, so the old entry would go if 0 were
         // read as the default.
         Totals(999999, 0);
         Store("s", "new", 700);
         EXPECT_TRUE(Cached("s.old"));
         EXPECT_EQ(Total("Limit"), 2147483647);
       }},
      {"eviction: oldest first, smaller first among equals, until enough", [&] {
         Entry("s.a", Date(10), 300);
         Entry("s.b", Date(10), 100);
         Entry("s.c", Date(5), 50);
         Entry("s.d", Date(20), 100);
         Totals(550, 800);
         // 400 + 550 passes 800. After c and b only 150 bytes are freed, so a goes too, making
         // 450; d stays, and the total falls to 100 before the new 400 is added.
         Store("s", "new", 400);  // needs 400: c (50), b (100), a (300)
         EXPECT_FALSE(Cached("s.c"));
         EXPECT_FALSE(Cached("s.b"));
         EXPECT_FALSE(Cached("s.a"));
         EXPECT_TRUE(Cached("s.d"));
         EXPECT_FALSE(FileExists(ImageCacheFolder() + "/s.a"));
         EXPECT_EQ(Total("Size"), 100 + 400);
       }},
      {"a malformed date sorts oldest; nested names are entries too", [&] {
         Entry("s.a", Date(1), 100);
         // Three bytes are no date, so this entry sorts before Date(1). The backslash puts its key
         // one level below "s.pasta", which eviction reaches only by recursion.
         Entry("s.pasta\\b", "bad", 100);
         Totals(200, 250);
         // 60 + 200 passes 250, and the first 100 bytes freed are enough, so s.a stays.
         Store("s", "new", 60);
         EXPECT_FALSE(Cached("s.pasta\\b"));
         EXPECT_TRUE(Cached("s.a"));
       }},
      {"re-storing replaces the entry's size in the total", [&] {
         Store("srv", "a.png", 300);
         Store("srv", "a.png", 200);
         EXPECT_EQ(Total("Size"), 200);
       }},
      {"the total never goes below 0", [&] {
         Entry("s.a", Date(1), 900);
         Totals(100, 150);
         // Eviction frees 900 from a recorded total of 100, which is held at 0; the new 100 bytes
         // are then added.
         Store("s", "new", 100);
         EXPECT_EQ(Total("Size"), 100);
       }},
      {"eviction deletes only inside the folder", [&] {
         folder_.Put("outside.png", "keep");
         registry_->OpenKey(std::string(kImageCacheKey) + "\\s.x", true);
         registry_->WriteString("CacheName", folder_ / "outside.png");
         // Without LastAccessed the entry counts as oldest. Its 900 bytes count as freed although
         // its file is left alone.
         registry_->WriteInteger("Size", 900);
         registry_->CloseKey();
         Totals(900, 1000);
         Store("s", "new", 200);
         EXPECT_FALSE(Cached("s.x"));
         EXPECT_TRUE(FileExists(folder_ / "outside.png"));
       }},
      {"a lookup of a deleted copy misses but writes LastAccessed", [&] {
         std::string copy = Store("srv", "a.png", 10);
         DeleteFile(copy);
         registry_->OpenKey(std::string(kImageCacheKey) + "\\srv.a.png", false);
         // An old date is planted so that the write made by the lookup can be told from the one
         // made by the store.
         registry_->WriteBinaryData("LastAccessed", Date(1));
         registry_->CloseKey();
         IntfPtr<IString> path = StrToIString("");
         EXPECT_FALSE(FindCachedImage(*registry_, "srv", "a.png", path.get()));
         EXPECT_EQ(IStringToStr(path.get()), copy);
         registry_->OpenKey(std::string(kImageCacheKey) + "\\srv.a.png", false);
         EXPECT_NE(registry_->ReadBinaryData("LastAccessed"), Date(1));
       }},
      {"empty locations and names that come to '.' are not cached", [&] {
         EXPECT_FALSE(FindCachedImage(*registry_, "", "a.png", nullptr));
         IntfPtr<IString> path = StrToIString(Fetched("g", 10));
         // ":" and an empty name join to ":", which becomes "." and is refused.
         StoreInCache(*registry_, ":", "", path.get());
         EXPECT_EQ(IStringToStr(path.get()), folder_ / "fetched/g");
         EXPECT_TRUE(FileExists(folder_ / "fetched/g"));
         // The store returned before any write, so not even the cache key was created.
         EXPECT_FALSE(registry_->KeyExists(kImageCacheKey));
       }},
      {"an empty fetched file fails", [&] {
         IntfPtr<IString> path = StrToIString(Fetched("e", 0));
         try {
           StoreInCache(*registry_, "srv", "e.png", path.get());
           // Reached only if the store did not raise.
           ADD_FAILURE();
         } catch (const Exception& e) {
           EXPECT_EQ(e.Message(), std::string("Arquivo não foi carregado com sucesso"_w));
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one fixture, so entries, totals and copies left by one would change what the
    // next evicts.
    registry_->DeleteKey("\\SOFTWARE");
    std::filesystem::remove_all(ImageCacheFolder());
    c.Run();
  }
}
